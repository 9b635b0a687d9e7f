#include "ui/FileDialog.h"

#include "ui/FileDialogColumns.h"
#include "ui/ProgramFileTypes.h"
#include "ui/StandardDialogPalette.h"

CFileDialog::CFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    setOption(QFileDialog::DontUseNativeDialog);
    ApplyStandardDialogPalette(this);
    setIconProvider(&ProgramFileTypes());
    SizeFileDialogColumnsToContent(this);
}
