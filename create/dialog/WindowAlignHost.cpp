/*
 * Passes the alignment engine's progress calls to the window m_progress holds. With no window
 * open, the status, range, position and pump calls do nothing and CheckCancel reports false.
 * AskSaveFileName builds a save dialog owned by m_pDialogOwner from the request and returns an
 * empty string when it is cancelled.
 */
#include "create/dialog/WindowAlignHost.h"

#include "platform/base/ProgressHost.h"
#include "ui/SaveFileDialog.h"

#include <QApplication>
#include <QFileInfo>

void CWindowAlignHost::OpenProgressWindow(const std::string& title) { m_progress.Open(title); }

void CWindowAlignHost::CloseProgressWindow() { m_progress.Close(); }

QStringList CWindowAlignHost::NameFilters(const std::string& filter)
{
    // "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|" splits into five parts, the last one empty. The
    // pairs at 0 and 2 give "Bitmap (*.bmp)" and "JPEG (*.jpg)". The check i + 1 < size drops a
    // trailing part that has no pair.
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << parts[i];
    return filters;
}

std::string CWindowAlignHost::AskSaveFileName(const SaveFileRequest& request)
{
    CSaveFileDialog dialog(m_pDialogOwner, QString::fromStdString(request.title));
    dialog.setNameFilters(NameFilters(request.filter));
    const QFileInfo initial(QString::fromStdString(request.initialPath));
    // Only the folder of initialPath is used; the proposed name comes from request.fileName.
    dialog.setDirectory(initial.absolutePath());
    dialog.SetSourcePictures(request.sources);
    dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted)
        return std::string();
    // The chosen path is returned in the local 8-bit file-name encoding.
    return QFile::encodeName(dialog.FinalPath()).toStdString();
}

void CWindowAlignHost::SetStatus(const std::string& text)
{
    if (IProgressHost* host = m_progress.Host())
        host->SetStatus(text);
}

void CWindowAlignHost::SetRange(int low, int high)
{
    if (IProgressHost* host = m_progress.Host())
        host->SetRange(low, high);
}

void CWindowAlignHost::SetPos(int position)
{
    if (IProgressHost* host = m_progress.Host())
        host->SetPos(position);
}

bool CWindowAlignHost::CheckCancel()
{
    IProgressHost* host = m_progress.Host();
    return host && host->CheckCancel();
}

void CWindowAlignHost::PumpMessages()
{
    if (IProgressHost* host = m_progress.Host())
        host->PumpMessages();
}

// Qt stacks override cursors, so each BeginWaitCursor needs one EndWaitCursor.
void CWindowAlignHost::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CWindowAlignHost::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
