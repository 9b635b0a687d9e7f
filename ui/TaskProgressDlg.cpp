/*
 * Runs the progress window of a long operation. Create disables the owner and opens long work;
 * OnInitDialog passes the stored range, step and title to the bar; SetPos and CheckCancel pump
 * events before they act; DestroyWindow undoes what Create did. Range and step are kept in members
 * as well as in the bar, so values set before the window exists still reach the bar in
 * OnInitDialog. Cancel only raises a flag, which CheckCancel reads and then clears.
 */
#include "ui/TaskProgressDlg.h"

#include "platform/qt/WindowText.h"
#include "res/Resource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

CTaskProgressDlg::CTaskProgressDlg(const QString& title, QWidget* parent)
    : CSkinDialog(IDD_PROGRESS, parent), m_strTitle(title)
{
    m_progress.hide();
}

CTaskProgressDlg::~CTaskProgressDlg() { DestroyWindow(); }

bool CTaskProgressDlg::Create(QWidget* parent)
{
    // A second Create on a window that is already up fails and leaves the owner untouched.
    if (IsWindowCreated())
        return false;
    m_pOwner = GetSafeOwner(parent);
    // m_bOwnerDisabled records that this call did the disabling, so only an owner disabled here is
    // enabled again later.
    if (m_pOwner && m_pOwner->isEnabled()) {
        m_pOwner->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    // Modeless, as its owner is disabled and the long work holds the other windows: a modal
    // window would make Qt drop the window manager's close of the main window.
    setWindowModality(Qt::NonModal);
    if (!CSkinDialog::Create(IDD_PROGRESS, m_pOwner)) {
        if (m_bOwnerDisabled && m_pOwner)
            m_pOwner->setEnabled(true);
        m_bOwnerDisabled = false;
        return false;
    }
    // A window stays usable under its disabled owner.
    setEnabled(true);
    // Long work begins only after the window exists; DestroyWindow ends it by resetting m_work.
    m_work.emplace(this);
    return true;
}

bool CTaskProgressDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_PROGRESS_BAR, &m_progress);
    m_progress.SetRange(m_nLower, m_nUpper);
    m_progress.SetStep(m_nStep);
    m_progress.SetPos(m_nLower);
    SetWindowText(this, m_strTitle);
    return true;
}

void CTaskProgressDlg::SetStatus(const QString& text) { SetWindowText(GetDlgItem(IDC_PROGRESS_STATUS), text); }

void CTaskProgressDlg::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_progress.SetRange(lower, upper);
}

void CTaskProgressDlg::SetStep(int step)
{
    m_nStep = step;
    m_progress.SetStep(step);
}

int CTaskProgressDlg::SetPos(int pos)
{
    PumpMessages();
    return MoveBar(pos);
}

int CTaskProgressDlg::MoveBar(int pos)
{
    const int previous = m_progress.SetPos(pos);
    UpdatePercent(pos);
    return previous;
}

void CTaskProgressDlg::UpdatePercent(int pos)
{
    int value = pos;
    // Example: with range 0..200 and position 50, the percent is 50 * 100 / 200 = 25. A position
    // below the lower bound gives 0. When both bounds are equal, the raw position is shown.
    if (m_nLower != m_nUpper)
        value = std::max(0, pos - m_nLower) * 100 / (m_nUpper - m_nLower);
    // Only exactly 100 is shown as 100; any other value is taken modulo 100, so a computed 130
    // shows as 30%.
    const QString text = QString::asprintf("%d%c", value == 100 ? value : value % 100, '%');
    QWidget* percent = GetDlgItem(IDC_PROGRESS_PERCENT);
    // The label is rewritten only when its text changes, so repeated calls with the same percent
    // leave it alone.
    if (percent && GetWindowText(percent) != text)
        SetWindowText(percent, text);
}

bool CTaskProgressDlg::CheckCancel()
{
    PumpMessages();
    const bool cancel = m_bCancel;
    // The flag is cleared as it is read, so one press of Cancel reports true once.
    m_bCancel = false;
    return cancel;
}

bool CTaskProgressDlg::WaitUntil(const std::function<bool()>& done, const std::function<int()>& position)
{
    // Each wait for events is bounded, so that a Cancel is seen however quiet the queue.
    QTimer wake;
    // The timer's timeouts are events, so processEvents returns at least every 100 ms even when
    // nothing else arrives.
    wake.start(100);
    MoveBar(position());
    while (!done()) {
        if (CheckCancel())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        MoveBar(position());
    }
    return true;
}

void CTaskProgressDlg::PumpMessages() { CLongWork::PumpMessages(); }

// The destructor calls this too. A second call finds m_bOwnerDisabled false and does not touch the
// owner again.
bool CTaskProgressDlg::DestroyWindow()
{
    if (m_bOwnerDisabled && m_pOwner) {
        m_pOwner->setEnabled(true);
        m_pOwner->activateWindow();
    }
    m_bOwnerDisabled = false;
    m_work.reset();
    return CSkinDialog::DestroyWindow();
}

void CTaskProgressDlg::OnCancel() { m_bCancel = true; }
