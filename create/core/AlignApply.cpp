// Applying an alignment: every output pixel at the reference's size takes the record's
// pixel it maps to, copied for whole shifts and sampled bicubically under pins or rotation.

#include <algorithm>
#include <cmath>

#include "create/core/AlignEngine.h"
#include "create/core/BicubicSampling.h"
#include "create/core/ParallelRows.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "platform/base/SizeLimits.h"

namespace {

constexpr int kProgressRows = 100;

// The progress window of one operation, closed on every way out.
class ProgressWindowScope {
public:
    // Opens the window at construction and closes it in the destructor, so every early return in
    // ApplyAlignment, ApplyAll and QuickProcess still closes it. Copying is deleted so that one
    // window is never closed twice.
    ProgressWindowScope(IAlignHost& host, const std::string& title) : m_host(host) { m_host.OpenProgressWindow(title); }
    ~ProgressWindowScope() { m_host.CloseProgressWindow(); }
    ProgressWindowScope(const ProgressWindowScope&) = delete;
    ProgressWindowScope& operator=(const ProgressWindowScope&) = delete;

private:
    IAlignHost& m_host;
};

// Picks the record's 8-bit buffer when T is one byte and the 16-bit buffer otherwise. The choice
// is made at compile time, so each template instance touches one buffer only.
template <typename T>
const std::vector<T>& PixelsOf(const SourceExposure& record)
{
    if constexpr (sizeof(T) == 1)
        return record.pixels8;
    else
        return record.pixels16;
}

template <typename T>
std::vector<T>& PixelsOf(SourceExposure& record)
{
    if constexpr (sizeof(T) == 1)
        return record.pixels8;
    else
        return record.pixels16;
}

// The same compile-time dispatch for the bicubic sampler keeps Warp::Pixel a single template for
// both depths.
template <typename T>
void SampleBicubicRgb(const T* pixels, int width, double x, double y, const int column[4], const int row[4], T* out)
{
    if constexpr (sizeof(T) == 1)
        SampleBicubicRgb8(pixels, width, x, y, column, row, out);
    else
        SampleBicubicRgb16(pixels, width, x, y, column, row, out);
}

}  // namespace

// The mapping from an output pixel to a source position. MakeWarp builds it once per record and
// the row workers read it together; Pixel is const and changes nothing in it.
struct CAlignEngine::Warp {
    int width;   // the record's size
    int height;
    int dxc;     // the record centred in the reference
    int dyc;
    // The record's whole-pixel shift, used only without pins; pins replace it with a displacement
    // that varies over the picture.
    int offsetX;
    int offsetY;
    bool rotate;
    // Cosine and sine of the angle, with k1 and k2 as the translation terms that make the turn
    // happen about the rotation centre rather than the origin.
    float c;
    float s;
    double k1;
    double k2;
    const CPinList* pins;  // null without pins

    template <typename T>
    void Pixel(const T* source, int x, int y, T* out) const
    {
        // (px, py) is the output position in the record's own coordinates. With a reference 100
        // wide and a record 90 wide, dxc is 5, so output column 5 reads record column 0 before any
        // shift.
        const int px = x - dxc, py = y - dyc;
        float X, Y;
        // The pin displacement depends on the position and takes the place of the offsets, so a
        // record with pins ignores offsetX and offsetY here.
        if (pins) {
            float ddx = 0, ddy = 0;
            pins->GetDisplacement(px, py, &ddx, &ddy);
            X = float(px) - ddx;
            Y = float(py) - ddy;
        } else {
            X = float(px - offsetX);
            Y = float(py - offsetY);
        }
        // Rotation about (cx, cy). With k1 and k2 from MakeWarp, xr = cx + c(X - cx) + s(Y - cy)
        // and yr = cy + c(Y - cy) - s(X - cx).
        if (rotate) {
            const float xr = float(c * X + s * Y + k1);
            const float yr = float(c * Y - s * X + k2);
            X = xr;
            Y = yr;
        }
        // Positions outside the record take its nearest border pixel. With offsetX 3, output
        // column dxc reads X = -3, which is clamped to 0.
        X = std::clamp(X, 0.0f, float(width - 1));
        Y = std::clamp(Y, 0.0f, float(height - 1));
        // Without pins or rotation, X and Y are whole numbers, so the pixel is copied directly and
        // no sampling softens it.
        if (!pins && !rotate) {
            const T* from = source + (std::size_t(Y) * std::size_t(width) + std::size_t(X)) * 3;
            out[0] = from[0], out[1] = from[1], out[2] = from[2];
            return;
        }
        // The four neighbouring columns and rows for the bicubic kernel, derived from the position
        // and the picture size.
        int column[4], row[4];
        BicubicIndices(X, width, column);
        BicubicIndices(Y, height, row);
        SampleBicubicRgb(source, width, X, Y, column, row, out);
    }
};

CAlignEngine::Warp CAlignEngine::MakeWarp(const SourceExposure& reference, const SourceExposure& record) const
{
    Warp warp{};
    warp.width = record.width;
    warp.height = record.height;
    warp.dxc = (reference.width - record.width) / 2;
    warp.dyc = (reference.height - record.height) / 2;
    warp.offsetX = record.offsetX;
    warp.offsetY = record.offsetY;
    warp.rotate = record.angle != 0.0f;
    // Degrees become radians. The cosine and sine are computed even at angle 0, but Pixel uses
    // them only when rotate is set.
    warp.c = std::cos(record.angle * kPi / 180.0f);
    warp.s = std::sin(record.angle * kPi / 180.0f);
    // The rotation centre is stored relative to the record's centre; adding half the size (integer
    // division) gives pixel coordinates. For example, centreX 10 in a record 91 wide gives cx =
    // 55.
    const double cx = record.centreX + record.width / 2;
    const double cy = record.centreY + record.height / 2;
    warp.k1 = cx - double(warp.c) * cx - double(warp.s) * cy;
    warp.k2 = double(warp.s) * cx + cy - double(warp.c) * cy;
    // Points into the record, so the warp is valid only while the record and its pin list live.
    warp.pins = record.pins.GetCount() > 0 ? &record.pins : nullptr;
    return warp;
}

bool CAlignEngine::AskAbort() const
{
    // True only when the user answers Yes; the checkpoint then stops the rows.
    return AfxMessageBox("Abort Exporting?\nDo you want to abort the Export?", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::string CAlignEngine::WarpStatus(const SourceExposure& record) const
{
    // Pins are tested first, so a record with pins and an angle shows the warping message.
    if (record.pins.GetCount() > 0)
        return "Warping Image...it takes time";
    return record.angle != 0.0f ? "Processing Image (Rotating)" : "Processing Image";
}

// Fills the output window [left, left + width) x [top, top + height) in reference
// coordinates into destination (width x height). Rows run on the worker threads; progress
// and the cancel check happen on this thread at every hundredth row.
template <typename T>
CAlignEngine::WarpResult CAlignEngine::RunWarp(const Warp& warp, const T* source, T* destination, int left, int top,
                                               int width, int height)
{
    // The checkpoint returns false to stop, which happens only when a cancel is pending and the
    // user confirms it. y runs from top to top + height in reference coordinates.
    const bool done = RunRowsWithCheckpoints(
        top, top + height, kProgressRows,
        [this](int y) {
            m_host.SetPos(y);
            return !(m_host.CheckCancel() && AskAbort());
        },
        [&](int y) {
            // Output rows are packed at width pixels each, so row y lands at row y - top. Each
            // call writes only its own row.
            T* out = destination + std::size_t(y - top) * std::size_t(width) * 3;
            for (int x = left; x < left + width; ++x)
                warp.Pixel(source, x, y, out + std::size_t(x - left) * 3);
        });
    return done ? WarpResult::Done : WarpResult::Aborted;
}

// The record aligned to the reference, at the reference's size, in the open progress window.
template <typename T>
bool CAlignEngine::AlignRecord(const SourceExposure& reference, SourceExposure& record, std::vector<T>& result)
{
    const Warp warp = MakeWarp(reference, record);
    // The pin list learns the record's size before any row asks it for a displacement. The warp
    // holds only a pointer to that list, so building the warp first does no harm.
    record.pins.SetImageSize(record.width, record.height);
    m_host.SetRange(0, record.height);
    m_host.SetStatus(WarpStatus(record));
    // Zero-filled at the reference's size. On abort the function returns false, and both callers
    // drop the partial result.
    result.assign(std::size_t(reference.width) * std::size_t(reference.height) * 3, 0);
    return RunWarp(warp, PixelsOf<T>(record).data(), result.data(), 0, 0, reference.width, reference.height) ==
           WarpResult::Done;
}

template <typename T>
int CAlignEngine::ApplyAlignment(SourceExposure* reference, SourceExposure* record, bool exportResult)
{
    // Copies the dialog's controls into the current record first, so the warp uses the offsets and
    // angle the user sees.
    StorePairSettings();
    if (!reference || !record || !reference->HasConsistentPixels() || !record->HasConsistentPixels())
        return 0;
    std::string path;
    // The path is asked before the progress window opens. An empty answer counts as cancel and
    // returns 0 with nothing changed.
    if (exportResult) {
        path = sizeof(T) == 1 ? AskExportPath8(record->path) : AskExportPath16(record->path);
        if (path.empty())
            return 0;
    }
    // Both scopes end on every return below, the abort return included.
    CWaitCursorScope wait(m_host);
    ProgressWindowScope window(m_host, exportResult ? "Image Export..." : "Processing: " + FileName(record->path));
    std::vector<T> result;
    if (!AlignRecord(*reference, *record, result))
        return 0;
    const int rw = reference->width, rh = reference->height;
    // Without export, the record takes the aligned pixels by swap along with the reference's size;
    // its old buffer leaves with result.
    if (!exportResult) {
        PixelsOf<T>(*record).swap(result);
        record->width = rw;
        record->height = rh;
        return 1;
    }
    m_host.SetStatus("Saving...");
    // The 8-bit pixels are moved into SaveAligned8, which takes them by value. The 16-bit ones
    // become an HDR image written as Radiance, where 0 means success.
    if constexpr (sizeof(T) == 1) {
        return SaveAligned8(std::move(result), rw, rh, path) ? 1 : 0;
    } else {
        CHdrImage image;
        image.FromRgb48(result.data(), rw, rh);
        return image.WriteRadiance(path) == 0 ? 1 : 0;  // the writer reports its own failure
    }
}

int CAlignEngine::ApplyAlignment8(SourceExposure* reference, SourceExposure* record, bool exportResult)
{
    return ApplyAlignment<std::uint8_t>(reference, record, exportResult);
}

int CAlignEngine::ApplyAlignment16(SourceExposure* reference, SourceExposure* record, bool exportResult)
{
    return ApplyAlignment<std::uint16_t>(reference, record, exportResult);
}

void CAlignEngine::OnExportAligned()
{
    StorePairSettings();
    if (!m_pCurrent)
        return;
    // The current record's depth picks the instance; ApplyAlignment itself checks the reference
    // pointer.
    if (m_pCurrent->is16Bit)
        ApplyAlignment16(m_pReference, m_pCurrent, true);
    else
        ApplyAlignment8(m_pReference, m_pCurrent, true);
}

// Every aligned picture is built aside first and swapped in only when all of them are done,
// so an abort leaves every record as it was and a second try does not align twice.
bool CAlignEngine::ApplyAll()
{
    StorePairSettings();
    if (!m_pReference || !m_pReference->HasConsistentPixels())
        return false;
    // Each record's result waits here beside its record; only the vector of that record's depth is
    // filled.
    struct Pending {
        SourceExposure* record;
        std::vector<std::uint8_t> pixels8;
        std::vector<std::uint16_t> pixels16;
    };
    std::vector<Pending> pending;
    // An inconsistent record or an abort returns false before the second loop, so the results
    // built so far are dropped and no record has changed.
    for (SourceExposure* record : GetPairRecords()) {
        if (!record->HasConsistentPixels())
            return false;
        // Each record gets its own wait cursor and progress window, both ended when its iteration
        // ends.
        CWaitCursorScope wait(m_host);
        ProgressWindowScope window(m_host, "Processing: " + FileName(record->path));
        Pending aligned{record, {}, {}};
        const bool done = record->is16Bit ? AlignRecord(*m_pReference, *record, aligned.pixels16)
                                          : AlignRecord(*m_pReference, *record, aligned.pixels8);
        if (!done)
            return false;
        pending.push_back(std::move(aligned));
    }
    for (Pending& aligned : pending) {
        SourceExposure& record = *aligned.record;
        // Both buffers are swapped, so the record's buffer of the unused depth receives the empty
        // vector.
        record.pixels8.swap(aligned.pixels8);
        record.pixels16.swap(aligned.pixels16);
        record.width = m_pReference->width;
        record.height = m_pReference->height;
    }
    // Masks are blurred only after every record holds its new pixels and size.
    BlurMasks();
    return true;
}

int CAlignEngine::MakeQuickCopies(SourceExposureList& copies, int width, int height)
{
    StorePairSettings();
    // Nothing is made without sources or a reference, or when CheckedPixelCount rejects the
    // requested size.
    if (!m_pSources || !m_pReference || !CheckedPixelCount(width, height))
        return 0;
    for (const auto& record : *m_pSources) {
        if (!record)
            return 0;
        // The copy takes the requested size and the record's settings but not its pixels, which
        // QuickProcess fills.
        auto copy = std::make_unique<SourceExposure>();
        copy->width = width;
        copy->height = height;
        copy->factor = record->factor;
        copy->ev = record->ev;
        copy->reference = record->reference;
        copy->is16Bit = record->is16Bit;
        copy->path = record->path;
        copy->offsetX = record->offsetX;
        copy->offsetY = record->offsetY;
        copy->centreX = record->centreX;
        copy->centreY = record->centreY;
        copy->angle = record->angle;
        // The raw pointer stays valid after push_back, because the vector moves the unique_ptr and
        // not the record it owns.
        SourceExposure* target = copy.get();
        copies.push_back(std::move(copy));
        const int done = record->is16Bit ? QuickProcess16(m_pReference, record.get(), target)
                                         : QuickProcess8(m_pReference, record.get(), target);
        if (!done) {
            // A half-written copy must never reach a merge.
            copies.pop_back();
            return 0;
        }
    }
    return 1;
}

template <typename T>
int CAlignEngine::QuickProcess(const SourceExposure* reference, const SourceExposure* record, SourceExposure* copy)
{
    // A null argument or an inconsistent record returns 0 before anything is written.
    if (!reference || !record || !copy || !record->HasConsistentPixels())
        return 0;
    const int qw = copy->width, qh = copy->height;
    // The copy's window is centred on the view. With m_nViewX 0, a record 1000 wide and a copy 200
    // wide, left = 0 - 100 + 500 = 400, so the copy covers columns 400 to 599.
    const int left = m_nViewX - qw / 2 + record->width / 2;
    const int top = m_nViewY - qh / 2 + record->height / 2;
    // Zero-filled first, so pixels an abort leaves unwritten are black; MakeQuickCopies drops such
    // a copy anyway.
    PixelsOf<T>(*copy).assign(std::size_t(qw) * std::size_t(qh) * 3, 0);
    const Warp warp = MakeWarp(*reference, *record);
    CWaitCursorScope wait(m_host);
    ProgressWindowScope window(m_host, "Quick Processing: " + FileName(record->path));
    m_host.SetRange(0, record->height);
    m_host.SetStatus(WarpStatus(*record));
    if (RunWarp(warp, PixelsOf<T>(*record).data(), PixelsOf<T>(*copy).data(), left, top, qw, qh) ==
        WarpResult::Aborted)
        return 0;
    // The mask is cut with the same window as the pixels, and only after the warp has finished.
    CopyQuickMask(*reference, *record, *copy, left, top);
    return 1;
}

int CAlignEngine::QuickProcess8(const SourceExposure* reference, const SourceExposure* record, SourceExposure* copy)
{
    return QuickProcess<std::uint8_t>(reference, record, copy);
}

int CAlignEngine::QuickProcess16(const SourceExposure* reference, const SourceExposure* record, SourceExposure* copy)
{
    return QuickProcess<std::uint16_t>(reference, record, copy);
}
