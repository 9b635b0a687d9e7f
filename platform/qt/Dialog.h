#pragma once
// The dialog of the original design over QDialog: built from a template table (controls
// placed absolutely, ids as ints, template order as tab order), DoModal returning the id given
// to EndDialog (Escape and the close box give IDCANCEL), button clicks arriving as OnCommand,
// posted WM_HSCROLL notifications arriving as OnHScroll, and Win32-style timers with ids.

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/TimerSet.h"

#include <QDialog>
#include <QPointer>

#include <set>
#include <vector>

class CDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDialog(const DialogTemplate* dialogTemplate, QWidget* parent = nullptr);
    ~CDialog() override;

    // Creates the window and its controls, runs OnInitDialog, runs the modal loop and destroys
    // the window again; returns the id passed to EndDialog, -1 when there is no template or the
    // window already exists.
    virtual int DoModal();
    // Modeless creation: the window is shown and stays until DestroyWindow; false when there is
    // no template or the window already exists.
    bool Create(QWidget* parent);
    // Ends the window (OnDestroy first); its controls go, the C++ object stays.
    virtual bool DestroyWindow();
    bool IsWindowCreated() const { return m_created; }
    // Ends the modal loop with result, or hides a modeless dialog.
    void EndDialog(int result);
    int ModalResult() const { return m_modalResult; }

    const DialogTemplate* Template() const { return m_template; }
    QWidget* GetDlgItem(int id) const;
    // The controls in template order (replacements included).
    std::vector<QWidget*> DialogItems() const;
    // Next (or previous) control of the group that holds control, wrapping inside the group;
    // a group runs from a control with WS_GROUP to the next one with it.
    QWidget* GetNextDlgGroupItem(QWidget* control, bool previous) const;

    // Win32 timers: repeat every ms until killed; SetTimer on a running id restarts it.
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;

    // The top-level window that owns dialogs opened for parent (the active window without one).
    static QWidget* GetSafeOwner(QWidget* parent);
    // Centres the window over owner's window (the parent's without one), kept inside the screen's
    // work area; nothing without either.
    void CenterWindow(QWidget* owner = nullptr);

    // Puts a widget the dialog does not own (a member object) in the place of the template's
    // control with that id; false without such a control.
    bool SubclassDlgItem(int id, QWidget* member);

signals:
    // Mirrors every posted WM_HSCROLL: code, 16-bit value, sender (null once it is gone).
    void HScrolled(int code, int value, QWidget* sender);

protected:
    // Runs after the window got its template size and flags, before the controls exist.
    virtual void PreSubclassWindow() {}
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK();
    virtual void OnCancel();
    // A button click or command; IDOK and IDCANCEL go to OnOK and OnCancel. True when handled.
    virtual bool OnCommand(int id);
    virtual void OnHScroll(int code, unsigned pos, QWidget* sender);
    virtual void OnTimer(int id);
    virtual void OnDestroy() {}

    // Puts replacement in old's place (geometry, id, style, text, state, template order) and
    // deletes old. The dialog deletes replacement when its window is destroyed.
    void ReplaceDlgItem(QWidget* old, QWidget* replacement);
    void ApplyTabOrder();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A modal window opened over this one (a save dialog, a message) is up.
    bool HasModalChild() const;
    // A letter typed without Alt clicks the shown, enabled button it underlines, as Alt with
    // the letter does, unless the control with the focus takes typing. True when one was.
    bool ClickButtonForLetter(const QKeyEvent* event);
    void reject() override;
    void accept() override;

private:
    bool CreateWindowFromTemplate();
    QWidget* CreateControl(const DialogControlRow& row);
    void ConnectCommand(QWidget* control);
    QWidget* DefaultButton() const;

    const DialogTemplate* m_template;
    std::vector<QPointer<QWidget>> m_items;
    std::set<QWidget*> m_members;
    CTimerSet m_timers;
    bool m_created = false;
    bool m_inModalLoop = false;
    int m_modalResult = 0;
    // Ended and not shown again since.
    bool m_bEnded = false;
};
