#include "create/dialog/WindowAlignHost.h"

#include "ui/TaskProgressDlg.h"
#include "ui/TaskProgressHost.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

CWindowAlignHost::CWindowAlignHost() = default;

CWindowAlignHost::~CWindowAlignHost() { CloseProgressWindow(); }

void CWindowAlignHost::OpenProgressWindow(const std::string& title)
{
    CloseProgressWindow();
    m_pProgress = std::make_unique<CTaskProgressDlg>(QString::fromStdString(title));
    m_pProgress->Create(nullptr);
    m_pProgressHost = std::make_unique<CTaskProgressHost>(*m_pProgress);
}

void CWindowAlignHost::CloseProgressWindow()
{
    m_pProgressHost.reset();
    if (m_pProgress)
        m_pProgress->DestroyWindow();
    m_pProgress.reset();
}

QStringList CWindowAlignHost::NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << parts[i];
    return filters;
}

std::string CWindowAlignHost::AskSaveFileName(const SaveFileRequest& request)
{
    QFileDialog dialog(m_pDialogOwner, QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(request.filter));
    const QString extension = QString::fromStdString(request.defaultExtension);
    dialog.setDefaultSuffix(extension.startsWith(QStringLiteral("*.")) ? extension.mid(2) : extension);
    const QFileInfo initial(QString::fromStdString(request.initialPath));
    dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

void CWindowAlignHost::SetStatus(const std::string& text)
{
    if (m_pProgressHost)
        m_pProgressHost->SetStatus(text);
}

void CWindowAlignHost::SetRange(int low, int high)
{
    if (m_pProgressHost)
        m_pProgressHost->SetRange(low, high);
}

void CWindowAlignHost::SetPos(int position)
{
    if (m_pProgressHost)
        m_pProgressHost->SetPos(position);
}

bool CWindowAlignHost::CheckCancel() { return m_pProgressHost && m_pProgressHost->CheckCancel(); }

void CWindowAlignHost::PumpMessages()
{
    if (m_pProgressHost)
        m_pProgressHost->PumpMessages();
}

void CWindowAlignHost::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CWindowAlignHost::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
