/*
 * The application object registers itself as the single instance, loads its settings and the
 * recent-file list, and builds the document before the main frame that is given its pointer.
 * ExitInstance writes the settings back. File, recent-file, tutorial and About commands arrive
 * through OnCommand. IsCommandEnabled answers for the same IDs and returns nullopt for any other,
 * leaving it to another target. Every file open goes through OpenDocumentFile, which checks the
 * name, asks about saving, loads the file, and only then sets the path.
 */
#include "app/TonalithApp.h"

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/OpenFailure.h"
#include "app/TonalithDoc.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/AppFolders.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/ThemeStyle.h"
#include "res/Resource.h"
#include "ui/PrevFileDlg.h"
#include "ui/SkinMessageBoxHandler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace ProfileKeys;

namespace {
// Set by the constructor. The destructor clears it only while it still points at that object, so
// destroying an earlier instance never unregisters a later one.
CTonalithApp* g_app = nullptr;

const char kOpenPattern[] = "*.hdr;*.hdri;*.krv";
const char kOpenFilter[] = "Radiance HDR File|*.HDR|KORVA Compressed File|*.krv||";
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
}  // namespace

CTonalithApp::CTonalithApp()
{
    g_app = this;
}

CTonalithApp::~CTonalithApp()
{
    // The window goes before the document it shows.
    m_pMainFrame.reset();
    m_pDocument.reset();
    if (g_app == this)
        g_app = nullptr;
}

CTonalithApp* CTonalithApp::Instance()
{
    return g_app;
}

void CTonalithApp::InstallMessageBoxHandler()
{
    InstallSkinMessageBoxHandler();
}

bool CTonalithApp::InitInstance(const QStringList& arguments)
{
    // Installed before any step below can show a message box.
    InstallMessageBoxHandler();
    QApplication::setStyle(new CThemeStyle);
    m_recentFiles.ReadList();
    m_nSaveType = CProfile::GetProfileInt(kSettings, kSaveType, 0);
    m_strSavePath = CProfile::GetProfileString(kSettings, kSavePath);

    // The document must exist first because the frame is constructed with its pointer. If OnCreate
    // fails, the program ends.
    m_pDocument = std::make_unique<CTonalithDoc>();
    m_pMainFrame = std::make_unique<CMainFrame>(m_pDocument.get(), this);
    if (!m_pMainFrame->OnCreate())
        return false;
    // The document is reset to Untitled before a command-line file is tried, so a failed open
    // still leaves an empty named document. Argument 0 is the program itself, and only argument 1
    // is looked at.
    m_pDocument->OnNewDocument();
    // A file that cannot be opened leaves the program running with an empty document.
    if (arguments.size() > 1 && !arguments.at(1).isEmpty())
        OpenDocumentFile(arguments.at(1));
    // Called once after any open, so the frame shows the final state.
    m_pMainFrame->OnDocumentChanged();
    return true;
}

int CTonalithApp::ExitInstance(int exitCode)
{
    // Writes back the settings that InitInstance read. The recent list is also written on every
    // add and removal.
    CProfile::WriteProfileInt(kSettings, kSaveType, m_nSaveType);
    CProfile::WriteProfileString(kSettings, kSavePath, m_strSavePath);
    m_recentFiles.WriteList();
    return exitCode;
}

int CTonalithApp::DoMessageBox(const QString& text, unsigned type, unsigned /*helpId*/)
{
    // helpId is ignored. The text is handed on as UTF-8 through toStdString.
    return AfxMessageBox(text.toStdString(), type);
}

void CTonalithApp::ShowHelpPage(const QString& page)
{
    if (m_pMainFrame)
        m_pMainFrame->ShowHelpPage(page);
}

bool CTonalithApp::OpenDocumentFile(const QString& path)
{
    // Without a document, before InitInstance or after teardown, there is nothing to open into.
    if (!m_pDocument)
        return false;
    // Refused before the save question, so a wrong file changes nothing.
    if (!CTonalithDoc::IsHdrFileName(path)) {
        AfxMessageBox(OpenFailureMessage(UnopenedFileFailure(path), path).toStdString());
        return false;
    }
    // Cancel in the save question stops the open. A failed load returns before the path or the
    // modified flag change.
    if (!m_pDocument->SaveModified())
        return false;
    if (!m_pDocument->OnOpenDocument(path))
        return false;
    // The freshly loaded file counts as unmodified and becomes the document's path.
    m_pDocument->SetModifiedFlag(false);
    m_pDocument->SetPathName(path);
    return true;
}

void CTonalithApp::AddToRecentFileList(const QString& path)
{
    m_recentFiles.Add(path);
    m_recentFiles.WriteList();
    if (m_pMainFrame)
        m_pMainFrame->RebuildRecentFileMenu();
}

void CTonalithApp::OnOpenRecentFile(int index)
{
    // A copy, so the path taken from it is unaffected when Remove changes the list below.
    const QStringList files = m_recentFiles.Files();
    if (index < 0 || index >= files.size())
        return;
    const QString path = files.at(index);
    // Only a missing file is dropped from the list; an existing file that fails to load keeps its
    // entry.
    if (!QFileInfo::exists(path)) {
        AfxMessageBox(OpenFailureMessage(OpenFailure::Unreadable, path).toStdString());
        // The entry is removed, saved and dropped from the menu at once, so the dead path is not
        // offered again.
        m_recentFiles.Remove(index);
        m_recentFiles.WriteList();
        if (m_pMainFrame)
            m_pMainFrame->RebuildRecentFileMenu();
        return;
    }
    OpenDocumentFile(path);
}

QString CTonalithApp::RunOpenDialog(const QString& folder)
{
    CPrevFileDlg dialog(true, QString::fromLatin1(kOpenPattern), QString::fromLatin1(kOpenPattern), OFN_FILEMUSTEXIST,
                        QString::fromLatin1(kOpenFilter), m_pMainFrame.get());
    dialog.setWindowTitle(QStringLiteral("Load HDR file"));
    // An empty folder leaves the dialog at its own default.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.DoModal() != IDOK)
        return {};
    return dialog.GetPathName();
}

void CTonalithApp::OnFileOpenHdr()
{
    // The dialog starts in the folder last used for opening, read from the profile.
    const QString path = RunOpenDialog(CProfile::GetProfileString(kDocument, kPath));
    if (path.isEmpty())
        return;
    OpenDocumentFile(path);
    // The folder is kept even when the file then failed to load.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    CProfile::WriteProfileString(kDocument, kPath, slash >= 0 ? path.left(slash) : path);
}

QStringList CTonalithApp::TutorialPlaces()
{
    // The installed data folder comes first, so an installed tutorial is found before the build
    // tree's.
    QStringList places{ProgramDataFolder() + QStringLiteral("/Halvora.pdf")};
#ifdef HALVORA_BUILT_TUTORIAL
    // Run from the build tree, the data folder is the sources' and the tutorial is built apart.
    places << QStringLiteral(HALVORA_BUILT_TUTORIAL);
#endif
    return places;
}

QString CTonalithApp::TutorialPath()
{
    const QStringList places = TutorialPlaces();
    for (const QString& place : places)
        if (QFileInfo::exists(place))
            return place;
    // With none found, the first place is still returned. OnTutorial tests it again and then lists
    // every place it looked.
    return places.constFirst();
}

bool CTonalithApp::OpenDocumentWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CTonalithApp::OnTutorial()
{
    const QString pdf = TutorialPath();
    // A missing tutorial is said, not passed over: the menu item must do something visible.
    if (!QFileInfo::exists(pdf)) {
        QStringList looked;
        for (const QString& place : TutorialPlaces())
            looked << QDir::toNativeSeparators(place);
        AfxMessageBox("No tutorial!\nThe tutorial is not installed. The program looked for it here:\n" +
                          looked.join(u'\n').toStdString(),
                      MB_OK);
        return;
    }
    // Without an opener the reader still needs to know where the book is.
    if (!OpenDocumentWithDesktop(pdf))
        AfxMessageBox("No application!\nThere is no application installed to open PDF files. Open the tutorial with "
                      "any PDF viewer; it is here:\n" +
                          QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath()).toStdString(),
                      MB_OK);
}

void CTonalithApp::OnAbout()
{
    CAboutDlg about(m_pMainFrame.get());
    about.DoModal();
}

bool CTonalithApp::OnCommand(int id)
{
    // Recent-file IDs form a block of Size() consecutive IDs starting at ID_FILE_MRU_FILE1. With a
    // size of 4, ID_FILE_MRU_FILE1 + 2 opens the third entry.
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + m_recentFiles.Size()) {
        OnOpenRecentFile(id - ID_FILE_MRU_FILE1);
        return true;
    }
    switch (id) {
    case ID_FILE_NEW:
        // New is skipped when the save question is cancelled, but the command still counts as
        // handled.
        if (m_pDocument && m_pDocument->SaveModified())
            m_pDocument->OnNewDocument();
        return true;
    case ID_FILE_OPEN: OnFileOpenHdr(); return true;
    case ID_APP_ABOUT: OnAbout(); return true;
    case ID_TUTORIAL: OnTutorial(); return true;
    default: return false;
    }
}

std::optional<bool> CTonalithApp::IsCommandEnabled(int id) const
{
    // A slot beyond the current entries is disabled: with two files, slots 3 and 4 are greyed.
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + m_recentFiles.Size())
        return id - ID_FILE_MRU_FILE1 < m_recentFiles.Files().size();
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_APP_ABOUT:
    case ID_TUTORIAL:
        return true;
    default:
        // Unknown IDs get no answer, which leaves them to another command target.
        return std::nullopt;
    }
}
