/*
 * Runs a sample window on top of CPictureWnd. Create shows it over its parent, and BeginDrag lets
 * the held mouse button move it. A finished click on its picture hands the stored snapshot back to
 * the owning dialog through RestoreSample.
 */
#include "tonemap/dialog/SampleWnd.h"

#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

CSampleWnd::CSampleWnd() : CPictureWnd(IDD_SAMPLE) {}

bool CSampleWnd::Create(QWidget* parent)
{
    if (!CSkinDialog::Create(IDD_SAMPLE, parent))
        return false;
    show();
    return true;
}

void CSampleWnd::BeginDrag()
{
    // A drag starts only while the left button is still down.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // The window system is asked to do the move; the manual follow below runs only when it cannot.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // No system move on this platform: follow the mouse until the button is up.
    m_bFollowMouse = true;
    // This keeps the cursor at the same spot on the window, so the window does not jump under the
    // pointer.
    m_dragOffset = QCursor::pos() - frameGeometry().topLeft();
    grabMouse();
}

void CSampleWnd::EndDrag()
{
    if (!m_bFollowMouse)
        return;
    m_bFollowMouse = false;
    releaseMouse();
}

void CSampleWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bFollowMouse) {
        // A move with the left button already up ends the drag instead of moving the window.
        if (event->buttons() & Qt::LeftButton)
            move(event->globalPosition().toPoint() - m_dragOffset);
        else
            EndDrag();
        return;
    }
    CSkinDialog::mouseMoveEvent(event);
}

void CSampleWnd::mouseReleaseEvent(QMouseEvent* event)
{
    EndDrag();
    CSkinDialog::mouseReleaseEvent(event);
}

void CSampleWnd::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    if (code == SB_THUMBPOSITION && sender == &m_preview && m_pOwner) {
        // Let the click finish painting before the dialog renders.
        QCoreApplication::processEvents();
        m_pOwner->RestoreSample(m_snapshot);
    }
    CSkinDialog::OnHScroll(code, pos, sender);
}

void CSampleWnd::OnDestroy()
{
    // Releases any mouse grab still held before the window goes.
    EndDrag();
    CPictureWnd::OnDestroy();
}
