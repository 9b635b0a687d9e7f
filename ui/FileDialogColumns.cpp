#include "ui/FileDialogColumns.h"

#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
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

// Centres the dialog whole over the window it was opened from each time it is shown, and again
// once the window manager has framed it (where that comes after the window is mapped, the first
// placement could only guess the frame).
class CentreWhenShown : public QObject {
public:
    explicit CentreWhenShown(QFileDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            m_framed = false;
            Centre();
            break;
        // The frame's size can become known without a move: any of these may be the first sign.
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (!m_framed && m_dialog->isVisible() && !WindowFrameMargins(m_dialog).isNull()) {
                m_framed = true;
                if (WindowFrameMargins(m_dialog) != m_placedWith)
                    Centre();
            }
            break;
        default: break;
        }
        return false;
    }

private:
    void Centre()
    {
        QTimer::singleShot(0, this, [this] { m_placedWith = CentreOverParentWindow(m_dialog); });
    }

    QFileDialog* m_dialog;
    bool m_framed = false;
    QMargins m_placedWith;
};

// At each folder: the dialog grows (within its screen, never shrinking) so that every column
// shows, and stays centred.
void WidenToFit(QFileDialog* dialog, QTreeView* view)
{
    const int overflow = view->header()->length() - view->viewport()->width();
    const QScreen* screen = dialog->screen();
    if (overflow <= 0 || !screen)
        return;
    QMargins frame = WindowFrameMargins(dialog);
    if (frame.isNull() && dialog->parentWidget())
        frame = WindowFrameMargins(dialog->parentWidget()->window());
    // Its frame too stays within the screen.
    const int room = screen->availableGeometry().width() - frame.left() - frame.right();
    const int width = std::min(dialog->width() + overflow + view->frameWidth() * 2, room);
    if (width <= dialog->width())
        return;
    dialog->resize(width, dialog->height());
    CentreOverParentWindow(dialog);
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
