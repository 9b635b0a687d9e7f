#pragma once
// The recent-file list of the File menu: newest first, no duplicates, kept in the profile's
// "Recent File List" as "File1".."FileN".

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    explicit CRecentFileList(int size) : m_nSize(size) {}

    void Add(const QString& path);
    void Remove(int index);
    const QStringList& Files() const { return m_files; }
    int Size() const { return m_nSize; }

    void ReadList();
    void WriteList() const;

private:
    int m_nSize;
    QStringList m_files;
};
