#include "GalleryPickers.h"
#include "GalleryToneMap.h"

#include "image/HdrImage.h"
#include "res/Resource.h"
#include "tonemap/dialog/MatchPresetDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

bool Save(QWidget& widget, const QString& folder, const char* name)
{
    QApplication::processEvents();
    const QString path = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
    if (widget.grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// A warm reference picture: orange sky over brown ground.
void MakeWarmPicture(CBitmapImage& picture)
{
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
    written += Save(dialog, folder, "picker-filter");
    dialog.OnKelvin();
    written += Save(dialog, folder, "picker-kelvin");

    CBitmapImage warm;
    MakeWarmPicture(warm);
    dialog.LoadMatchReference(warm);
    dialog.WriteColorMatchProfile(dialog.m_strProfileFolder + "/Warm_Evening.cmf", dialog.m_matchThumb);
    dialog.OnMatchColor();
    written += Save(dialog, folder, "picker-color-match");
    dialog.DestroyWindow();

    CMatchPresetDlg preset;
    preset.m_strName = QStringLiteral("Profile");
    preset.m_thumb.CopyFrom(dialog.m_matchThumb);
    preset.Create(IDD_MATCH_PRESET, nullptr);
    written += Save(preset, folder, "dialog-147-match-color");
    preset.DestroyWindow();
    return written == 4 ? written : -1;
}
