#pragma once
// The CAP, NUM and SCRL panes of the status bar. Each shows its text while its lock is on and
// is blank while it is off; when the window system cannot tell, all three are greyed.

#include "platform/qt/LockKeyState.h"

#include <QObject>

#include <functional>
#include <optional>

class QLabel;
class QStatusBar;
class QTimer;

class CLockKeyPanes : public QObject {
    Q_OBJECT

public:
    using Query = std::function<std::optional<LockKeys>()>;

    // query: where the state comes from (the window system unless a test gives its own).
    explicit CLockKeyPanes(QStatusBar* bar, Query query = QueryLockKeys);

    // Reads the locks now; also runs on a short timer and after the user's key releases.
    void Refresh();
    QLabel* Pane(int index) const { return m_panes[index]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Query m_query;
    QLabel* m_panes[3] = {};
    QTimer* m_timer;
    bool m_bRefreshPosted = false;
};
