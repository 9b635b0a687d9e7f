// The filter and Kelvin pickers: a grid of the current result with each choice applied, shown
// in place of the preview; a pick stores the choice and refreshes without re-running the
// operator. At most one picker (these two and the colour-match one) is open at a time.

#include "tonemap/dialog/ToneMapDlg.h"

#include "res/Resource.h"
#include "tonemap/engine/filters/FilterTable.h"
#include "tonemap/engine/finishing/PickerItems.h"

#include <QWheelEvent>

#include <algorithm>

void CToneMapDlg::OnFilterButton()
{
    OpenOrClosePicker(m_filterPicker);
}

void CToneMapDlg::OnKelvin()
{
    OpenOrClosePicker(m_kelvinPicker);
}

void CToneMapDlg::DestroyPickers()
{
    // The colour-match picker is closed here too, so afterwards no picker is open.
    for (CThumbnailGrid* picker : {&m_filterPicker, &m_kelvinPicker, &m_matchPicker})
        if (IsPickerOpen(*picker))
            ClosePicker(*picker);
}

void CToneMapDlg::wheelEvent(QWheelEvent* event)
{
    const QPoint at = event->position().toPoint();
    // angleDelta can exceed a short, so it is clamped first: 40000 becomes 32767 instead of
    // wrapping.
    const short delta = short(std::clamp(event->angleDelta().y(), -32768, 32767));
    // Every open picker scrolls, and the event still goes on to the base class.
    for (CThumbnailGrid* picker : {&m_matchPicker, &m_filterPicker, &m_kelvinPicker})
        if (IsPickerOpen(*picker))
            picker->ScrollByWheel(0, delta, at.x(), at.y());
    CSkinDialog::wheelEvent(event);
}

bool CToneMapDlg::IsPickerOpen(const CThumbnailGrid& picker) const
{
    return picker.IsCreated() && picker.isVisible();
}

void CToneMapDlg::ClosePicker(CThumbnailGrid& picker)
{
    m_preview.show();
    picker.Destroy();
}

bool CToneMapDlg::PreparePickerOpening(CThumbnailGrid& picker)
{
    if (IsNoImage())
        return false;
    HideBatchPanel();
    CloseLightTuner();
    CloseBwMixer();
    // A second click on an open picker's button closes it and cancels the opening, so each button
    // works as a toggle.
    if (IsPickerOpen(picker)) {
        ClosePicker(picker);
        return false;
    }
    // Other pickers are destroyed directly without showing the preview, since this grid takes the
    // preview's place next.
    for (CThumbnailGrid* other : {&m_filterPicker, &m_kelvinPicker, &m_matchPicker})
        if (other != &picker && IsPickerOpen(*other))
            other->Destroy();
    // A stale result is rendered first so the thumbnails are made from the current settings.
    if (m_bResultStale) {
        m_bResultStale = 0;
        Render(RENDER_QUICK, true);
    }
    return true;
}

void CToneMapDlg::ShowPickerGrid(CThumbnailGrid& picker)
{
    m_preview.hide();
    picker.CreateOver(this, GetDlgItem(IDC_TM_PREVIEW));
    picker.RemoveAll();
}

void CToneMapDlg::OpenOrClosePicker(CThumbnailGrid& picker)
{
    if (!PreparePickerOpening(picker))
        return;
    CBitmapImage reference, work;
    // When no reference can be made, the grid still lists every choice by name, just without a
    // thumbnail.
    const bool hasPictures = MakePickerReference(reference, work);
    ShowPickerGrid(picker);
    // The Kelvin picker is recognised by its address; any other grid passed in gets the filter
    // items.
    const bool kelvin = &picker == &m_kelvinPicker;
    const int count = kelvin ? kKelvinPickerItems : kFilterPickerItems;
    for (int i = 0; i < count; ++i) {
        if (hasPictures) {
            if (kelvin)
                RenderKelvinThumbnail(reference, work, i);
            else
                RenderFilterThumbnail(reference, work, i);
        }
        // The grid draws names with the menu escape, as the table keeps them.
        const QString name = kelvin ? QString::fromStdString(KelvinItemName(i)) : QString::fromLatin1(FilterName(i));
        picker.AddItem(hasPictures ? &work : nullptr, name, false);
    }
    picker.update();
}

bool CToneMapDlg::OnPickerNotify(QWidget* sender, unsigned pos)
{
    const int index = int(pos);
    // Returns true for the three pickers even when one has already closed, so the notice counts as
    // handled; returns false for any other sender.
    if (sender == &m_filterPicker || sender == &m_kelvinPicker) {
        CThumbnailGrid& picker = *static_cast<CThumbnailGrid*>(sender);
        if (!IsPickerOpen(picker))
            return true;
        const bool kelvin = sender == &m_kelvinPicker;
        // An index outside the items reads as the first one.
        const int checked = index >= 0 && index < picker.GetCount() ? index : 0;
        if (kelvin) {
            m_nKelvinIndex = checked;
            UpdateKelvinCaption();
        } else {
            m_nFilter = checked;
            UpdateFilterCaption();
        }
        // The choice and its caption are updated before Refresh, and ClosePicker then shows the
        // preview again.
        Refresh();
        ClosePicker(picker);
        return true;
    }
    if (sender == &m_matchPicker) {
        if (!IsPickerOpen(m_matchPicker))
            return true;
        BeginWaitCursor();
        OnMatchColorPicked(index);
        EndWaitCursor();
        Refresh();
        // After the pick, the match-strength slider is usable only while colour matching is on.
        EnableSlider(IDC_TM_MATCH_STRENGTH, m_bColorMatch != 0);
        ClosePicker(m_matchPicker);
        // The store item opens colour matching again through OnMatchColor, once the picker has
        // closed.
        if (index == kMatchItemStore)
            OnMatchColor();
        return true;
    }
    return false;
}
