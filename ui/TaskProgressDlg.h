#pragma once
// The progress window of long operations: status line, percent text, shaded bar and Cancel.
// While it is shown its owner is disabled and the operation is long work (CLongWork), so nothing
// can close the main window or replace the document under it: what the user does to the other
// windows waits for its end. Every position update and cancel check pumps pending events, which
// keeps the program responsive.

#include "platform/qt/LongWork.h"
#include "ui/ShadedProgressCtrl.h"
#include "ui/SkinDialog.h"

#include <QPointer>
#include <QString>

#include <functional>

#include <optional>

class CTaskProgressDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CTaskProgressDlg(const QString& title, QWidget* parent = nullptr);
    ~CTaskProgressDlg() override;

    // Disables the owner (when it was enabled) and shows the window; false when that failed,
    // with the owner enabled again.
    bool Create(QWidget* parent);
    void SetStatus(const QString& text);
    void SetRange(int lower, int upper);
    void SetStep(int step);
    // Pumps pending events, moves the bar, updates the percent text; returns the previous position.
    int SetPos(int pos);
    // Moves the bar and the percent text without pumping: the next pump paints them. For work
    // that reports its progress from between its bands, where the pulse pumps.
    int MoveBar(int pos);
    // Pumps pending events; true once after Cancel was asked for.
    bool CheckCancel();
    // Waits, the window painting, until `done` holds (true) or Cancel is pressed (false), the bar
    // following `position`; for results that arrive as queued calls from beside the window.
    bool WaitUntil(const std::function<bool()>& done, const std::function<int()>& position);
    void PumpMessages();
    bool DestroyWindow() override;

    bool m_bCancel = false;
    CShadedProgressCtrl m_progress;
    QString m_strTitle;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    bool m_bOwnerDisabled = false;

protected:
    bool OnInitDialog() override;
    // Cancel, Escape and the caption close box only ask the operation to stop.
    void OnCancel() override;

private:
    void UpdatePercent(int pos);

    QPointer<QWidget> m_pOwner;
    // The window is up for long work; its Cancel is the one input that goes through.
    std::optional<CLongWork> m_work;
};
