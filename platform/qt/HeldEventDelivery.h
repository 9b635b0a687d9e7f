#pragma once
// How an event held through long work reaches the program once the work is over: as the same
// input would arrive now. Mouse input goes through its window, keys go into a popup menu or a
// modal window that is up, other input the user could not send past a modal window is dropped,
// and nothing reaches a window closed since the event was held.

#include <QEvent>

class QObject;
class QWidget;
struct HeldEvent;

bool IsKey(QEvent::Type type);
// The program's own notifications and commands, which no modal window blocks.
bool IsProgramEvent(QEvent::Type type);
// The window an object belongs to, through its parents; null for an object outside windows.
QWidget* WindowOf(const QObject* object);
// The modal window that input to receiver cannot pass now; null when none.
QWidget* BlockingModal(const QObject& receiver);

void DeliverHeldEvent(const HeldEvent& held);
