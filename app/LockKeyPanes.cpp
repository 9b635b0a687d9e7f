#include "app/LockKeyPanes.h"

#include "platform/qt/PostedCommand.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {
const char* const kPaneTexts[] = {"CAP", "NUM", "SCRL"};
// A lock toggled with the window in the background shows up this soon.
constexpr int kPollMs = 500;
}  // namespace

CLockKeyPanes::CLockKeyPanes(QStatusBar* bar, Query query)
    : QObject(bar), m_query(std::move(query)), m_timer(new QTimer(this))
{
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(QString::fromLatin1(kPaneTexts[i]), bar);
        pane->setObjectName(QStringLiteral("LockPane%1").arg(i));
        pane->setAlignment(Qt::AlignCenter);
        // Fixed width, so the bar does not jump when a lock goes on or off.
        pane->setMinimumWidth(pane->sizeHint().width() + 8);
        bar->addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    connect(m_timer, &QTimer::timeout, this, &CLockKeyPanes::Refresh);
    m_timer->start(kPollMs);
    qApp->installEventFilter(this);
    Refresh();
}

void CLockKeyPanes::Refresh()
{
    m_bRefreshPosted = false;
    const std::optional<LockKeys> keys = m_query ? m_query() : std::nullopt;
    const bool on[3] = {keys && keys->caps, keys && keys->num, keys && keys->scroll};
    for (int i = 0; i < 3; ++i) {
        m_panes[i]->setEnabled(keys.has_value());
        m_panes[i]->setText(!keys || on[i] ? QString::fromLatin1(kPaneTexts[i]) : QString());
    }
}

bool CLockKeyPanes::eventFilter(QObject* watched, QEvent* event)
{
    // The user's own release, once however many come before the refresh runs: each read asks
    // the window system, and keys held through long work arrive again when it ends.
    if (event->type() == QEvent::KeyRelease && event->spontaneous() && !m_bRefreshPosted) {
        m_bRefreshPosted = true;
        PostCommand(this, [this] { Refresh(); });
    }
    return QObject::eventFilter(watched, event);
}
