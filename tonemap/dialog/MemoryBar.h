#pragma once
// The memory bar below the Tone Mapping preview: a row of square slots, each a section
// "Memory %d" of an INI store. A left click asks the dialog to recall a stored slot, a right
// click marks the slot created and asks the dialog to store into it, Ctrl + right click
// empties it. The notifications are posted, so they run after the click.

#include "platform/archive/IniStore.h"

#include <QString>
#include <QWidget>

class CMemoryBar : public QWidget {
    Q_OBJECT

public:
    // The notification positions the parent receives with code kNotifyCode.
    static constexpr int kNotifyCode = 8;
    static constexpr int kRecall = 0;
    static constexpr int kStore = 1;

    explicit CMemoryBar(QWidget* parent = nullptr) : QWidget(parent) {}

    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // Sets the file and adds what it holds to the store. A missing file gives empty slots; one
    // that is there but cannot be read is refused: empty slots, and the file is never written
    // over. Returns why it was refused, or "".
    std::string SetIniPath(const QString& path);
    const QString& IniPath() const { return m_iniPath; }
    // Writes the store back (a refused file is left as it is); false when the file could not be replaced.
    bool WriteIniFile() const;

    CIniStore& Store() { return m_store; }
    const std::string& CurrentSection() const { return m_currentSection; }
    int SlotCount() const { return m_nSlotCount; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum ClickState { Idle, RecallDown, StoreDown, DeleteDown };
    static std::string SectionName(int slot);
    int SlotAt(int x) const;

    QString m_iniPath;
    CIniStore m_store;
    bool m_bRefused = false;
    std::string m_currentSection = "empty";
    int m_nSlotWidth = 10;
    int m_nClickState = Idle;
    int m_nSlotCount = 1;
};
