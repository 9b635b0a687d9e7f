/*
 * Handles the Create HDR dialog. It keeps a list of exposure entries (path, EV, thumbnail,
 * brightness) and fills in recorded EVs and thumbnails beside the window through two asynchronous
 * readers. Each reader callback first checks that its entry is still listed. The user can type or
 * guess the EVs, and a simulator preview is tone-mapped from the merged thumbnails. m_pSelected
 * follows the list's current line, and m_pReading marks the entry whose thumbnail is being read.
 * On OK the dialog waits for outstanding EV reads, routes a single picture through the
 * single-image dialog, and fills m_paths, m_evs and m_factors for the caller.
 */
#include "create/dialog/CreateHdrDlg.h"

#include "create/core/ExposureMetadata.h"
#include "create/core/GuessEv.h"
#include "create/core/PreviewRendering.h"
#include "create/core/SimulatorRecords.h"
#include "create/dialog/BrightnessMeasureBeside.h"
#include "create/dialog/SingleImageDlg.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "ui/PrevFileDlg.h"
#include "ui/SkinButton.h"
#include "ui/SkinEdit.h"
#include "ui/TaskProgressDlg.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kEvTimer = 1;
// With a divisor of 10, the slider's -60..60 covers -6.0..6.0 EV in steps of 0.1.
constexpr int kEvSliderRange = 60;  // tenths of an EV either way
constexpr double kEvSliderDivisor = 10.0;
// Only this many leading characters of the typed EV are parsed.
constexpr int kMaxEvText = 32;

const char kRawPatterns[] =
    "*.bay;*.cr2;*.crw;*.dcr;*.dcs;*.dng;*.hdr;*.kdc;*.mrw;*.nef;*.orf;*.pef;*.raf;*.raw;*.sr2;*.srf;*.x3f;*.arw";

// Converts to the local 8-bit file-name encoding for the std::string APIs of the image and
// exposure code.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool IsRaw(const QString& path) { return CBitmapImage::IsRawExtension(Local(path)); }


// A control that is not a CSkinButton reads as unchecked, and SetChecked leaves it alone.
bool IsChecked(QWidget* control)
{
    auto* button = qobject_cast<CSkinButton*>(control);
    return button && button->GetCheck();
}

void SetChecked(QWidget* control, bool checked)
{
    if (auto* button = qobject_cast<CSkinButton*>(control))
        button->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}
}  // namespace

// Pairs of name|patterns separated by '|' and ended by "||"; the raw pattern list appears both in
// the combined entry and in its own entry.
QString CCreateHdrDlg::AddImagesFilter()
{
    const QString raw = QString::fromLatin1(kRawPatterns);
    return QStringLiteral("All Supported Image Files|*.bmp;*.jpg;*.jpeg;*.pcd;*.pcx;*.png;*.psd;*.tga;*.tif;*.tiff;"
                          "*.wmf;*.emf;") +
           raw + QStringLiteral("|All Supported Raw Files|") + raw +
           QStringLiteral("|Windows Bitmap (*.BMP)|*.bmp|JPEG Files (*.JPG)|*.jpg;*.jpeg|Kodak PhotoCD (*.PCD)|*.pcd|"
                          "ZSoft (*.PCX)|*.pcx|Portable Graphics (*.PNG)|*.png|Adobe Photoshop (*.PSD)|*.psd|"
                          "Targa (*.TGA)|*.tga|TIFF Files (*.TIF)|*.tif;*.tiff|Windows Metafile (*.WMF)|*.wmf|"
                          "Enhanced Metafile (*.EMF)|*.emf|All files (*.*)|*.*||");
}

CCreateHdrDlg::CCreateHdrDlg(QWidget* parent) : CSkinDialog(IDD_CREATE_HDR, parent)
{
    m_bAutoUpdate = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kAutoUpNew, 1) != 0;
    // Any stored value other than 1 falls back to 0.
    m_nSimulatorMethod = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kToneSim, 0) == 1 ? 1 : 0;
}

CCreateHdrDlg::~CCreateHdrDlg()
{
    // Detaches the member widgets so they are destroyed only as members and not also as the
    // dialog's children.
    m_selectedPreview.setParent(nullptr);
    m_simulatorPreview.setParent(nullptr);
    m_list.setParent(nullptr);
}

bool CCreateHdrDlg::IsDroppableImage(const QString& path)
{
    // Matching is on the last four characters, lowercased, so four-letter extensions are listed
    // without their dot: "photo.JPEG" gives "jpeg". Anything else is accepted only when its
    // extension is a raw one.
    static const QStringList kRaster = {QStringLiteral(".jpg"), QStringLiteral("jpeg"), QStringLiteral(".bmp"),
                                        QStringLiteral(".png"), QStringLiteral(".tif"), QStringLiteral("tiff"),
                                        QStringLiteral(".psd"), QStringLiteral(".tga")};
    const QString last = path.right(4).toLower();
    return kRaster.contains(last) || IsRaw(path);
}

QString CCreateHdrDlg::ListLine(const ExposureEntry& entry)
{
    return QString::fromStdString(ExposureListLine(Local(entry.path), entry.ev));
}

bool CCreateHdrDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_CH_LIST, this);
    m_selectedPreview.CreateOver(this, GetDlgItem(IDC_CH_SELECTED));
    m_simulatorPreview.CreateOver(this, GetDlgItem(IDC_CH_SIMULATOR));
    SetSliderRange(IDC_CH_EV_SLIDER, -kEvSliderRange, kEvSliderRange, 0);
    // The edit shows the slider position divided by 10.
    LinkSliderEditFloat(IDC_CH_EV_SLIDER, IDC_CH_EV_EDIT, kEvSliderDivisor, 0);
    SetEvEdit(0.0);
    // Typing goes to OnChangeEv, which arms the delay timer instead of applying the value at once.
    if (auto* edit = qobject_cast<QLineEdit*>(GetSkinControl(IDC_CH_EV_EDIT)))
        connect(edit, &QLineEdit::textChanged, this, [this]() { OnChangeEv(); });
    connect(&m_list, &QListWidget::currentRowChanged, this, [this]() { OnSelChangeImageList(); });

    // Until the Align Files step exists every list takes the direct route.
    SetChecked(GetSkinControl(IDC_CH_ALIGN), m_bAlign);
    SetChecked(GetSkinControl(IDC_CH_AUTO_UPDATE), m_bAutoUpdate);
    SetChecked(GetSkinControl(IDC_CH_SIM_EYE_CATCHING), m_nSimulatorMethod == SIM_EYE_CATCHING);
    SetChecked(GetSkinControl(IDC_CH_SIM_AUTO_ADAPTIVE), m_nSimulatorMethod == SIM_AUTO_ADAPTIVE);
    setAcceptDrops(true);
    if (QWidget* add = GetSkinControl(IDC_CH_ADD_IMAGES))
        add->setFocus();
    // False, because the focus has already been placed on the Add Images button.
    return false;  // the focus is set
}

bool CCreateHdrDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_CH_ADD_IMAGES: OnAddImages(); return true;
    case IDC_CH_REMOVE_IMAGE: OnRemoveImage(); return true;
    case IDC_CH_GUESS_EV: OnGuessEv(); return true;
    case IDC_CH_RECALC: OnRecalcSimulator(); return true;
    case IDC_CH_SIM_EYE_CATCHING:
    case IDC_CH_SIM_AUTO_ADAPTIVE: OnSimulatorMethod(); return true;
    case IDC_CH_AUTO_UPDATE: OnAutoUpdate(); return true;
    default: return CSkinDialog::OnCommand(id);
    }
}

void CCreateHdrDlg::ShowHelpPage(const char* page)
{
    // Does nothing when no help callback has been set.
    if (m_showHelpPage)
        m_showHelpPage(QString::fromLatin1(page));
}

void CCreateHdrDlg::ExchangeControls()
{
    // Before the window exists, the member values stand as they are.
    if (!IsWindowCreated())
        return;
    m_bAlign = IsChecked(GetSkinControl(IDC_CH_ALIGN));
    m_bAutoUpdate = IsChecked(GetSkinControl(IDC_CH_AUTO_UPDATE));
    // Anything other than Auto-Adaptive being checked reads as Eye-Catching.
    m_nSimulatorMethod = IsChecked(GetSkinControl(IDC_CH_SIM_AUTO_ADAPTIVE)) ? SIM_AUTO_ADAPTIVE : SIM_EYE_CATCHING;
}

void CCreateHdrDlg::SetEvEdit(double ev)
{
    m_dEvEdit = ev;
    auto* edit = qobject_cast<CSkinEdit*>(GetSkinControl(IDC_CH_EV_EDIT));
    if (!edit)
        return;
    // Our own text is no typed value: it arms no timer.
    m_bSettingEdit = true;
    // Two decimals, so 1.5 shows as "1.50"; the linked slider is then moved to match.
    edit->setText(QString::asprintf("%.2f", ev));
    edit->UpdateLinkedSlider();
    m_bSettingEdit = false;
}

void CCreateHdrDlg::RefreshSimulatorIfAuto()
{
    if (m_bAutoUpdate)
        OnRecalcSimulator();
}

// ---- The list ----

void CCreateHdrDlg::AddImages(const QStringList& paths)
{
    // New entries start with evReading set so that ReadRecordedExposures picks them up; an empty
    // path list adds nothing but still reselects the first line.
    for (const QString& path : paths) {
        auto entry = std::make_unique<ExposureEntry>();
        entry->path = path;
        entry->evReading = true;
        m_entries.push_back(std::move(entry));
    }
    ReadRecordedExposures();
    AfterListChange();
}

void CCreateHdrDlg::ReadRecordedExposures()
{
    std::vector<ExposureEntry*> waiting;
    std::vector<std::string> paths;
    // Pointers and local paths are gathered in the same order, so exposures[i] in the callback
    // belongs to waiting[i].
    for (const auto& entry : m_entries)
        if (entry->evReading) {
            waiting.push_back(entry.get());
            paths.push_back(Local(entry->path));
        }
    // With nothing left waiting, any running read is cancelled.
    if (waiting.empty()) {
        m_exposureRead.Cancel();
        return;
    }
    m_exposureRead.Start(std::move(paths), [this, waiting](RecordedExposures& exposures) {
        OnExposuresRead(waiting, exposures);
    });
}

void CCreateHdrDlg::OnExposuresRead(const std::vector<ExposureEntry*>& entries, const RecordedExposures& exposures)
{
    bool selectedChanged = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ExposureEntry* entry = entries[i];
        // Entries may have been removed since the read started, so each pointer is matched against
        // the current list before use; an entry whose EV was typed meanwhile has evReading cleared
        // and is skipped.
        const bool listed =
            std::any_of(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
        if (!listed || !entry->evReading)
            continue;
        entry->evReading = false;
        // A missing or empty result still ends the wait for that entry, but leaves its EV unset.
        if (i < exposures.size() && exposures[i]) {
            entry->ev = *exposures[i];
            entry->evSet = true;
            selectedChanged |= entry == m_pSelected;
        }
    }
    // The list is refilled and its line restored with signals blocked, so the selection handler
    // does not run again.
    const int line = m_list.GetCurSel();
    FillImageList();
    {
        const QSignalBlocker quiet(&m_list);
        m_list.SetCurSel(line);
    }
    // The edit is rewritten only when the selected entry received a recorded EV.
    if (selectedChanged)
        SetEvEdit(m_pSelected->ev);
    RefreshSimulatorIfAuto();
}

bool CCreateHdrDlg::AllExposuresRead() const
{
    return std::none_of(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry->evReading; });
}

bool CCreateHdrDlg::WaitForExposures()
{
    if (AllExposuresRead())
        return true;
    CTaskProgressDlg progress(QStringLiteral("Please Wait... reading exposures"));
    progress.Create(nullptr);
    progress.SetRange(0, int(m_entries.size()));
    // The progress value is the number of entries whose EV read has ended; the callers stop when
    // this wait reports false.
    const bool read = progress.WaitUntil([this] { return AllExposuresRead(); }, [this] {
        return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->evReading; }));
    });
    progress.DestroyWindow();
    return read;
}

void CCreateHdrDlg::AfterListChange()
{
    FillImageList();
    SelectFirstLine();
    ShowHelpPage("create2.htm");
    RefreshSimulatorIfAuto();
}

void CCreateHdrDlg::OnAddImages()
{
    ShowHelpPage("addimages.htm");
    const QStringList paths = RunAddImagesDialog();
    // Remembers the folder of the last picked file for the next Add Images dialog.
    if (!paths.isEmpty())
        CProfile::WriteProfileString(ProfileKeys::kSettings, ProfileKeys::kAddImg, QFileInfo(paths.last()).absolutePath());
    AddImages(paths);
}

QStringList CCreateHdrDlg::RunAddImagesDialog()
{
    CPrevFileDlg dialog(true, {}, {}, 0, AddImagesFilter(), this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setWindowTitle(QStringLiteral("Import Images"));
    const QString folder = CProfile::GetProfileString(ProfileKeys::kSettings, ProfileKeys::kAddImg);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.DoModal() != IDOK)
        return {};
    return dialog.selectedFiles();
}

void CCreateHdrDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted; the filtering happens at drop time.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CCreateHdrDlg::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Only local files with a droppable extension are kept; an empty result still goes to
    // AddImages, which reselects the first line.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && IsDroppableImage(url.toLocalFile()))
            paths << url.toLocalFile();
    event->acceptProposedAction();
    AddImages(paths);
}

void CCreateHdrDlg::FillImageList()
{
    const QSignalBlocker quiet(&m_list);
    m_list.ResetContent();
    for (const auto& entry : m_entries)
        m_list.AddString(ListLine(*entry));
}

void CCreateHdrDlg::SelectFirstLine()
{
    m_pSelected = nullptr;
    if (m_list.GetCount() > 0) {
        const QSignalBlocker quiet(&m_list);
        m_list.SetCurSel(0);
    }
    OnSelChangeImageList();
}

void CCreateHdrDlg::OnRemoveImage()
{
    const int line = m_list.GetCurSel();
    if (line < 0 || line >= int(m_entries.size()))
        return;
    // The removed entry's thumbnail read is cancelled and m_pReading cleared, so ReadNextThumbnail
    // does not treat it as already running.
    if (m_pReading == m_entries[std::size_t(line)].get()) {
        m_thumbnailRead.Cancel();
        m_pReading = nullptr;
    }
    const bool evReading = m_entries[std::size_t(line)]->evReading;
    m_entries.erase(m_entries.begin() + line);
    // If the removed entry was still waiting for its EV, the exposure read restarts for the
    // remaining waiting entries, or is cancelled when none remain.
    if (evReading)
        ReadRecordedExposures();
    m_pSelected = nullptr;
    FillImageList();
    {
        const QSignalBlocker quiet(&m_list);
        if (m_list.GetCount() > 0)
            m_list.SetCurSel(std::min(line, m_list.GetCount() - 1));
    }
    OnSelChangeImageList();
    // OnSelChangeImageList returns early on an empty list, so the preview is cleared here.
    if (m_entries.empty())
        m_selectedPreview.Clear();
    ReadNextThumbnail();
    RefreshSimulatorIfAuto();
}

int CCreateHdrDlg::ThumbnailsRead() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry->thumbnailRead; }));
}

bool CCreateHdrDlg::AllThumbnailsRead() const
{
    return ThumbnailsRead() == int(m_entries.size());
}

void CCreateHdrDlg::ReadNextThumbnail()
{
    // The selected entry comes first if unread. Otherwise, only while the simulator waits or
    // WaitForThumbnails runs, the first unread entry in list order is chosen.
    ExposureEntry* next = m_pSelected && !m_pSelected->thumbnailRead ? m_pSelected : nullptr;
    if (!next && (m_bSimulatorWaiting || m_bReadAll))
        for (const auto& entry : m_entries)
            if (!entry->thumbnailRead) {
                next = entry.get();
                break;
            }
    // Already reading the wanted entry: the running read is left alone.
    if (m_thumbnailRead.IsBusy() && m_pReading == next)
        return;
    // The newest selection wins: a thumbnail still being read for another entry is dropped and
    // read again when it is wanted.
    m_thumbnailRead.Cancel();
    m_pReading = next;
    // When nothing is wanted, the read has been cancelled and nothing new starts.
    if (!next)
        return;
    // The thumbnail is read at the size of the selected-entry preview.
    m_thumbnailRead.Start(next->path, m_selectedPreview.width(), m_selectedPreview.height(),
                          [this, next](ThumbnailResult& result) { OnThumbnailRead(next, result); });
}

void CCreateHdrDlg::OnThumbnailRead(ExposureEntry* entry, ThumbnailResult& result)
{
    // Cleared first: the read is over whichever way the checks below go.
    m_pReading = nullptr;
    const bool listed =
        std::any_of(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
    if (!listed)
        return;
    if (entry->thumbnailRead) {  // a thorough read filled it meanwhile: its picture stays
        ReadNextThumbnail();
        return;
    }
    // A failed read keeps the pattern (or nothing), never an earlier file's picture.
    entry->thumbnail.Free();
    entry->thumbnail.TakePixels(result.image);
    // Any outcome other than a real picture marks the entry as having no thumbnail.
    entry->noThumbnail = result.outcome != CThumbnailLoader::THUMB_PICTURE;
    entry->thumbnailRead = true;
    if (entry == m_pSelected)
        ShowThumbnail(*entry);
    // The last thumbnail arriving runs the merge that OnRecalcSimulator deferred.
    if (m_bSimulatorWaiting && AllThumbnailsRead()) {
        m_bSimulatorWaiting = false;
        OnRecalcSimulator();
    }
    // Chains to the next wanted thumbnail, if any.
    ReadNextThumbnail();
}

void CCreateHdrDlg::ShowThumbnail(const ExposureEntry& entry)
{
    m_selectedPreview.m_image.CopyFrom(entry.thumbnail);
    m_selectedPreview.m_bNoThumbnail = entry.noThumbnail;
    m_selectedPreview.update();
}

void CCreateHdrDlg::OnSelChangeImageList()
{
    // The checkboxes are read first, so the stored options match the controls before the selection
    // changes.
    ExchangeControls();
    const int line = m_list.GetCurSel();
    if (line < 0 || line >= int(m_entries.size()))
        return;
    m_pSelected = m_entries[std::size_t(line)].get();
    if (m_pSelected->thumbnailRead) {
        ShowThumbnail(*m_pSelected);
    } else {
        // The preview is blanked while the selected entry's thumbnail is read.
        m_selectedPreview.Clear();
        ReadNextThumbnail();
    }
    SetEvEdit(m_pSelected->ev);
}

bool CCreateHdrDlg::WaitForThumbnails()
{
    if (AllThumbnailsRead())
        return true;
    // Makes ReadNextThumbnail walk the whole list rather than only the selection; it is reset once
    // the wait ends.
    m_bReadAll = true;
    ReadNextThumbnail();
    CTaskProgressDlg progress(QStringLiteral("Please Wait... loading images"));
    progress.Create(nullptr);
    progress.SetRange(0, int(m_entries.size()));
    const bool read = progress.WaitUntil([this] { return AllThumbnailsRead(); }, [this] { return ThumbnailsRead(); });
    progress.DestroyWindow();
    m_bReadAll = false;
    return read;
}

// ---- EV editing ----

void CCreateHdrDlg::OnChangeEv()
{
    // SetEvEdit raises m_bSettingEdit, so text written by the code does not arm the timer.
    if (m_bSettingEdit)
        return;
    // Re-arming the same timer id on each change delays applying the EV until typing pauses: 200
    // ms with auto update, 100 ms without.
    SetTimer(kEvTimer, m_bAutoUpdate ? 200 : 100);
}

void CCreateHdrDlg::OnTimer(int id)
{
    if (id != kEvTimer) {
        CSkinDialog::OnTimer(id);
        return;
    }
    // Killed at once, so the timer fires only once per pause.
    KillTimer(kEvTimer);
    const int line = m_list.GetCurSel();
    auto* edit = qobject_cast<QLineEdit*>(GetSkinControl(IDC_CH_EV_EDIT));
    if (line < 0 || line >= int(m_entries.size()) || !edit || !m_pSelected)
        return;
    double typed = 0.0;
    // The text must parse and IsUsableEv must accept it. Invalid text keeps the previous m_dEvEdit
    // and evSet, and that previous value is written back to the entry.
    const bool accepted = ParseDouble(edit->text().left(kMaxEvText).toStdString(), typed) && IsUsableEv(typed);
    if (accepted)
        m_dEvEdit = typed;
    ExposureEntry& entry = *m_entries[std::size_t(line)];
    entry.ev = m_dEvEdit;
    entry.evSet = entry.evSet || accepted;
    entry.evReading = false;  // what the user typed wins over what the file records
    {
        const QSignalBlocker quiet(&m_list);
        // Only that line's text is replaced, in place.
        if (QListWidgetItem* item = m_list.item(line))
            item->setText(ListLine(entry));
    }
    RefreshSimulatorIfAuto();
}

// ---- Guess EV ----

void CCreateHdrDlg::OnGuessEv()
{
    if (m_entries.size() < 2) {
        AfxMessageBox("Not Enough images.\nYou need at least two images for the Guess EV function.");
        return;
    }
    // Recorded EVs are not guessed: they must have arrived first.
    if (!WaitForExposures())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool rawWithoutThumbnail = false;
    for (const auto& entry : m_entries)
        rawWithoutThumbnail |= IsRaw(entry->path) && (!entry->thumbnail.HasPixels() || entry->noThumbnail);
    std::vector<int> brightness;
    if (rawWithoutThumbnail) {
        const int answer = AfxMessageBox("Guessing EV may take much longer for RAW.\nIt would be much faster if you "
                                         "can set it manually.\nDo you want to proceed anyway?",
                                         MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            QApplication::restoreOverrideCursor();
            return;
        }
    }
    // Cancelled, or the list changed meanwhile (nothing should change it): nothing is guessed.
    if (!(rawWithoutThumbnail ? GuessThorough(brightness) : GuessQuick(brightness)) ||
        brightness.size() != m_entries.size()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    std::vector<GuessEvEntry> guesses;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // A picture that could not be read keeps its earlier brightness.
        if (brightness[i] >= 0)
            m_entries[i]->brightness = brightness[i];
        // Guesses are built in list order, so guesses[i] maps back to m_entries[i].
        guesses.push_back({m_entries[i]->ev, m_entries[i]->evSet, m_entries[i]->brightness});
    }
    // GuessEvs rewrites ev and evSet of the guesses in place.
    GuessEvs(guesses);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i]->ev = guesses[i].ev;
        m_entries[i]->evSet = guesses[i].evSet;
    }
    const int line = m_list.GetCurSel();
    FillImageList();
    {
        const QSignalBlocker quiet(&m_list);
        m_list.SetCurSel(line);
    }
    if (m_pSelected)
        SetEvEdit(m_pSelected->ev);
    QApplication::restoreOverrideCursor();
    RefreshSimulatorIfAuto();
}

bool CCreateHdrDlg::GuessQuick(std::vector<int>& brightness)
{
    // The worker gets copies: the entries are the window's.
    std::vector<std::string> paths;
    std::vector<std::shared_ptr<CBitmapImage>> rawThumbnails;
    for (const auto& entry : m_entries) {
        paths.push_back(Local(entry->path));
        auto thumbnail = std::make_shared<CBitmapImage>();
        // Only raw entries that have thumbnail pixels pass one to MeasureQuick; every other entry
        // gets an empty copy, which becomes nullptr.
        if (IsRaw(entry->path) && entry->thumbnail.HasPixels())
            thumbnail->CopyFrom(entry->thumbnail);
        rawThumbnails.push_back(std::move(thumbnail));
    }
    MeasuredPictures measured;
    // Captured by value, so the worker reads only these copies; the picture argument is not used.
    const auto measure = [paths, rawThumbnails](std::size_t i, CBitmapImage&) {
        return MeasureQuick(paths[i], rawThumbnails[i]->HasPixels() ? rawThumbnails[i].get() : nullptr);
    };
    if (!MeasureBrightnessBeside(QStringLiteral("Loading images"), paths.size(), measure, this, measured))
        return false;
    brightness = std::move(measured.brightness);
    return true;
}

bool CCreateHdrDlg::GuessThorough(std::vector<int>& brightness)
{
    // A thumbnail read beside the window would land in the wait's pumps: read on afterwards.
    m_thumbnailRead.Cancel();
    m_pReading = nullptr;
    std::vector<std::string> paths;
    for (const auto& entry : m_entries)
        paths.push_back(Local(entry->path));
    // Thorough measuring decodes each picture at the selected preview's size.
    const int width = m_selectedPreview.width(), height = m_selectedPreview.height();
    MeasuredPictures measured;
    const auto measure = [paths, width, height](std::size_t i, CBitmapImage& picture) {
        return MeasureThorough(paths[i], width, height, picture);
    };
    const bool done =
        MeasureBrightnessBeside(QStringLiteral("Loading RAW files"), paths.size(), measure, this, measured);
    // A measured picture replaces a thumbnail only when it has pixels and differs in size from the
    // current one; that entry then counts as read with a real picture. A finished measurement
    // guarantees one picture per entry.
    for (std::size_t i = 0; done && i < m_entries.size(); ++i) {
        ExposureEntry& entry = *m_entries[i];
        CBitmapImage& picture = *measured.pictures[i];
        if (picture.HasPixels() && (picture.GetWidth() != entry.thumbnail.GetWidth() ||
                                    picture.GetHeight() != entry.thumbnail.GetHeight())) {
            entry.thumbnail.TakePixels(picture);
            entry.noThumbnail = false;
            entry.thumbnailRead = true;
        }
    }
    // Restarts the thumbnail reading cancelled above, whether or not the measurement finished.
    ReadNextThumbnail();
    if (done)
        brightness = std::move(measured.brightness);
    return done;
}

// ---- The simulator ----

void CCreateHdrDlg::OnRecalcSimulator()
{
    // Cleared first; it is raised again below if thumbnails are still missing.
    m_bSimulatorWaiting = false;
    if (m_entries.empty()) {
        m_simulatorPreview.Clear();
        return;
    }
    if (!AllThumbnailsRead()) {
        // The merge runs once the last thumbnail has been read beside the window.
        m_bSimulatorWaiting = true;
        ReadNextThumbnail();
        return;
    }
    std::vector<ThumbnailExposure> items;
    for (const auto& entry : m_entries)
        items.push_back({&entry->thumbnail, entry->ev, Local(entry->path)});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CHdrImage merged;
    // A failed merge leaves the previous simulator picture, which is still repainted.
    if (MergeThumbnails(items, merged))
        RenderSimulatorPreview(merged, m_nSimulatorMethod, m_simulatorPreview.m_image);
    QApplication::restoreOverrideCursor();
    m_simulatorPreview.update();
}

void CCreateHdrDlg::OnSimulatorMethod()
{
    ExchangeControls();
    RefreshSimulatorIfAuto();
    CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kToneSim, m_nSimulatorMethod);
}

void CCreateHdrDlg::OnAutoUpdate()
{
    ExchangeControls();
    CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kAutoUpNew, m_bAutoUpdate ? 1 : 0);
}

// ---- OK ----

void CCreateHdrDlg::OnOK()
{
    ExchangeControls();
    // Reset here; only CheckSingleImage sets it, when the pseudo-HDR choice is taken.
    m_bSingleImage = false;
    if (m_entries.empty()) {
        AfxMessageBox("You didn't load any image.\nA High Dynamic Range image is created by combining multiple "
                      "images taken with different Exposures.");
        return;
    }
    if (!WaitForExposures())
        return;
    // With one entry, a 0 from CheckSingleImage keeps the dialog open.
    if (m_entries.size() == 1 && CheckSingleImage() == 0)
        return;
    const auto unset = std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->evSet; });
    // A single unset EV is let through; two or more stop OK. A yes runs Guess EV, and the user
    // must press OK again.
    if (unset > 1) {
        ShowHelpPage("differentev.htm");
        const int answer = AfxMessageBox("Not all Exposures were set!\nEach image need to have set the exposure "
                                         "(+/-EV).\nDo you want to Guess the EV for the images automatically?\nAfter "
                                         "that press the OK button on the main dialog again...",
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
        ShowHelpPage("create2.htm");
        if (answer == IDYES)
            OnGuessEv();
        return;
    }
    m_nCount = int(m_entries.size());
    m_paths.clear();
    m_factors.clear();
    m_evs.clear();
    for (const auto& entry : m_entries) {
        m_paths << entry->path;
        m_evs.push_back(float(entry->ev));
        // The factor is 2 to the float-rounded EV, matching m_evs: an EV of -2 gives 0.25.
        m_factors.push_back(float(std::pow(2.0, double(float(entry->ev)))));
    }
    CSkinDialog::OnOK();
}

int CCreateHdrDlg::CheckSingleImage()
{
    if (m_entries.empty())
        return 0;
    // The single picture's thumbnail is needed for both previews.
    if (!WaitForThumbnails())
        return 0;
    ExposureEntry& entry = *m_entries.front();
    const bool raw = IsRaw(entry.path);
    // Without thumbnail pixels, OK goes ahead as a normal HDR with no single-image dialog.
    if (entry.thumbnail.GetWidth() == 0 || entry.thumbnail.GetHeight() == 0)
        return 1;
    CSingleImageDlg dialog(this);
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CHdrImage merged;
        if (MergeThumbnails({{&entry.thumbnail, entry.ev, Local(entry.path)}}, merged))
            RenderFullHdrPreview(merged, dialog.m_fullPreview.m_image);
        RenderPseudoHdrPreview(entry.thumbnail, dialog.m_pseudoPreview.m_image);
        QApplication::restoreOverrideCursor();
    }
    // The default choice is full HDR for raw files and pseudo-HDR for others.
    dialog.m_nChoice = raw ? CSingleImageDlg::FULL_HDR : CSingleImageDlg::PSEUDO_HDR;
    if (RunSingleImageDialog(dialog) != IDOK) {
        m_bSingleImage = false;
        return 0;
    }
    // Only the pseudo-HDR choice marks the result as a single image; full HDR goes through the
    // normal path.
    m_bSingleImage = dialog.m_nChoice == CSingleImageDlg::PSEUDO_HDR;
    return 1;
}

int CCreateHdrDlg::RunSingleImageDialog(CSingleImageDlg& dialog) { return dialog.DoModal(); }

void CCreateHdrDlg::OnDestroy()
{
    // The timer and both readers are stopped before the base class tears the window down; the
    // entries, which the readers' callbacks point into, are released only afterwards.
    KillTimer(kEvTimer);
    m_thumbnailRead.Cancel();
    m_exposureRead.Cancel();
    m_pReading = nullptr;
    m_bSimulatorWaiting = false;
    CSkinDialog::OnDestroy();
    m_pSelected = nullptr;
    m_entries.clear();
}
