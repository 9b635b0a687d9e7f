#include "ui/PrevFileDlg.h"

#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGridLayout>

bool CPrevFileDlg::s_bPreview = true;

namespace {
// "Pictures|*.jpg;*.png|All Files|*.*||" -> {"Pictures (*.jpg *.png)", "All Files (*)"}.
QStringList NameFilters(const QString& filter)
{
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}
}  // namespace

CPrevFileDlg::CPrevFileDlg(bool openFileDialog, const QString& defaultExtension, const QString& fileName, unsigned,
                           const QString& filter, QWidget* parent)
    : CFileDialog(parent, QString()), m_panel(FindDialogTemplate(IDD_OPEN_PREVIEW))
{
    setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(openFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultExtension.isEmpty())
        setDefaultSuffix(defaultExtension);
    // The patterns Qt filters by follow each description; only the description is shown.
    setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = NameFilters(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!fileName.isEmpty())
        selectFile(fileName);
    AttachPanel();
    connect(this, &QFileDialog::currentChanged, this, &CPrevFileDlg::OnFileNameChange);
    connect(this, &QFileDialog::directoryEntered, this, &CPrevFileDlg::OnFolderChange);
}

CPrevFileDlg::~CPrevFileDlg()
{
    // The thumbnail is a member: take it out of the panel before the panel's window goes.
    m_preview.setParent(nullptr);
}

void CPrevFileDlg::AttachPanel()
{
    if (!m_panel.Create(this))
        return;
    m_panel.setFixedSize(m_panel.size());
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(&m_panel, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    m_panel.SubclassDlgItem(IDC_PREVIEW_PICTURE, &m_preview);
    if (auto* check = qobject_cast<QAbstractButton*>(m_panel.GetDlgItem(IDC_PREVIEW_CHECK))) {
        check->setChecked(s_bPreview);
        connect(check, &QAbstractButton::clicked, this, &CPrevFileDlg::OnPreviewCommand);
    }
}

void CPrevFileDlg::done(int result)
{
    m_strCurrent.clear();
    m_preview.Clear();
    CFileDialog::done(result);
}

int CPrevFileDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

QString CPrevFileDlg::GetPathName() const { return selectedFiles().value(0); }

void CPrevFileDlg::OnFileNameChange(const QString& path)
{
    if (!s_bPreview) {
        m_preview.Clear();
        return;
    }
    // A name that is typed but not there keeps the last picture.
    if (!QFileInfo(path).isFile())
        return;
    // The thumbnail is read beside the window and the newest selection wins: quick arrow keys
    // never wait for the files they passed over.
    m_strCurrent = path;
    ShowCurrentSelection();
}

void CPrevFileDlg::OnFolderChange()
{
    m_strCurrent.clear();
    m_preview.Clear();
}

void CPrevFileDlg::OnPreviewCommand()
{
    auto* check = qobject_cast<QAbstractButton*>(m_panel.GetDlgItem(IDC_PREVIEW_CHECK));
    s_bPreview = check && check->isChecked();
    if (s_bPreview)
        ShowCurrentSelection();
    else
        m_preview.Clear();
}

void CPrevFileDlg::ShowCurrentSelection()
{
    if (!m_strCurrent.isEmpty() && QFileInfo(m_strCurrent).isFile())
        m_preview.ShowFile(m_strCurrent);
}
