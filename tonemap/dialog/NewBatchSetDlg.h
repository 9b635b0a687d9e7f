#pragma once
// "New Batch Set" (template 206): the name of a new batch set and the folder it goes to, with
// the sets that folder holds already. OK only with a usable name, and over an existing set of
// that name only after the user agreed to replace it.

#include "ui/SkinDialog.h"
#include "ui/SkinListBox.h"

#include <QString>

class CNewBatchSetDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CNewBatchSetDlg(QWidget* parent = nullptr);

    QString m_strListFolder;  // whose sets list 1061 shows; the caller sets it
    QString m_strName;        // edit 1001
    QString m_strFolder;      // edit 1002, ending in a separator
    CSkinListBox m_listSets;

    void FillSetList();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override;
    void OnBrowseFolder();
    // The chosen folder's file, empty when cancelled. Tests replace it.
    virtual QString AskFolderFile();

private:
    void ReadControls();
    void WriteControls();
};
