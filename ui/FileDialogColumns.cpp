#include "ui/FileDialogColumns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {
// A very long file name must not push the other columns out of sight.
constexpr double kNameShareLimit = 0.6;

void SizeColumns(QTreeView* view)
{
    QHeaderView* header = view->header();
    for (int column = 0; column < header->count(); ++column)
        view->resizeColumnToContents(column);
    const int nameLimit = int(view->viewport()->width() * kNameShareLimit);
    if (nameLimit > 0 && header->sectionSize(0) > nameLimit)
        header->resizeSection(0, nameLimit);
}
}  // namespace

void SizeFileDialogColumnsToContent(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    QPointer<QTreeView> guarded(view);
    // The list fills in the background: size once the folder is read, after the view took it.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [guarded] {
        QTimer::singleShot(0, guarded, [guarded] {
            if (guarded)
                SizeColumns(guarded);
        });
    });
    SizeColumns(view);
}
