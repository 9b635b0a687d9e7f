/*
 * Forwards each IProgressHost call to the referenced progress dialog, converting std::string
 * status text to QString. The wait cursor uses the application's override-cursor stack, so each
 * BeginWaitCursor needs a matching EndWaitCursor.
 */
#include "ui/TaskProgressHost.h"

#include "ui/TaskProgressDlg.h"

#include <QApplication>

void CTaskProgressHost::SetStatus(const std::string& text) { m_dialog.SetStatus(QString::fromStdString(text)); }

void CTaskProgressHost::SetRange(int low, int high) { m_dialog.SetRange(low, high); }

void CTaskProgressHost::SetPos(int position) { m_dialog.SetPos(position); }

bool CTaskProgressHost::CheckCancel() { return m_dialog.CheckCancel(); }

void CTaskProgressHost::PumpMessages() { m_dialog.PumpMessages(); }

void CTaskProgressHost::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CTaskProgressHost::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
