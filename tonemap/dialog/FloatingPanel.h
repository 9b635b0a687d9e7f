#pragma once
// What the B/W mixer and the Light Tuner panels share: a caption-less child dialog laid over
// the Tone Mapping dialog's preview, with its own display-only preview of a fitted picture, a
// shaded picker and a preset grid; Enter applies, Escape is swallowed.

#include "image/BitmapImage.h"
#include "ui/CaptionStatic.h"
#include "ui/ImagePreviewStatic.h"
#include "ui/MixerTriangle.h"
#include "ui/SkinDialog.h"
#include "ui/ThumbnailGrid.h"

class CToneMapDlg;

class CFloatingPanel : public CSkinDialog {
    Q_OBJECT

public:
    CFloatingPanel(int idTemplate, QWidget* parent);

    // Creates the panel as a child of parent over the placeholder's rectangle and shows it.
    bool CreateOver(QWidget* parent, QWidget* placeholder);

    CToneMapDlg* m_pOwner = nullptr;  // not owned
    CBitmapImage m_source;            // the picture to preview, fitted to the preview at start
    CImagePreviewStatic m_preview;
    CMixerTriangle m_picker;
    CThumbnailGrid m_presets;
    CCaptionStatic m_caption;
    CCaptionStatic m_presetsCaption;

    // Draws the panel's picture for its current values into m_preview's image.
    virtual void UpdatePreview() = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    // Enter and Escape inside the panel, before the owner's filter swallows both.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // In place of the skin's repaint timer: the picture is drawn again.
    void OnTimer(int id) override;
    // Destroys the window, then hands the values to the owner.
    virtual void Apply() = 0;
    // The grid emptied, with this many columns; the source fitted into its thumbnail size.
    void StartPresets(int columns, CBitmapImage& thumbnail);
    // Runs the preview update once for a burst of picker moves: only the latest position.
    void SchedulePreview();
    virtual void RunScheduledPreview() = 0;

private:
    bool m_bPreviewScheduled = false;
};

// Fits width x height into the box keeping the aspect ratio: full width, or full height when
// the height would not fit.
QSize FitKeepingAspect(int width, int height, int boxWidth, int boxHeight);
