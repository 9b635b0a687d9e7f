#pragma once
// The base of every dialog: no system caption, its own dark frame with a 20-pixel caption band,
// a close box and a framed inner panel, an optional footer band for the buttons; at
// initialisation it swaps the template's buttons, bordered edits and track bars for the skinned
// classes and moves the controls below the caption band (or into the footer).

#include "platform/qt/Dialog.h"
#include "platform/qt/WinTypes.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <vector>

class CDC;
class CSkinSlider;

class CSkinDialog : public CDialog {
    Q_OBJECT

public:
    explicit CSkinDialog(int idTemplate, QWidget* parent = nullptr);
    // A template that is not in the program's table (built at run time).
    explicit CSkinDialog(const DialogTemplate* dialogTemplate, QWidget* parent = nullptr);
    ~CSkinDialog() override;

    using CDialog::Create;
    // Modeless creation from a template id.
    bool Create(int idTemplate, QWidget* parent);

    QWidget* FindSkinControl(int id) const;
    QWidget* GetSkinControl(int id) const;
    void SetSliderRange(int id, int min, int max, int pos);
    void SetSliderPos(int id, int pos);
    int GetSliderPos(int id) const;
    void SetSliderDragMode(int id, bool relativeDrag, bool noClamp, float speed);
    void EnableSlider(int id, bool enable);
    bool LinkSliderEdit(int sliderId, int editId, double scale, int offset);
    bool LinkSliderEditFloat(int sliderId, int editId, double divisor, int offset);
    void SetControlText(int id, const QString& text);
    bool EnableControl(int id, bool enable);
    void ShowControl(int id, int nCmdShow);
    void SetControlId(int id, int newId);
    void AddDependentWindow(int buttonId, QWidget* wnd);
    int ControlIdFromHwnd(const QWidget* hwnd) const;

    // Paints frame, panel, caption band and close box for the client rectangle.
    void PaintFrame(CDC& dc, const CRect& client);

    // Derived dialogs set these before the base initialisation runs.
    std::vector<int> m_excludeIds;
    bool m_bFooter = true;
    QFont m_fontCaption;
    CRect m_rcClose;
    bool m_bCloseHover = false;
    bool m_bChildStyle = false;
    bool m_bNoRelayout = false;
    bool m_bNoBorder = false;
    bool m_bModeless = false;
    QSize m_sizeLastClient{0, 0};
    std::vector<QPointer<QWidget>> m_controls;

    static constexpr int kCaptionHeight = 30;
    static constexpr int kFooterZone = 68;
    // The outer size of the captioned window the template was designed for.
    static constexpr int kFrameExtraWidth = 6;
    static constexpr int kFrameExtraHeight = 25;

protected:
    void PreSubclassWindow() override;
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnDestroy() override;
    // The caption close box: the dialog's own OnCancel, then DestroyWindow for a modeless one.
    virtual void OnCloseBox();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReplaceControls();
    QWidget* SkinnedReplacementFor(QWidget* control, int clientHeight);
    void Relayout();
    CSkinSlider* FindSlider(int id) const;
    void PaintCaption(CDC& dc, const CRect& client);
    void PaintCloseBox(CDC& dc);

    bool m_bDragging = false;
    QPoint m_dragOffset;
};
