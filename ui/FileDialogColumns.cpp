#include "ui/FileDialogColumns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {
// A very long file name must not push the other columns out of sight.
constexpr double kNameShareLimit = 0.6;
const char kWidened[] = "halvoraColumnsWidened";

void SizeColumns(QTreeView* view)
{
    QHeaderView* header = view->header();
    for (int column = 0; column < header->count(); ++column)
        view->resizeColumnToContents(column);
}

// After the dialog grew: the names keep their full width unless the other columns would
// then leave the view; even so the names get their share.
void FitNameColumn(QTreeView* view)
{
    QHeaderView* header = view->header();
    const int viewport = view->viewport()->width();
    const int room = std::max(viewport - (header->length() - header->sectionSize(0)),
                              int(viewport * kNameShareLimit));
    if (room > 0 && header->sectionSize(0) > room)
        header->resizeSection(0, room);
}

// Once, at the first folder: the dialog grows (within its screen) so that every column shows.
void WidenToFit(QFileDialog* dialog, QTreeView* view)
{
    if (dialog->property(kWidened).toBool())
        return;
    dialog->setProperty(kWidened, true);
    const int overflow = view->header()->length() - view->viewport()->width();
    const QScreen* screen = dialog->screen();
    if (overflow <= 0 || !screen)
        return;
    const int width = std::min(dialog->width() + overflow + view->frameWidth() * 2, screen->availableGeometry().width());
    dialog->resize(width, dialog->height());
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
    SizeColumns(view);
}
