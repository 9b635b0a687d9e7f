#pragma once
// The image preview control: a CBitmapImage centred on black, a placeholder text without a
// picture, a progress strip at the bottom for long renders, a caption shown for one paint, an
// inset picture in the bottom-right corner (hidden while the right button is down), and two
// optional mouse modes: a navigator that pans the document's view, and click reports to the
// parent as WM_HSCROLL (press 4, drag 5, release 8, with the progress as value).

#include "image/BitmapImage.h"
#include "platform/qt/WinTypes.h"

#include <QString>
#include <QWidget>

class CDC;
class INavigatorDocument;

class CImagePreviewStatic : public QWidget {
    Q_OBJECT

public:
    explicit CImagePreviewStatic(QWidget* parent = nullptr);

    // Takes the placeholder's rectangle in parent's coordinates and the child id 123456, and shows.
    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // Schedules a repaint unless the next one was suppressed; always true.
    virtual bool Redraw(bool erase);
    // Posts WM_HSCROLL(code, m_nProgress) to the parent.
    virtual void Notify(int code);
    // Stores the percent (0 hides the strip) and repaints the strip at once; false without a window.
    bool SetProgress(int percent);
    void SetPlaceholderText(const QString& text) { m_strPlaceholder = text; }
    // Paints the caption now; the next paint no longer shows it.
    void ShowCaptionOnce(const QString& caption);
    void SuppressNextInvalidate() { m_bSuppressInvalidate = true; }
    // Handles every pending event (long renders keep the window alive with it); returns 0.
    int PumpMessages();
    virtual bool DestroyWindow();
    bool IsWindowCreated() const { return parentWidget() && !m_bDestroyed; }

    void Paint(CDC& dc, const CRect& client);

    CBitmapImage m_image;
    CBitmapImage m_inset;
    bool m_bSuppressInvalidate = false;
    CRect m_rcNavigator;
    bool m_bDragging = false;
    CPoint m_ptPress;
    INavigatorDocument* m_pDocument = nullptr;
    bool m_bNavigator = true;
    bool m_bClickNotify = false;
    int m_nProgress = 0;
    QString m_strPlaceholder;
    QString m_strCaption;
    bool m_bShowInset = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool NavigatorActive() const { return m_bNavigator && m_pDocument; }
    CPoint PictureOrigin() const;
    void CenterViewAt(const QPoint& position);
    void PaintProgress(CDC& dc, const CRect& client);
    void PaintInset(CDC& dc, const CRect& client);

    bool m_bDestroyed = false;
};
