// "Match Color": the picker of profiles with "Cancel", "Load Image", "Store As Preset" and
// "Delete Current", and what each pick does. Profiles and "Last_File.tmp" live in the program's
// writable data folder; names from outside are resolved only inside it.

#include "tonemap/dialog/ToneMapDlg.h"
#include "image/ReaderDoor.h"

#include "platform/archive/ToneSettings.h"
#include "platform/base/FileFailure.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/AppFolders.h"
#include "res/Resource.h"
#include "tonemap/dialog/MatchPresetDlg.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"
#include "tonemap/engine/finishing/PickerIcons.h"
#include "ui/PictureReadBeside.h"
#include "ui/PrevFileDlg.h"

#include <QFile>

namespace {
// Passed as the option flags of the file dialog that AskMatchImagePath opens.
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
// OnMatchColor adds these at picker indices 0 up to kMatchFirstProfileItem, and OnMatchColorPicked
// switches on the kMatchItem constants for those same indices. The order here, kPickerIconFiles
// and those constants must agree, and kMatchFirstProfileItem must not exceed the four entries.
const char* const kPickerCommands[] = {"Cancel", "Load Image", "Store As Preset", "Delete Current"};
// The filter is made of "description|patterns" pairs joined by '|' and ended by "||". The first
// pair gathers every extension that the later pairs list one by one.
const char* const kLoadImageFilter =
    "All Supported Image Files|*.bmp;*.jpg;*.pcd;*.pcx;*.png;*.psd;*.tga;*.tif;*.wmf;*.emf;"
    "|Windows Bitmap (*.BMP)|*.bmp|JPEG Files (*.JPG)|*.jpg|Kodak PhotoCD (*.PCD)|*.pcd|ZSoft (*.PCX)|*.pcx"
    "|Portable Graphics (*.PNG)|*.png|Adobe Photoshop (*.PSD)|*.psd|Targa (*.TGA)|*.tga|TIFF Files (*.TIF)|*.tif"
    "|Windows Metafile (*.WMF)|*.wmf|Enhanced Metafile (*.EMF)|*.emf|All files (*.*)|*.*||";
}  // namespace

void CToneMapDlg::SetUpProfileFolder()
{
    // Every profile path in this file is resolved against this folder, so it must be set before
    // any pick, store or delete.
    m_strProfileFolder = WritableDataFolder().toStdString();
}

void CToneMapDlg::OnMatchColor()
{
    // The picker's list is built again on each opening: first the commands, then the profiles
    // found, then the last-used file.
    if (!PreparePickerOpening(m_matchPicker)) {
        // It was open and has closed: the strength follows what the picks left.
        if (!IsNoImage())
            EnableSlider(IDC_TM_MATCH_STRENGTH, m_bColorMatch != 0);
        return;
    }
    FindColorMatchProfiles();
    ShowPickerGrid(m_matchPicker);
    m_matchPicker.m_bShortNames = true;
    const std::string iconFolder = ProgramDataFolder().toStdString();
    // A command whose icon fails to load is still added, with a null image. This keeps indices 0
    // to kMatchFirstProfileItem-1 on the commands that OnMatchColorPicked dispatches.
    for (int i = 0; i < kMatchFirstProfileItem; ++i) {
        // The program's own icons: no reader process for them.
        const CDecodeHereScope decodeHere;
        CBitmapImage icon;
        // Load gives 0 on success, and an icon with no pixels counts as not loaded.
        const bool loaded = icon.Load(iconFolder + "/" + kPickerIconFiles[i], IMAGE_PNG) == 0 && icon.HasPixels();
        m_matchPicker.AddItem(loaded ? &icon : nullptr, QString::fromLatin1(kPickerCommands[i]), false);
    }
    // ReadProfileThumbnail leaves the picture in m_matchThumb for AddItem. An unreadable profile
    // is skipped, so item indices past the commands don't follow m_matchProfiles, and a pick finds
    // its profile by the item's name, which is the full path.
    for (const std::string& path : m_matchProfiles)
        if (ReadProfileThumbnail(path))
            m_matchPicker.AddItem(&m_matchThumb, QString::fromStdString(path), false);
    const std::string last = ResolveProfilePath(m_strProfileFolder, kLastMatchFileName);
    // When the last-used file can't be resolved inside the profile folder, the path is empty and
    // no item is added for it.
    if (!last.empty() && ReadProfileThumbnail(last))
        m_matchPicker.AddItem(&m_matchThumb, QString::fromStdString(last), false);
    m_matchPicker.update();
}

void CToneMapDlg::OnMatchColorPicked(int index)
{
    if (index < 0 || index >= m_matchPicker.GetCount())
        return;
    switch (index) {
    case kMatchItemCancel:
        m_bColorMatch = 0;
        m_preview.m_inset.Free();
        m_matchProfile.clear();
        return;
    case kMatchItemLoad: OnLoadMatchImage(); return;
    case kMatchItemStore: StoreMatchPreset(); return;
    case kMatchItemDelete: OnDeleteMatchProfile(); return;
    default: break;
    }
    // The stored name is checked again by ResolveProfilePath, which gives an empty path for a name
    // outside the profile folder.
    const std::string name = m_matchPicker.GetItemName(index).toStdString();
    const std::string path = ResolveProfilePath(m_strProfileFolder, name);
    if (name.empty())
        return;
    // A name that resolves outside the folder gets the same "damaged" message as a file that can't
    // be read.
    if (path.empty() || !ReadColorMatchProfile(path)) {
        MessageBox("Color Match profile is damaged:\n" + ProfileFileName(name), MB_OK | MB_ICONERROR);
        return;
    }
    m_bColorMatch = 1;
    // The inset takes m_matchThumb as it stands after the profile has been read.
    m_preview.m_inset.CopyFrom(m_matchThumb);
}

QString CToneMapDlg::AskMatchImagePath()
{
    CPrevFileDlg dialog(true, QString(), QString(), OFN_FILEMUSTEXIST, QString::fromLatin1(kLoadImageFilter), this);
    dialog.setWindowTitle(QStringLiteral("Load Source Image"));
    // An empty path means the dialog was cancelled, and the caller then does nothing.
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : QString();
}

void CToneMapDlg::OnLoadMatchImage()
{
    const QString path = AskMatchImagePath();
    if (path.isEmpty())
        return;
    CBitmapImage picture;
    // LoadPictureBeside reports success as 0. If it or LoadMatchReference fails, the inset is left
    // as it was.
    if (LoadPictureBeside(QStringLiteral("Loading source image"), path.toStdString(), picture, this) != 0 ||
        !LoadMatchReference(picture))
        return;
    m_preview.m_inset.CopyFrom(m_matchThumb);
}

void CToneMapDlg::OnDeleteMatchProfile()
{
    // Only a profile inside the profile folder is ever deleted.
    const std::string path = ResolveProfilePath(m_strProfileFolder, m_matchProfile);
    // When the current profile resolves outside the folder, the question shows an empty name and a
    // Yes removes nothing.
    const std::string name = path.empty() ? std::string() : ProfileDisplayName(path);
    if (MessageBox("Delete Profile?\nThis profile will be deleted: " + name + "\nDo you want to continue?",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!path.empty())
        QFile::remove(QString::fromStdString(path));
}

bool CToneMapDlg::AskPresetName(QString& name)
{
    CMatchPresetDlg dialog(this);
    // The name goes in pre-filled and comes back changed only on OK.
    dialog.m_strName = name;
    dialog.m_thumb.CopyFrom(m_preview.m_inset);
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.m_strName;
    return true;
}

void CToneMapDlg::StoreMatchPreset()
{
    if (!m_bColorMatch) {
        MessageBox("Cannot Store Preset!\nYou have to first load a Color Match from the presets or from image file.",
                   MB_OK);
        return;
    }
    QString typed = QStringLiteral("Profile");
    if (!AskPresetName(typed))
        return;
    // The typed name is cleaned and ".cmf" is added before it is resolved. For example, "Profile"
    // becomes "Profile.cmf" inside the profile folder, if cleaning leaves it as it is. An empty
    // name or a path outside the folder ends without a message.
    const std::string name = CleanProfileName(typed.toStdString());
    const std::string path = ResolveProfilePath(m_strProfileFolder, name + ".cmf");
    if (name.empty() || path.empty())
        return;
    // MB_DEFBUTTON2 puts the default on No, so pressing Enter keeps the existing file.
    if (FileExists(path) &&
        MessageBox("Profile Already Exist.\nThe Profile " + name + " already exist.\nDo you want to Replace it?",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!WriteColorMatchProfile(path, m_preview.m_inset)) {
        MessageBox(WithFileFailure("Can't save the file"), MB_OK | MB_ICONERROR);
        return;
    }
    // The full path is kept only after a write succeeds, so Delete Current then aims at this file.
    m_matchProfile = path;
}

void CToneMapDlg::ShowStreamMatch(const ToneSettings& settings)
{
    // The profile counts as missing when the settings ask for a colour match with a named profile
    // and none is held. This is judged before the inset is changed below.
    const bool missing = settings.hasColorGroup && settings.colorMatch && !settings.matchProfile.empty() &&
                         !m_bColorMatch;
    if (m_bColorMatch) {
        SetSliderPos(IDC_TM_MATCH_STRENGTH, m_nMatchStrengthPos);
        // A held reference keeps the inset it has.
        if (!settings.matchProfile.empty())
            m_preview.m_inset.CopyFrom(m_matchThumb);
    } else {
        m_preview.m_inset.Free();
    }
    EnableSlider(IDC_TM_MATCH_STRENGTH, m_bColorMatch != 0);
    if (missing)
        MessageBox("Color Match profile not found:\n" + ProfileFileName(settings.matchProfile), MB_OK | MB_ICONERROR);
}
