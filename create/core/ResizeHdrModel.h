#pragma once
// The four linked size fields of the Resize HDR dialog without the window: width and height in
// pixels and in percent of the original size, "Preserve Ratio", the interpolation choice and
// the percentage slider. Every dependent value comes from the original size and the value the
// user changed, never from the previous width or height, so no sequence of edits drifts.

class CResizeHdrModel {
public:
    // Which field a size check blames.
    enum class SizeField { None, Width, Height };

    CResizeHdrModel() = default;
    CResizeHdrModel(int origWidth, int origHeight) : m_nOrigWidth(origWidth), m_nOrigHeight(origHeight) {}

    // The dialog's start: the original size at 100 %.
    void StartAtOriginalSize();

    // The slider (percent x 10) moved.
    void OnSliderPosition(int position);
    // One value typed into a field.
    void OnWidthPercent(int value);
    void OnWidthPixels(int value);
    void OnHeightPixels(int value);
    void OnHeightPercent(int value);

    // The slider follows the width percentage.
    int SliderPosition() const { return m_nWidthPercent * 10; }

    // The field whose size lies outside 1..65535 pixels, or (Width) a picture over 2^29
    // pixels; None when the size can be allocated.
    SizeField CheckSize() const;

    static constexpr int kSliderMin = 100;
    static constexpr int kSliderMax = 1000;

    int m_nOrigWidth = 0;
    int m_nOrigHeight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nWidthPercent = 100;
    int m_nHeightPercent = 100;
    bool m_bPreserveRatio = true;
    int m_nInterpolation = 0;  // 0 "2 Pass Smooth", 1 "Bi-Cubic"

private:
    // One side's fields and original size.
    struct Axis {
        int& pixels;
        int& percent;
        int original;
    };
    Axis WidthAxis();
    Axis HeightAxis();
    // The changed side from the value typed; with the ratio kept, the other side follows it.
    void SetPercent(Axis changed, Axis other, int value);
    void SetPixels(Axis changed, Axis other, int value);
};
