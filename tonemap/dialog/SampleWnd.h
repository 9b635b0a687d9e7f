#pragma once
// A sample window (template 196): a thumbnail of the preview and a snapshot of the Tone
// Mapping dialog's settings. A click on the thumbnail restores them into the dialog; Enter,
// Esc or the close box close it. A child of the dialog, so it ends with it; it deletes itself.

#include "image/BitmapImage.h"
#include "tonemap/dialog/PictureWnd.h"

#include <QByteArray>
#include <QPoint>

class CToneMapDlg;

class CSampleWnd : public CPictureWnd {
    Q_OBJECT

public:
    CSampleWnd();

    // Creates the window over parent and shows it; false when that fails.
    bool Create(QWidget* parent);
    // Moves the window with the mouse while the button that took the sample is held.
    void BeginDrag();

    CToneMapDlg* m_pOwner = nullptr;
    QByteArray m_snapshot;

protected:
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void OnDestroy() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void EndDrag();

    bool m_bFollowMouse = false;
    QPoint m_dragOffset;
};
