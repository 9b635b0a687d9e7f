#pragma once
// The alignment engine's windows on screen: its progress windows are CTaskProgressDlg's
// without a parent, and its save dialog is the system's file dialog with the overwrite prompt.

#include "create/core/AlignHost.h"

#include <QPointer>
#include <QString>

#include <memory>

class CTaskProgressDlg;
class CTaskProgressHost;
class QWidget;

class CWindowAlignHost : public IAlignHost {
public:
    CWindowAlignHost();
    ~CWindowAlignHost() override;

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
    std::unique_ptr<CTaskProgressDlg> m_pProgress;
    std::unique_ptr<CTaskProgressHost> m_pProgressHost;
};
