#pragma once
// The open-file dialog of the program: Qt's own file dialog (never the desktop's native one,
// which cannot take extra controls) with the panel of template 101 beside it, a "&Preview"
// check box and a thumbnail of the selected file. Whether previews are on is shared by every
// instance for the program's run.

#include "platform/qt/Dialog.h"
#include "ui/FileDialog.h"
#include "ui/ThumbnailStatic.h"

#include <QString>

class CPrevFileDlg : public CFileDialog {
    Q_OBJECT

public:
    // filter in the form "Description|*.a;*.b|...||"; an empty one shows every file. The list
    // of types shows each description as it is, filtering by its patterns.
    CPrevFileDlg(bool openFileDialog, const QString& defaultExtension = {}, const QString& fileName = {},
                 unsigned flags = 0, const QString& filter = {}, QWidget* parent = nullptr);
    ~CPrevFileDlg() override;

    // IDOK or IDCANCEL.
    int DoModal();
    QString GetPathName() const;

    // The dialog's notifications: a new selection, a new folder, the check box.
    void OnFileNameChange(const QString& path);
    void OnFolderChange();
    void OnPreviewCommand();

    // Closing drops the thumbnail still being read: nobody will see it.
    void done(int result) override;

    static bool IsPreviewOn() { return s_bPreview; }
    static void SetPreviewOn(bool on) { s_bPreview = on; }

    CThumbnailStatic m_preview;
    CDialog m_panel;

private:
    void AttachPanel();
    void ShowCurrentSelection();

    QString m_strCurrent;

    static bool s_bPreview;
};
