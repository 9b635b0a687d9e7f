/*
 * Gives the floating panels their common base: creation over a placeholder rectangle, with preview
 * and picker controls built over the template's placeholders. The source picture is scaled once to
 * the preview, and a preset grid gets thumbnails of it. Keys are handled through an
 * application-wide filter. Subclasses draw the preview and apply the values. Redraws come from
 * timers, from calls by subclasses, and from SchedulePreview's single posted command for a burst
 * of picker moves.
 */
#include "tonemap/dialog/FloatingPanel.h"

#include "platform/qt/PostedCommand.h"
#include "res/Resource.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {
// Space left on each side of the preview, so the fitted picture is 4 pixels narrower and shorter
// than the control.
constexpr int kPreviewInset = 2;
constexpr int kThumbnailMargin = 4;
constexpr int kBicubic = 1;
constexpr int kThumbnailResample = 2;
}  // namespace

// E.g. 400x300 in a 200x200 box gives height 150 at full width, which fits, so 200x150. 300x400
// gives 266 > 200, so 150x200. Non-positive input gives an empty size, and a result never drops
// below 1x1.
QSize FitKeepingAspect(int width, int height, int boxWidth, int boxHeight)
{
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return {};
    int fitHeight = int(double(boxWidth) * height / width);
    int fitWidth = boxWidth;
    if (fitHeight > boxHeight) {
        fitHeight = boxHeight;
        fitWidth = int(double(boxHeight) * width / height);
    }
    return {std::max(1, fitWidth), std::max(1, fitHeight)};
}

CFloatingPanel::CFloatingPanel(int idTemplate, QWidget* parent) : CSkinDialog(idTemplate, parent)
{
    m_bModeless = true;
    // A click on the picker, a preset or the preview (none of which takes the focus) brings the
    // focus into the panel, so the Enter that follows applies it.
    setFocusPolicy(Qt::ClickFocus);
}

bool CFloatingPanel::CreateOver(QWidget* parent, QWidget* placeholder)
{
    // Fails without a parent or placeholder, or when creation fails. The placeholder's geometry is
    // in its own parent's coordinates, so it lines up when the placeholder is a child of parent.
    if (!parent || !placeholder || !Create(Template()->id, parent))
        return false;
    setGeometry(placeholder->geometry());
    show();
    raise();
    return true;
}

bool CFloatingPanel::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_PANEL_CAPTION, &m_caption);
    SubclassDlgItem(IDC_PANEL_PRESETS_CAPTION, &m_presetsCaption);
    m_preview.m_bNavigator = false;
    m_preview.CreateOver(this, GetDlgItem(IDC_PANEL_PREVIEW));
    m_picker.CreateOver(this, GetDlgItem(IDC_PANEL_PICKER));
    // The source is scaled in place to the preview, so later preset thumbnails are taken from this
    // fitted copy.
    if (m_source.GetPixels()) {
        const QSize fit = FitKeepingAspect(m_source.GetWidth(), m_source.GetHeight(),
                                           m_preview.width() - 2 * kPreviewInset,
                                           m_preview.height() - 2 * kPreviewInset);
        if (!fit.isEmpty())
            m_source.Resize(fit.width(), fit.height(), kBicubic);
        m_preview.m_image.CopyFrom(m_source);
    }
    // Installed on the whole application so key presses on any child control reach the panel.
    qApp->installEventFilter(this);
    return true;
}

bool CFloatingPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only key presses inside the visible panel are handled; every other event passes on.
    if (event->type() != QEvent::KeyPress || !isVisible() || !widget || (widget != this && !isAncestorOf(widget)))
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OnOK();
        return true;
    }
    // Escape is consumed and does nothing; other keys go on.
    return key == Qt::Key_Escape;
}

void CFloatingPanel::StartPresets(int columns, CBitmapImage& thumbnail)
{
    m_presets.SetColumns(columns);
    // The grid is created on the first call and only emptied on later ones.
    if (!m_presets.IsCreated())
        m_presets.CreateOver(this, GetDlgItem(IDC_PANEL_PRESETS));
    m_presets.RemoveAll();
    const QSize cell = m_presets.GetThumbnailSize();
    // The fitted width leaves kThumbnailMargin pixels free in the cell. With no source pixels,
    // thumbnail is left as it was.
    const QSize fit = FitKeepingAspect(m_source.GetWidth(), m_source.GetHeight(), cell.width() - kThumbnailMargin,
                                       cell.height());
    if (m_source.GetPixels() && !fit.isEmpty())
        thumbnail.Resample(m_source, fit.width(), fit.height(), kThumbnailResample);
}

void CFloatingPanel::OnOK() { Apply(); }

void CFloatingPanel::OnTimer(int id)
{
    // The timer is killed before the redraw, so each timer gives one redraw.
    KillTimer(id);
    UpdatePreview();
    m_preview.update();
}

void CFloatingPanel::SchedulePreview()
{
    // While a command is posted, further calls do nothing. The flag is cleared before the redraw,
    // so a move during it schedules another.
    if (m_bPreviewScheduled)
        return;
    m_bPreviewScheduled = true;
    PostCommand(this, [this] {
        m_bPreviewScheduled = false;
        RunScheduledPreview();
    });
}
