/*
 * Grabs the Tone Mapping dialog's picker pages, its floating panels and modal helpers as PNG
 * pictures, over a scene made by MakeToneMapScene. GrabPickerPages drives one dialog through its
 * filter, Kelvin and color match pages, then fills the Match Color preset dialog with the
 * thumbnail that run left behind. GrabPanelPages uses CPanelGrabDlg, whose overridden modal hooks
 * grab each helper dialog and answer cancel instead of waiting for input. Those hooks, the direct
 * saves and the standalone mixer triangles add into one total. Both functions return their count
 * only when every expected picture was written, else -1.
 */
#include "GalleryGrab.h"
#include "GalleryPickers.h"
#include "GalleryToneMap.h"

#include "image/HdrImage.h"
#include "res/Resource.h"
#include "platform/qt/WinConstants.h"
#include "tonemap/dialog/LightMaskDlg.h"
#include "tonemap/dialog/MatchPresetDlg.h"
#include "tonemap/dialog/NoiseReductionDlg.h"
#include "tonemap/dialog/BwMixerDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/engine/filters/BwMixerWeights.h"
#include "ui/MixerTriangle.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// A warm reference picture: orange sky over brown ground.
void MakeWarmPicture(CBitmapImage& picture)
{
    // Three bytes per pixel, in row order. The top half (y below 100) is sky: at y = 0, x = 0 it
    // is (240, 150, 60), red falls to 191 by y = 99, and green rises with x to 179. The ground
    // starts at (125, 90, 40) at y = 100, and its blue rises with x to 54.
    const int width = 300, height = 200;
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            const bool sky = y < height / 2;
            p[0] = std::uint8_t(sky ? 240 - y / 2 : 150 - y / 4);
            p[1] = std::uint8_t(sky ? 150 + x / 10 : 90);
            p[2] = std::uint8_t(sky ? 60 : 40 + x / 20);
        }
    picture.CreateFromRgb24(rgb.data(), width, height);
}

}  // namespace

int GrabPickerPages(const QString& folder)
{
    QTemporaryDir profiles;
    CHdrImage scene;
    MakeToneMapScene(scene, 900, 600);
    CToneMapDlg dialog;
    dialog.m_pSourceHdr = &scene;
    dialog.Create(IDD_TONEMAP, nullptr);
    dialog.KillTimer(0);
    dialog.m_strProfileFolder = profiles.path().toStdString();
    dialog.OnQuick();
    dialog.m_preview.SetPlaceholderText(QString());

    int written = 0;
    dialog.OnFilterButton();
    written += SavePagePicture(&dialog, folder, "picker-filter");
    dialog.OnKelvin();
    written += SavePagePicture(&dialog, folder, "picker-kelvin");

    CBitmapImage warm;
    MakeWarmPicture(warm);
    // The warm picture becomes the match reference. Its thumbnail, m_matchThumb, is saved as a
    // profile in the temporary folder before the Match Color page is opened.
    dialog.LoadMatchReference(warm);
    dialog.WriteColorMatchProfile(dialog.m_strProfileFolder + "/Warm_Evening.cmf", dialog.m_matchThumb);
    dialog.OnMatchColor();
    written += SavePagePicture(&dialog, folder, "picker-color-match");
    dialog.DestroyWindow();

    CMatchPresetDlg preset;
    preset.m_strName = QStringLiteral("Profile");
    // The dialog's window is gone, but the object still lives, so its match thumbnail can still be
    // copied.
    preset.m_thumb.CopyFrom(dialog.m_matchThumb);
    preset.Create(IDD_MATCH_PRESET, nullptr);
    written += SavePagePicture(&preset, folder, "dialog-147-match-color");
    preset.DestroyWindow();
    // Four saves are made here; any total other than 4 returns -1.
    return written == 4 ? written : -1;
}

namespace {
// The Tone Mapping dialog whose modal helpers are shown, grabbed and cancelled.
class CPanelGrabDlg : public CToneMapDlg {
public:
    explicit CPanelGrabDlg(const QString& folder) : m_folder(folder) {}
    int m_written = 0;

protected:
    int RunLightMaskDialog(CLightMaskDlg& dialog) override { return GrabModal(dialog, IDD_LIGHT_MASK, "dialog-201-light-mask"); }
    int RunNoiseReductionDialog(CNoiseReductionDlg& dialog) override
    {
        return GrabModal(dialog, IDD_NOISE_REDUCTION, "dialog-198-noise-reduction");
    }

private:
    // Creates the helper as a child of this dialog, grabs it and destroys it at once. It answers
    // IDCANCEL as if the user had cancelled, and the picture's count goes to m_written.
    int GrabModal(CSkinDialog& dialog, int id, const char* name)
    {
        dialog.Create(id, this);
        m_written += SavePagePicture(&dialog, m_folder, name);
        dialog.DestroyWindow();
        return IDCANCEL;
    }
    QString m_folder;
};

constexpr int kOrtonFilter = 4;

// The shaded picker alone: a lit sphere, the flat field with the B/W mixer's corners and its
// marker in the middle, and disabled (which only stops the mouse: it paints the same).
int GrabMixerTriangles(const QString& folder)
{
    // Each picker is created over this placeholder, 200 by 180 at (10, 10), in a 220 by 200 host.
    QWidget host;
    host.resize(220, 200);
    QWidget placeholder(&host);
    placeholder.setGeometry(10, 10, 200, 180);
    int written = 0;
    const struct {
        const char* name;
        bool sphere;
        bool enabled;
    } states[] = {{"mixer-triangle-sphere", true, true},
                  {"mixer-triangle-flat", false, true},
                  {"mixer-triangle-disabled", false, false}};
    for (const auto& state : states) {
        // A fresh picker for each pass, destroyed at the end of it, so no state carries over. Its
        // corners are red at (0, 255), blue at (255, 255) and green at (127, 0), and the marker
        // sits at (128, 128).
        CMixerTriangle picker;
        picker.m_bSphere = state.sphere;
        picker.AddCorner(0, 255, RGB(255, 0, 0));
        picker.AddCorner(255, 255, RGB(0, 0, 255));
        picker.AddCorner(127, 0, RGB(0, 255, 0));
        picker.SetColorCallback(&BwMixerMarkerColor);
        picker.CreateOver(&host, &placeholder);
        picker.setEnabled(state.enabled);
        picker.SetMarker(128, 128);
        written += SavePagePicture(&picker, folder, state.name);
    }
    return written;
}
}  // namespace

int GrabPanelPages(const QString& folder)
{
    CHdrImage scene;
    MakeToneMapScene(scene, 900, 600);
    CPanelGrabDlg dialog(folder);
    dialog.m_pSourceHdr = &scene;
    dialog.Create(IDD_TONEMAP, nullptr);
    dialog.KillTimer(0);
    dialog.OnQuick();

    dialog.OnLightTuner();
    dialog.m_written += SavePagePicture(&dialog, folder, "panel-209-light-tuner");
    dialog.OnLightTuner();  // the button toggles the panel off
    dialog.m_nFilter = 1;   // a black-and-white filter, which has the mixer
    dialog.UpdateFilterButtons();
    dialog.OnBwMixer();
    dialog.m_written += SavePagePicture(&dialog, folder, "panel-210-bw-mixer");
    dialog.CloseFloatingPanels();
    dialog.m_nFilter = kOrtonFilter;  // the title, the Orton slider and a flat picker
    dialog.UpdateFilterButtons();
    dialog.OnBwMixer();
    // The Orton mixer is grabbed only if the panel was made; without it the total falls short of 8
    // and the result is -1.
    if (dialog.m_pBwMixer)
        dialog.m_written += SavePagePicture(dialog.m_pBwMixer, folder, "dialog-210-orton-mixer");
    dialog.CloseFloatingPanels();
    dialog.OnLightMaskSettings();
    dialog.OnNoiseOptions();
    const int written = dialog.m_written + GrabMixerTriangles(folder);
    dialog.DestroyWindow();
    // Three pictures are saved directly, two come through the overridden modal hooks and three
    // from GrabMixerTriangles: 3 + 2 + 3 = 8.
    return written == 8 ? written : -1;
}
