#pragma once
// The computing half of the Align Files dialog: crops of the reference and the current
// picture around the view, the search for the shift and rotation that match them, the
// offsets that pins give at the view, and the resampling that applies an alignment to a
// source record (for the merge, for export to a file, or for the reduced quick copies).
// The dialog derives from it and overrides the hooks that reach its controls.
//
// Geometry: view positions and offsets are whole pixels with each picture's centre as
// origin; the current picture's pixel (x - offset x, y - offset y), rotated by the angle in
// degrees about its rotation centre, lies on the reference pixel (x, y).

#include <cstdint>
#include <string>
#include <vector>

#include "create/core/AlignHost.h"
#include "image/SourceExposure.h"

struct ViewRotation;

class CAlignEngine {
public:
    explicit CAlignEngine(IAlignHost& host);
    virtual ~CAlignEngine() = default;
    CAlignEngine(const CAlignEngine&) = delete;
    CAlignEngine& operator=(const CAlignEngine&) = delete;

    // Takes the records to align and marks the reference: the first with the smallest |EV|
    // below 100, else the first. False when a record is missing or its pixels are inconsistent.
    bool SetSources(SourceExposureList* sources);
    // The records other than the reference, in list order: one pair each.
    std::vector<SourceExposure*> GetPairRecords() const;
    void SetViewSize(int width, int height);

    // Stores the settings of the pair being left, then makes the record current and crops it.
    virtual void SelectPair(SourceExposure* record);
    // Moves the view and crops both pictures again.
    void MoveView(int x, int y);
    void StorePairSettings();

    // View crops.
    void CopyViewCrops(const SourceExposure* reference, const SourceExposure* current, bool fast);
    void CropRgb8(const std::uint8_t* pixels, int width, int height, std::uint8_t* destination, int viewWidth,
                  int viewHeight, int left, int top, bool fast);
    void CropRgb16(const std::uint16_t* pixels, int width, int height, std::uint8_t* destination, int viewWidth,
                   int viewHeight, int left, int top, bool fast);

    // Search.
    double AlignmentCost(int offsetX, int offsetY, float angle) const;
    void OnAlignView();
    // Timer 1: the initial alignment of every pair.
    void OnTimer(int timerId);
    void ViewProbeRight();
    void ViewProbeLeft();

    // Pins at the view centre.
    int WarpedOffsetX(int offset) const;
    int WarpedOffsetY(int offset) const;
    bool IsPinInView() const;
    // Index of the current record's first pin within half a view of the view centre, -1 when none.
    int PinInView() const;
    void UpdatePinInView();
    // The offsets may be edited by hand: a current record without pins, or with a pin in view.
    bool CanEditOffsets() const;
    // Adds a pin at the view centre with the current offsets, unless one is already in view.
    virtual void OnAddPin();

    // Apply: the record's pixels aligned to the reference at the reference's size. Without
    // export the record's pixels are replaced; with export they are saved to a file the
    // user picks and the record stays as it was. 1 done, 0 aborted, no file chosen or not saved.
    int ApplyAlignment8(SourceExposure* reference, SourceExposure* record, bool exportResult);
    int ApplyAlignment16(SourceExposure* reference, SourceExposure* record, bool exportResult);
    // Aligns every record other than the reference, all or nothing, then blurs their masks.
    bool ApplyAll();
    void OnExportAligned();
    std::string AskExportPath8(const std::string& sourcePath);
    std::string AskExportPath16(const std::string& sourcePath);
    // The bracket's file paths, which the export never proposes.
    std::vector<std::string> SourcePaths() const;
    std::string ClearOfSources(const std::string& sourcePath, const std::string& fileName) const;
    bool SaveAligned8(std::vector<std::uint8_t> rgb, int width, int height, const std::string& path);

    // Reduced aligned copies of every record around the view, for the merge previews. 0 when
    // aborted: the copies made so far stay for the caller to free, the interrupted one is gone.
    int MakeQuickCopies(SourceExposureList& copies, int width, int height);
    int QuickProcess8(const SourceExposure* reference, const SourceExposure* record, SourceExposure* copy);
    int QuickProcess16(const SourceExposure* reference, const SourceExposure* record, SourceExposure* copy);

    // Alignment state; the dialog's controls read and write these.
    SourceExposureList* m_pSources = nullptr;
    SourceExposure* m_pReference = nullptr;
    SourceExposure* m_pCurrent = nullptr;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    std::vector<std::uint8_t> m_referenceView;
    std::vector<std::uint8_t> m_currentView;
    int m_nViewX = 0;
    int m_nViewY = 0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    double m_dAngle = 0.0;
    int m_nCentreX = 0;
    int m_nCentreY = 0;
    bool m_bMovement = true;
    bool m_bRotation = false;
    bool m_bAutoBrightness = false;
    int m_nJpegQuality = 94;
    bool m_bJpegFullChroma = true;

protected:
    // Hooks for the dialog: controls into the fields, fields back into the controls, the
    // pair view, the selected list line and the timer.
    virtual void ExchangeData() {}
    virtual void ShowFields() {}
    virtual void RenderPair() {}
    virtual void SelectPairLine(int /*line*/) {}
    virtual void KillTimer(int /*timerId*/) {}

    IAlignHost& m_host;

private:
    struct Warp;
    static constexpr float kPi = 3.1415926535f;
    // The file name without its folder, as progress windows show it.
    static std::string FileName(const std::string& path);
    enum class WarpResult { Done, Aborted };

    void StretchBrightness(std::uint8_t* crop, int pixelCount);
    // The search's two geometries: the engine's, where the current picture turns about the
    // rotation centre, and one where it turns about the view's centre (see SearchShiftAndTurn).
    enum class Pivot { RotationCentre, ViewCentre };
    double TurnedCost(int offsetX, int offsetY, const ViewRotation& rotation) const;
    int RotationCentreInViewX() const;
    int RotationCentreInViewY() const;
    double SearchCost(int offsetX, int offsetY, double angle, Pivot pivot) const;
    void MovePivot(int& offsetX, int& offsetY, double angle, Pivot to) const;
    void SearchShift(int& offsetX, int& offsetY, double angle, Pivot pivot, int firstStep) const;
    void SearchShiftAndTurn(int& offsetX, int& offsetY, double& angle) const;
    // The angle that best matches the crops at these offsets, searched from the given angle and
    // step; 0 (no turn) when the best lies beyond the limit or is no real turn.
    double SearchRotation(int offsetX, int offsetY, Pivot pivot, double from, double firstStep) const;
    void CropForSearch();
    void InitialAlignment();
    static constexpr int kProbes = 3;
    struct Placement {
        int offsetX = 0;
        int offsetY = 0;
        double angle = 0.0;
    };
    void MoveToProbe(int probe);
    Placement BestOverProbeViews(const Placement placements[kProbes]);
    int ViewCentreX() const;
    int ViewCentreY() const;

    Warp MakeWarp(const SourceExposure& reference, const SourceExposure& record) const;
    template <typename T>
    WarpResult RunWarp(const Warp& warp, const T* source, T* destination, int left, int top, int width, int height);
    std::string WarpStatus(const SourceExposure& record) const;
    bool AskAbort() const;
    template <typename T>
    bool AlignRecord(const SourceExposure& reference, SourceExposure& record, std::vector<T>& result);
    template <typename T>
    int ApplyAlignment(SourceExposure* reference, SourceExposure* record, bool exportResult);
    template <typename T>
    int QuickProcess(const SourceExposure* reference, const SourceExposure* record, SourceExposure* copy);
    void CopyQuickMask(const SourceExposure& reference, const SourceExposure& record, SourceExposure& copy, int left,
                       int top) const;
    void BlurMasks();

    int m_histogram[256] = {};
};
