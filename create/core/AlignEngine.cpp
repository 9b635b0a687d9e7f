// Set-up, pair selection, view crops and pins at the view.

#include "create/core/AlignEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/base/MessageBox.h"

CAlignEngine::CAlignEngine(IAlignHost& host) : m_host(host) {}

// Every record is checked before any state changes, so a false return leaves the engine as it was.
bool CAlignEngine::SetSources(SourceExposureList* sources)
{
    if (!sources || sources->empty())
        return false;
    for (const auto& record : *sources)
        if (!record || !record->HasConsistentPixels())
            return false;
    SourceExposure* reference = nullptr;
    // Only |EV| strictly below 100 can win, and the strict comparison keeps the first of equal
    // values. EVs of 2, -1 and 1 pick the second record.
    float smallest = 100.0f;
    for (const auto& record : *sources) {
        if (std::fabs(record->ev) < smallest) {
            smallest = std::fabs(record->ev);
            reference = record.get();
        }
    }
    m_pSources = sources;
    // The front record is the fallback when no |EV| is below 100. Reference flags set earlier on
    // other records are not cleared here.
    m_pReference = reference ? reference : sources->front().get();
    m_pReference->reference = true;
    // The current pair is cleared, since it may point into a previous list.
    m_pCurrent = nullptr;
    return true;
}

std::vector<SourceExposure*> CAlignEngine::GetPairRecords() const
{
    std::vector<SourceExposure*> records;
    if (m_pSources)
        for (const auto& record : *m_pSources)
            if (record && record.get() != m_pReference)
                records.push_back(record.get());
    return records;
}

void CAlignEngine::SetViewSize(int width, int height)
{
    // Negative sizes become 0; the crop buffers are then empty and CopyViewCrops does nothing.
    m_nViewWidth = std::max(0, width);
    m_nViewHeight = std::max(0, height);
    const std::size_t bytes = std::size_t(m_nViewWidth) * std::size_t(m_nViewHeight) * 3;
    m_referenceView.assign(bytes, 0);
    m_currentView.assign(bytes, 0);
}

void CAlignEngine::StorePairSettings()
{
    // ExchangeData first brings the controls' values into the fields, so the record gets what the
    // dialog shows. The angle is narrowed to float.
    ExchangeData();
    if (!m_pCurrent)
        return;
    m_pCurrent->offsetX = m_nOffsetX;
    m_pCurrent->offsetY = m_nOffsetY;
    m_pCurrent->angle = float(m_dAngle);
    m_pCurrent->centreX = m_nCentreX;
    m_pCurrent->centreY = m_nCentreY;
}

void CAlignEngine::SelectPair(SourceExposure* record)
{
    // The pair being left is saved before m_pCurrent changes; a null record just deselects after
    // that save.
    StorePairSettings();
    m_pCurrent = record;
    if (!record)
        return;
    m_nOffsetX = record->offsetX;
    m_nOffsetY = record->offsetY;
    m_dAngle = record->angle;
    m_nCentreX = record->centreX;
    m_nCentreY = record->centreY;
    ShowFields();
    // Only the current crop is redone: the reference is passed as null and skipped, so the
    // reference crop keeps its content.
    CopyViewCrops(nullptr, record, false);
}

void CAlignEngine::MoveView(int x, int y)
{
    m_nViewX = x;
    m_nViewY = y;
    CopyViewCrops(m_pReference, m_pCurrent, false);
}

void CAlignEngine::CopyViewCrops(const SourceExposure* reference, const SourceExposure* current, bool fast)
{
    // There is nothing to fill until SetViewSize gives the buffers a size.
    if (m_referenceView.empty())
        return;
    const std::pair<const SourceExposure*, std::uint8_t*> crops[] = {{reference, m_referenceView.data()},
                                                                     {current, m_currentView.data()}};
    for (const auto& [record, buffer] : crops) {
        // A missing or inconsistent record is skipped, and its buffer keeps its last crop.
        if (!record || !record->HasConsistentPixels())
            continue;
        // View positions are offsets from the picture's centre. With a record 1000 wide, a view
        // 200 wide and m_nViewX 50, left = 50 - 100 + 500 = 450.
        const int left = m_nViewX - m_nViewWidth / 2 + record->width / 2;
        const int top = m_nViewY - m_nViewHeight / 2 + record->height / 2;
        if (record->is16Bit)
            CropRgb16(record->pixels16.data(), record->width, record->height, buffer, m_nViewWidth, m_nViewHeight,
                      left, top, fast);
        else
            CropRgb8(record->pixels8.data(), record->width, record->height, buffer, m_nViewWidth, m_nViewHeight,
                     left, top, fast);
    }
}

void CAlignEngine::CropRgb8(const std::uint8_t* pixels, int width, int height, std::uint8_t* destination,
                            int viewWidth, int viewHeight, int left, int top, bool fast)
{
    const std::size_t rowBytes = std::size_t(viewWidth) * 3;
    if (fast) {
        // While the view is dragged: what lies outside the picture stays black.
        std::memset(destination, 0, rowBytes * std::size_t(viewHeight));
        // x0 and x1 bound the view columns that fall inside the picture. With left -30, a picture
        // 1000 wide and a view 200 wide, x0 = 30 and x1 = 200, so the first 30 columns stay black.
        const int x0 = std::clamp(-left, 0, viewWidth);
        const int x1 = std::clamp(width - left, x0, viewWidth);
        for (int y = 0; y < viewHeight; ++y) {
            const int sy = top + y;
            // Rows above or below the picture stay black, as does the whole crop when no column
            // lies inside it.
            if (sy < 0 || sy >= height || x1 <= x0)
                continue;
            std::memcpy(destination + std::size_t(y) * rowBytes + std::size_t(x0) * 3,
                        pixels + (std::size_t(sy) * width + std::size_t(left + x0)) * 3, std::size_t(x1 - x0) * 3);
        }
        return;
    }
    for (int y = 0; y < viewHeight; ++y) {
        // Rows and columns outside the picture repeat the nearest border pixel instead of being
        // black, and only this path can stretch.
        const std::uint8_t* row = pixels + std::size_t(std::clamp(top + y, 0, height - 1)) * width * 3;
        std::uint8_t* out = destination + std::size_t(y) * rowBytes;
        for (int x = 0; x < viewWidth; ++x)
            std::memcpy(out + std::size_t(x) * 3, row + std::size_t(std::clamp(left + x, 0, width - 1)) * 3, 3);
    }
    if (m_bAutoBrightness)
        StretchBrightness(destination, viewWidth * viewHeight);
}

void CAlignEngine::CropRgb16(const std::uint16_t* pixels, int width, int height, std::uint8_t* destination,
                             int viewWidth, int viewHeight, int left, int top, bool fast)
{
    // The 16-bit crop clamps to the border in both modes and keeps the high byte of each channel,
    // so 0x1234 becomes 0x12; fast only skips the stretch.
    for (int y = 0; y < viewHeight; ++y) {
        const std::uint16_t* row = pixels + std::size_t(std::clamp(top + y, 0, height - 1)) * width * 3;
        std::uint8_t* out = destination + std::size_t(y) * std::size_t(viewWidth) * 3;
        for (int x = 0; x < viewWidth; ++x) {
            const std::uint16_t* px = row + std::size_t(std::clamp(left + x, 0, width - 1)) * 3;
            for (int c = 0; c < 3; ++c)
                out[std::size_t(x) * 3 + c] = std::uint8_t(px[c] >> 8);
        }
    }
    if (!fast && m_bAutoBrightness)
        StretchBrightness(destination, viewWidth * viewHeight);
}

// The Auto Brightness option: stretches the crop's brightness for viewing.
void CAlignEngine::StretchBrightness(std::uint8_t* crop, int pixelCount)
{
    // The member histogram is reset on every call and counts mean brightness (R + G + B) / 3.
    std::fill(std::begin(m_histogram), std::end(m_histogram), 0);
    for (int p = 0; p < pixelCount; ++p) {
        const std::uint8_t* px = crop + std::size_t(p) * 3;
        ++m_histogram[(px[0] + px[1] + px[2]) / 3];
    }
    const int peak = *std::max_element(std::begin(m_histogram), std::end(m_histogram));
    // Levels holding at most 5% of the peak count are trimmed from both ends, so a few stray
    // pixels do not set the range.
    const int threshold = int(float(peak) * 0.05f);
    int lo = 0, hi = 255;
    while (lo < 256 && m_histogram[lo] <= threshold)
        ++lo;
    while (hi >= 0 && m_histogram[hi] <= threshold)
        --hi;
    // When no level passes, as with an empty crop, the range falls back to the lowest and highest
    // occupied levels.
    if (lo > 255 || hi < lo) {
        lo = 0;
        while (lo < 255 && m_histogram[lo] == 0)
            ++lo;
        hi = 255;
        while (hi > 0 && m_histogram[hi] == 0)
            --hi;
    }
    // The range is at least 10 levels, so a nearly flat crop is not blown up to full contrast.
    // With lo 40 and hi 200, level 120 maps to int(80 * 255 / 160) = 127.
    const int range = std::max(10, hi - lo);
    std::uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = std::uint8_t(std::clamp(int(float(i - lo) * 255.0f / float(range)), 0, 255));
    // The table built from mean brightness is applied to every channel byte.
    for (std::size_t b = 0; b < std::size_t(pixelCount) * 3; ++b)
        crop[b] = lut[crop[b]];
}

std::string CAlignEngine::FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

int CAlignEngine::ViewCentreX() const
{
    // The view centre in the current picture's pixel coordinates, with the origin at its corner;
    // without a current record the raw view offset is returned.
    return m_pCurrent ? m_pCurrent->width / 2 + m_nViewX : m_nViewX;
}

int CAlignEngine::ViewCentreY() const
{
    return m_pCurrent ? m_pCurrent->height / 2 + m_nViewY : m_nViewY;
}

int CAlignEngine::WarpedOffsetX(int offset) const
{
    // Without pins the given offset comes back unchanged. With pins it is replaced by the pin
    // displacement at the view centre, truncated toward zero.
    if (!m_pCurrent || m_pCurrent->pins.GetCount() == 0)
        return offset;
    float dx = 0, dy = 0;
    m_pCurrent->pins.GetDisplacement(ViewCentreX(), ViewCentreY(), &dx, &dy);
    return int(dx);
}

int CAlignEngine::WarpedOffsetY(int offset) const
{
    // Same as WarpedOffsetX, returning the vertical displacement.
    if (!m_pCurrent || m_pCurrent->pins.GetCount() == 0)
        return offset;
    float dx = 0, dy = 0;
    m_pCurrent->pins.GetDisplacement(ViewCentreX(), ViewCentreY(), &dx, &dy);
    return int(dy);
}

int CAlignEngine::PinInView() const
{
    // The search reaches half a view each way from the view centre; without a current record the
    // result is -1.
    return m_pCurrent ? m_pCurrent->pins.FindNear(ViewCentreX(), ViewCentreY(), m_nViewWidth / 2, m_nViewHeight / 2)
                      : -1;
}

bool CAlignEngine::IsPinInView() const { return PinInView() >= 0; }

bool CAlignEngine::CanEditOffsets() const
{
    // Hand edits are allowed without pins, or when a pin in view can take them.
    return m_pCurrent && (m_pCurrent->pins.GetCount() == 0 || IsPinInView());
}

void CAlignEngine::UpdatePinInView()
{
    const int index = PinInView();
    // The found pin moves to the view centre and takes the current offsets. Nothing happens
    // without a pin in view, which also covers a null current record.
    if (index >= 0)
        m_pCurrent->pins.Set(index, ViewCentreX(), ViewCentreY(), m_nOffsetX, m_nOffsetY);
}

void CAlignEngine::OnAddPin()
{
    if (!m_pCurrent)
        return;
    // A pin already in view blocks a new one, since pins may not lie too close together.
    if (IsPinInView()) {
        AfxMessageBox("There is already a pin defined in this view.\nPins, cannot be defined too close. Scroll to any "
                      "other part of the image that is not correctly aligned and has no pin, add pin to the view, and "
                      "align the view.");
        return;
    }
    m_pCurrent->pins.Add(ViewCentreX(), ViewCentreY(), m_nOffsetX, m_nOffsetY);
}
