/*
 * Draws a row of square memory slots and turns clicks on them into notifications to the parent.
 * Each slot is a "Memory n" section of an INI store. A slot is drawn as filled when that section
 * exists, and the click state tints the clicked slot until the mouse is released. SetIniPath loads
 * the store and decides whether the file may later be written back.
 */
#include "tonemap/dialog/MemoryBar.h"

#include "platform/qt/HScrollEvent.h"
#include "ui/PlaceholderControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <sys/stat.h>

namespace {
const QColor kBackground(80, 85, 100);
const QColor kStored(85, 152, 233);
const QColor kRecalling(124, 191, 225);
const QColor kStoring(59, 106, 163);
constexpr int kInset = 2;

// "1".."9", "0" for the tenth slot, then the characters after it as before.
QString SlotLabel(int slot)
{
    if (slot < 9)
        return QString::number(slot + 1);
    if (slot == 9)
        return QStringLiteral("0");
    return QString(QChar(slot + 56));
}
}  // namespace

bool CMemoryBar::CreateOver(QWidget* parent, QWidget* placeholder)
{
    if (!CreateOverPlaceholder(this, parent, placeholder))
        return false;
    // Slots are as wide as the bar is high: a bar of 200 by 20 has 10 slots.
    m_nSlotWidth = std::max(1, height());
    m_nSlotCount = width() / m_nSlotWidth;
    show();
    return true;
}

std::string CMemoryBar::SetIniPath(const QString& path)
{
    m_iniPath = path;
    std::string reason;
    const std::string file = path.toStdString();
    struct stat st {};
    // The file is refused only when reading fails while the file exists. A missing file fails the
    // read, but lstat fails as well, so it is not refused.
    m_bRefused = !m_store.ReadFile(file, &reason) && ::lstat(file.c_str(), &st) == 0;
    return m_bRefused ? reason : std::string();
}

bool CMemoryBar::WriteIniFile() const
{
    // With no path or a refused file, nothing is written and the call counts as success.
    return m_iniPath.isEmpty() || m_bRefused || m_store.WriteFile(m_iniPath.toStdString());
}

std::string CMemoryBar::SectionName(int slot)
{
    return "Memory " + std::to_string(slot);
}

int CMemoryBar::SlotAt(int x) const
{
    // Negative x counts as slot 0; with 20-pixel slots, x = 45 is slot 2.
    return std::max(0, x) / m_nSlotWidth;
}

void CMemoryBar::mousePressEvent(QMouseEvent* event)
{
    const int slot = SlotAt(int(event->position().x()));
    // The section is recorded for every press, so paintEvent and CurrentSection reflect the last
    // slot clicked even when the click does nothing.
    m_currentSection = SectionName(slot);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton) {
        // A recall needs a plain left click on a slot whose section already exists.
        if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && m_store.FindSection(m_currentSection) >= 0) {
            m_nClickState = RecallDown;
            repaint();
            PostHScroll(this, kNotifyCode, kRecall);
        }
    } else if (event->button() == Qt::RightButton) {
        if (modifiers & Qt::ControlModifier) {
            m_nClickState = DeleteDown;
            m_store.DeleteSection(m_currentSection);
        } else {
            m_nClickState = StoreDown;
            // The section is created before the notification runs, so the slot already draws as
            // stored.
            m_store.SetValue(m_currentSection, "Created", "1", true);
            PostHScroll(this, kNotifyCode, kStore);
        }
        update();
    }
    QWidget::mousePressEvent(event);
}

void CMemoryBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_nClickState = Idle;
    update();
    QWidget::mouseReleaseEvent(event);
}

void CMemoryBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // A slot is drawn for each slot index, and the border is always drawn; a filled slot also gets
    // its label.
    for (int i = 0; i < m_nSlotCount; ++i) {
        // The box spans (i * w, top) to ((i + 1) * w + 1, bottom), shrunk by two on every side.
        const QRect box = QRect(QPoint(i * m_nSlotWidth, 0), QPoint((i + 1) * m_nSlotWidth, height() - 1))
                              .adjusted(kInset, kInset, -kInset, -kInset);
        const std::string name = SectionName(i);
        const bool current = name == m_currentSection;
        if (m_store.FindSection(name) >= 0) {
            painter.fillRect(box, m_nClickState == RecallDown && current ? kRecalling : kStored);
            painter.drawText(box, Qt::AlignCenter, SlotLabel(i));
        }
        // The store and delete tint is painted over the stored colour.
        if ((m_nClickState == StoreDown || m_nClickState == DeleteDown) && current)
            painter.fillRect(box, kStoring);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}
