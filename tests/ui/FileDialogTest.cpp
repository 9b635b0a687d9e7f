// What every file dialog of the program shares: the skin's colours reach the name completer's
// list, a window of its own.

#include "ui/FileDialog.h"
#include "ui/PrevFileDlg.h"
#include "ui/SaveFileDialog.h"
#include "ui/StandardDialogPalette.h"

#include "QtTestApp.h"

#include <QAbstractItemView>
#include <QCompleter>

#include <gtest/gtest.h>

#include <memory>

TEST(FileDialogTest, TheNameCompletersListTakesTheSkinsColours)
{
    TestApplication();
    const QPalette skin = StandardDialogPalette();
    const std::unique_ptr<QFileDialog> dialogs[] = {
        std::make_unique<CFileDialog>(nullptr, QStringLiteral("Load")),
        std::make_unique<CSaveFileDialog>(nullptr, QStringLiteral("Save")),
        std::make_unique<CPrevFileDlg>(true),
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        auto* completer = dialog->findChild<QCompleter*>();
        ASSERT_NE(completer, nullptr);
        const QPalette popup = completer->popup()->palette();
        for (auto role : {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText})
            EXPECT_EQ(popup.color(role), skin.color(role)) << role;
    }
}
