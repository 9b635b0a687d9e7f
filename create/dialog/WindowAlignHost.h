#pragma once
// The alignment engine's windows on screen: its progress windows are CTaskProgressDlg's
// without a parent, and its save dialog is the system's file dialog with the overwrite prompt.

#include "create/core/AlignHost.h"
#include "create/dialog/ParentlessProgress.h"

#include <QPointer>
#include <QString>

class QWidget;

class CWindowAlignHost : public IAlignHost {
public:
    void OpenProgressWindow(const std::string& title) override;
    void CloseProgressWindow() override;
    std::string AskSaveFileName(const SaveFileRequest& request) override;

    void SetStatus(const std::string& text) override;
    void SetRange(int low, int high) override;
    void SetPos(int position) override;
    bool CheckCancel() override;
    void PumpMessages() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // "Name (*.ext)|*.ext|...|" as the file dialog's filters "Name (*.ext)".
    static QStringList NameFilters(const std::string& filter);

    // The window that owns the save dialog.
    QPointer<QWidget> m_pDialogOwner;

private:
    CParentlessProgress m_progress;
};
