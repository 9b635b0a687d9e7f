#pragma once
// The program's one application object: settings, the document, main window and view, the
// recent-file list, the commands of the File and Help menus, message boxes and help pages.

#include "app/CommandTarget.h"
#include "app/RecentFileList.h"

#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class CTonalithDoc;

class CTonalithApp : public CCmdTarget {
public:
    CTonalithApp();
    ~CTonalithApp() override;
    CTonalithApp(const CTonalithApp&) = delete;
    CTonalithApp& operator=(const CTonalithApp&) = delete;

    static CTonalithApp* Instance();

    // arguments: the program's command line; a file named on it opens. False ends the program.
    bool InitInstance(const QStringList& arguments);
    int ExitInstance(int exitCode);

    int DoMessageBox(const QString& text, unsigned type, unsigned helpId);
    void ShowHelpPage(const QString& page);
    void OnFileOpenHdr();
    void OnTutorial();
    // Every place the tutorial PDF may be, in the order they are looked at.
    static QStringList TutorialPlaces();
    // The first of them that exists; the first when none does.
    static QString TutorialPath();
    void OnAbout();

    // Asks to save a modified document first; non-HDR files fail before anything changes.
    bool OpenDocumentFile(const QString& path);
    void AddToRecentFileList(const QString& path);
    QStringList GetRecentFiles() const { return m_recentFiles.Files(); }

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CTonalithDoc* GetDocument() const { return m_pDocument.get(); }

    bool OnCommand(int id) override;
    std::optional<bool> IsCommandEnabled(int id) const override;

    int m_nSaveType = 0;
    QString m_strSavePath;

protected:
    // The path chosen in the Open dialog, empty when cancelled. Tests replace the dialog.
    virtual QString RunOpenDialog(const QString& folder);
    // Opens a file in the desktop's application for it; false when none took it. Tests replace it.
    virtual bool OpenDocumentWithDesktop(const QString& path);
    // Message boxes go to the skinned message box; tests keep their recorder.
    virtual void InstallMessageBoxHandler();

private:
    void OnOpenRecentFile(int index);

    CRecentFileList m_recentFiles{4};
    std::unique_ptr<CTonalithDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
