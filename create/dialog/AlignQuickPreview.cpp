// The Align Files dialog's merge previews: the HDR Options dialog on quick copies around the
// view, and the Quick Preview of all pictures merged and tone-mapped in the work area.

#include "create/dialog/AlignDlg.h"

#include "create/core/CreateWorkflow.h"
#include "create/dialog/HdrOptionsDlg.h"
#include "image/HdrImage.h"
#include "image/MergeCurveTable.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// The size of the quick copies handed to HDR Options for its small preview.
constexpr int kOptionsPreviewWidth = 290;
constexpr int kOptionsPreviewHeight = 230;

// A null list, or null records in it, count as not 16 bits; the answer sets the options dialog's
// 16-bit flag.
bool AnySixteenBit(const SourceExposureList* sources)
{
    return sources && std::any_of(sources->begin(), sources->end(),
                                  [](const auto& record) { return record && record->is16Bit; });
}

// Checked before the copies are freed, because it decides both the caption and whether the work
// area is put in preview mode.
bool AnyMask(const SourceExposureList& copies)
{
    return std::any_of(copies.begin(), copies.end(), [](const auto& copy) { return copy && copy->HasMask(); });
}

// The caption in white at the bottom left of the picture, on a half-dark band.
void DrawPreviewCaption(std::uint8_t* rgb, int width, int height, const QString& caption)
{
    // The QImage paints straight into the caller's RGB buffer, so rows must be packed at width * 3
    // bytes with no padding.
    QImage picture(rgb, width, height, width * 3, QImage::Format_RGB888);
    QPainter painter(&picture);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
    // The text box is inset 10 px; the band runs from 20 px above its bottom edge to the bottom,
    // as wide as the caption, then grows 3 px on every side. For a 230 px high picture the text
    // bottom is 219, so the band covers rows 196 to 222.
    const QRect text = QRect(0, 0, width, height).adjusted(10, 10, -10, -10);
    const int textWidth = QFontMetrics(font).horizontalAdvance(caption);
    const QRect band = QRect(QPoint(text.left(), text.bottom() - 20), QPoint(text.left() + textWidth, text.bottom()))
                           .adjusted(-3, -3, 3, 3);
    painter.setOpacity(0.5);
    painter.fillRect(band, Qt::black);
    painter.setOpacity(1.0);
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, caption);
}

}  // namespace

void CAlignDlg::OnAdvancedOptions() { RunHdrOptions(); }

bool CAlignDlg::RunHdrOptions()
{
    BusyScope busy(*this);
    // Tables shorter than kMergeCurveTableSize are padded with zeros so the options dialog always
    // gets a full table; longer ones are left as they are.
    for (std::vector<float>* table : {m_pWeightingTable, m_pResponseTable})
        if (table && table->size() < kMergeCurveTableSize)
            table->resize(kMergeCurveTableSize, 0.0f);
    CHdrOptionsDlg options(nullptr);
    options.m_nWeighting = m_nWeighting;
    options.m_nResponse = m_nResponse;
    options.m_pWeightingTable = m_pWeightingTable;
    options.m_pResponseTable = m_pResponseTable;
    options.m_b16Bit = AnySixteenBit(m_pSources);
    SourceExposureList copies;
    // Aborted copies are dropped: the dialog then shows no preview rather than a partial one.
    if (MakeQuickCopies(copies, kOptionsPreviewWidth, kOptionsPreviewHeight))
        options.m_pSources = &copies;
    else
        copies.clear();
    // On cancel, weighting, response and the ready flag stay as they were, and the caller gets
    // false.
    if (options.DoModal() != IDOK)
        return false;
    m_nWeighting = options.m_nWeighting;
    m_nResponse = options.m_nResponse;
    CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kSharper, m_nWeighting);
    CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kResponse, m_nResponse);
    // Lets OnQuickPreview skip this dialog next time, even when a mode needs tables.
    m_bTablesReady = true;
    return true;
}

void CAlignDlg::OnQuickPreview()
{
    BusyScope busy(*this);
    ExchangeData();
    // When either mode is 2 and the tables have not been set up, HDR Options runs first;
    // cancelling it ends the preview.
    if ((m_nWeighting == 2 || m_nResponse == 2) && !m_bTablesReady && !RunHdrOptions())
        return;
    if (!m_workArea.m_image.HasPixels())
        return;
    CWaitCursorScope wait(*this);
    SourceExposureList copies;
    if (!MakeQuickCopies(copies, m_nViewWidth, m_nViewHeight))
        return;  // aborted: no preview from a partial set of copies
    OpenProgressWindow("Creating HDR Preview");
    SetStatus("Calculating, please wait");
    SetRange(0, 100);
    CHdrImage merged;
    // The merge reports progress through this dialog's progress window.
    merged.MergeExposures(&copies, this, m_nWeighting, m_pWeightingTable, EffectiveResponse(copies, m_nResponse),
                          m_pResponseTable);
    const bool masked = AnyMask(copies);
    // The copies are freed before tone mapping so they do not stay in memory alongside the merged
    // picture.
    copies.clear();
    SetPos(100);
    SetStatus("Mapping for Display. It may take some time.");
    std::uint8_t* picture = m_workArea.m_image.GetPixels();
    // Tone mapping runs only when the merged size matches the view; otherwise the work area keeps
    // its old pixels, but the caption is still drawn on them.
    if (merged.HasData() && merged.GetWidth() == m_nViewWidth && merged.GetHeight() == m_nViewHeight) {
        CToneMapEngine engine;
        engine.MapForDisplay(picture, &merged, 1.0f);
    }
    DrawPreviewCaption(picture, m_nViewWidth, m_nViewHeight,
                       masked ? QStringLiteral("Preview of Merged, Ghost-Masked and Tone-Mapped HDR")
                              : QStringLiteral("Preview of Merged and Tone-Mapped HDR"));
    CloseProgressWindow();
    // Clears the mean difference the work area draws, which would not describe the merged preview.
    m_workArea.m_fDifference = 0.0f;
    m_workArea.update();
    if (masked)
        m_workArea.m_bPreview = true;
}
