#include "ui/FileDialogColumns.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {
void SizeColumns(QTreeView* view)
{
    QHeaderView* header = view->header();
    for (int column = 0; column < header->count(); ++column)
        view->resizeColumnToContents(column);
}

// After the dialog grew: the names keep their full width, up to the width of the list.
void FitNameColumn(QTreeView* view)
{
    QHeaderView* header = view->header();
    const int viewport = view->viewport()->width();
    if (viewport > 0 && header->sectionSize(0) > viewport)
        header->resizeSection(0, viewport);
}

// Keeps the dialog centred over the window it was opened from after it changed its size, so
// that window's own buttons do not show along its edge as a second row; within the screen.
void CentreOverParent(QFileDialog* dialog)
{
    const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QScreen* screen = dialog->screen();
    if (!parent || !parent->isVisible() || !screen)
        return;
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(parent->frameGeometry().center());
    const QRect room = screen->availableGeometry();
    frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
    frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
    dialog->move(frame.topLeft());
}

// Centres the dialog once it is on screen, where the window manager may have put it anywhere.
class CentreWhenShown : public QObject {
public:
    explicit CentreWhenShown(QFileDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, m_dialog, [dialog = m_dialog] { CentreOverParent(dialog); });
        return false;
    }

private:
    QFileDialog* m_dialog;
};

// At each folder: the dialog grows (within its screen, never shrinking) so that every column
// shows, and stays centred.
void WidenToFit(QFileDialog* dialog, QTreeView* view)
{
    const int overflow = view->header()->length() - view->viewport()->width();
    const QScreen* screen = dialog->screen();
    if (overflow <= 0 || !screen)
        return;
    const int width = std::min(dialog->width() + overflow + view->frameWidth() * 2, screen->availableGeometry().width());
    if (width <= dialog->width())
        return;
    dialog->resize(width, dialog->height());
    CentreOverParent(dialog);
}
}  // namespace

void SizeFileDialogColumnsToContent(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    QPointer<QTreeView> guarded(view);
    QPointer<QFileDialog> owner(dialog);
    // The list fills in the background: size once the folder is read, after the view took it.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [guarded, owner] {
        QTimer::singleShot(0, guarded, [guarded, owner] {
            if (!guarded || !owner)
                return;
            SizeColumns(guarded);
            if (owner->isVisible())
                WidenToFit(owner, guarded);
            FitNameColumn(guarded);
        });
    });
    dialog->installEventFilter(new CentreWhenShown(dialog));
    SizeColumns(view);
}
