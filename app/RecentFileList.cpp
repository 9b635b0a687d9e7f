/*
 * Keeps at most m_nSize paths in memory and mirrors them to numbered profile entries. Add
 * normalises a path and moves it to the front, while ReadList and WriteList load and store the
 * whole list.
 */
#include "app/RecentFileList.h"

#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"

#include <QDir>

namespace {
QByteArray EntryName(int index)
{
    // Index 0 is formatted as 1, so the entries are numbered from one.
    return QString::asprintf(ProfileKeys::kRecentFileFormat, index + 1).toUtf8();
}
}  // namespace

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Made absolute and cleaned, so spellings of one file with ./ or .. collapse to a single entry
    // before the exact-string removeAll.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    m_files.removeAll(absolute);
    m_files.prepend(absolute);
    // With a size of 4, a fifth distinct path pushes the oldest one off the end.
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

void CRecentFileList::ReadList()
{
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString file = CProfile::GetProfileString(ProfileKeys::kRecentFileList, EntryName(i).constData());
        // Empty or repeated profile entries are skipped, so the list can come back shorter than
        // m_nSize.
        if (!file.isEmpty() && !m_files.contains(file))
            m_files.append(file);
    }
}

void CRecentFileList::WriteList() const
{
    // Slots past the end of the list are written empty, so an entry removed earlier does not come
    // back on the next ReadList.
    for (int i = 0; i < m_nSize; ++i)
        CProfile::WriteProfileString(ProfileKeys::kRecentFileList, EntryName(i).constData(),
                                     i < m_files.size() ? m_files[i] : QString());
}
