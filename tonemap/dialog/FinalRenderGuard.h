#pragma once
// Keeps a dialog still while a final render runs (Process, Full, a batch run): the render pumps
// messages, and a click that changed the settings or started a preview then would change the
// picture it is about to save. While active, the user's clicks, keys and wheel turns on the
// dialog and on the windows it owns are dropped, and control notifications posted to the
// dialog are held and posted again once the render is over. Modal windows opened meanwhile (a
// message, the batch run's progress window with its Cancel) keep their input, and so do the
// dialog's own frame (caption, close box) and its Close button: closing waits for the save.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class CDialog;

class CFinalRenderGuard : public QObject {
public:
    explicit CFinalRenderGuard(CDialog& dialog);
    ~CFinalRenderGuard() override;

    // Nested calls count; the outermost End posts the held notifications again.
    void Begin();
    void End();
    bool IsActive() const { return m_depth > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsDroppedInput(const QWidget& widget, const QEvent& event) const;
    bool IsDialogWindow(const QWidget& widget) const;

    struct HeldNotification {
        QPointer<QWidget> sender;
        int code;
        int value;
    };

    CDialog& m_dialog;
    int m_depth = 0;
    std::vector<HeldNotification> m_held;
};
