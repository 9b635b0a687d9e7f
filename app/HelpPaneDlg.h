#pragma once
// The Quick Help pane: a child dialog whose whole client area is an HTML view of the program's
// help pages. Links open the web or mail, the tutorial, the Create New HDRI workflow or another
// page; the view never follows a link by itself.

#include "app/HelpLinkRouting.h"
#include "ui/SkinDialog.h"

#include <QString>

class CHelpDocument;
class CTonalithDoc;
class QTextBrowser;
class QUrl;

class CHelpPaneDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CHelpPaneDlg(QWidget* parent = nullptr);
    ~CHelpPaneDlg() override;

    // Where the pages are; the program's data folder's "help" unless set before loading.
    void SetHelpFolder(const QString& folder);
    const QString& GetHelpFolder() const { return m_strHelpFolder; }

    void SetDocument(CTonalithDoc* document) { m_pDocument = document; }
    CTonalithDoc* GetDocument() const { return m_pDocument; }

    // page: a name relative to the help folder, with an optional "#anchor".
    void LoadHelpPage(const QString& page);
    void OnHelpLink(const QString& link);

    // The template's size, so that a docked pane starts as tall as the dialog was designed.
    QSize sizeHint() const override;

    QTextBrowser* GetHtmlView() const { return m_pHtml; }
    // Canonical path of the page shown; empty while "Missing Help file" is shown.
    const QString& GetPagePath() const { return m_strPagePath; }

    static const char kMissingText[];

protected:
    bool OnInitDialog() override;
    // A pane is never ended: Enter and Escape inside it leave it as it is.
    void OnOK() override {}
    void OnCancel() override {}
    void resizeEvent(QResizeEvent* event) override;

    // Seams for the outside world; tests replace them.
    virtual void OpenExternalLink(const QString& url);
    virtual void OpenTutorial();

private:
    void ShowRoute(const HelpLinkRoute& route);
    void ShowPageFile(const QString& path, const QString& fragment);
    void ShowMissing();

    QTextBrowser* m_pHtml = nullptr;
    CHelpDocument* m_pHtmlDocument = nullptr;
    CTonalithDoc* m_pDocument = nullptr;
    QString m_strHelpFolder;
    QString m_strPagePath;
};
