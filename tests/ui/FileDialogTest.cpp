// What every file dialog of the program shares: the skin's colours reach the name completer's
// list, a window of its own.

#include "ui/FileDialog.h"
#include "platform/base/MessageBox.h"
#include "ui/PrevFileDlg.h"
#include "ui/SaveFileDialog.h"
#include "ui/StandardDialogPalette.h"

#include "QtTestApp.h"
#include "TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

TEST(FileDialogTest, TheNameCompletersListTakesTheSkinsColours)
{
    // A QApplication must exist before any widget is built, so this call comes first in each test.
    TestApplication();
    const QPalette skin = StandardDialogPalette();
    // Three dialog types are checked, each for a QCompleter child whose popup palette matches the
    // skin in four roles.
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

namespace {
// Creates an empty file, or empties an existing one, so the dialog has names to list.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// True while any top-level QMessageBox is visible.
bool AQtMessageBoxIsOpen()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(window) && window->isVisible())
            return true;
    return false;
}

// The names the file list shows in its folder, once the folder has been read.
QStringList ListedNames(QFileDialog& dialog, int expected)
{
    // Looks up Qt's own "listView" child. The folder is read asynchronously, so the list is
    // re-read up to 100 times with 20 ms waits until it holds the expected count. The sorted names
    // are returned even if that count is never reached, so a failed comparison shows what was
    // listed.
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    for (int wait = 0; wait < 100; ++wait) {
        names.clear();
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            names << list->model()->index(row, 0, root).data().toString();
        if (names.size() == expected)
            break;
        QTest::qWait(20);
    }
    names.sort();
    return names;
}
}  // namespace

// A pattern typed in the name box filters the list, as in the open and the save dialogs alike,
// and never brings Qt's own "File not found" box.
TEST(FileDialogTest, APatternTypedInTheNameBoxFiltersTheList)
{
    TestApplication();
    const TempDir folder;
    const QString dir = QString::fromStdString(folder.Path());
    // Of these four names, only desk_ev-2.jpg and desk_ev0.jpg match the pattern typed below.
    for (const char* name : {"desk_ev-2.jpg", "desk_ev0.jpg", "desk_ev0.png", "sea.jpg"})
        Touch(dir + u'/' + QLatin1String(name));
    const std::unique_ptr<QFileDialog> dialogs[] = {
        std::make_unique<CPrevFileDlg>(true, QString(), QString(), 0, QStringLiteral("All Files|*.*||")),
        std::make_unique<CSaveFileDialog>(nullptr, QStringLiteral("Save")),
    };
    for (const auto& dialog : dialogs) {
        dialog->setDirectory(dir);
        dialog->show();
        ASSERT_EQ(ListedNames(*dialog, 4).size(), 4);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("desk_ev*.jpg"));
        // The 200 ms timer closes any Qt box so the test cannot hang, and the 100 ms probe records
        // whether one appeared. The 250 ms wait after Return lets both timers fire.
        QTimer::singleShot(200, [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                    box->reject();
        });
        bool boxSeen = false;
        QTimer::singleShot(100, [&boxSeen] { boxSeen = AQtMessageBoxIsOpen(); });
        QTest::keyClick(name, Qt::Key_Return);
        QTest::qWait(250);
        EXPECT_FALSE(boxSeen);
        EXPECT_TRUE(dialog->isVisible());
        // A result of 0 means the dialog was not accepted by Return.
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_EQ(ListedNames(*dialog, 2), (QStringList{QStringLiteral("desk_ev-2.jpg"), QStringLiteral("desk_ev0.jpg")}));
        dialog->reject();
    }
}

// A folder path typed and entered opens the folder; the completer's list does not stay open.
TEST(FileDialogTest, TheCompleterClosesWhenATypedFolderIsEntered)
{
    TestApplication();
    const TempDir folder;
    const QString dir = QString::fromStdString(folder.Path());
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("photos")));
    for (const char* name : {"photos/desk_ev-2.jpg", "photos/desk_ev0.jpg"})
        Touch(dir + u'/' + QLatin1String(name));
    CSaveFileDialog dialog(nullptr, QStringLiteral("Save"));
    dialog.setDirectory(dir);
    dialog.show();
    // The dialog is made active and the name box is given focus, so the typed keys reach the box
    // and its completer can open.
    QApplication::setActiveWindow(&dialog);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setFocus();
    name->clear();
    // The typed path ends with a slash. The 200 ms wait lets the completer react before Return
    // enters the folder.
    QTest::keyClicks(name, dir + QStringLiteral("/photos/"));
    QTest::qWait(200);
    QTest::keyClick(name, Qt::Key_Return);
    QTest::qWait(400);
    EXPECT_EQ(dialog.directory().absolutePath(), dir + QStringLiteral("/photos"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(name->completer()->popup()->isVisible());
    EXPECT_TRUE(name->text().isEmpty());
    dialog.reject();
}

// A name that is no file, typed in an open dialog, is said in the program's own box, not Qt's;
// the dialog stays open on its folder.
TEST(FileDialogTest, AMissingFileTypedInAnOpenDialogIsSaidInTheProgramsBox)
{
    TestApplication();
    const TempDir folder;
    const QString dir = QString::fromStdString(folder.Path());
    Touch(dir + QStringLiteral("/desk.jpg"));
    // Three inputs are tried: a lone bracket, the existing file's name with its extension in upper
    // case, and an absent name. Each must give exactly one message through the program's handler.
    for (const char* typed : {"[", "desk.JPG", "gone.jpg"}) {
        CPrevFileDlg dialog(true, QString(), QString(), 0, QStringLiteral("All Files|*.*||"));
        dialog.setDirectory(dir);
        dialog.show();
        std::vector<std::string> said;
        // The handler records each text and answers IDOK. The previous handler is restored before
        // any ASSERT, so a failed assertion cannot leave this one installed.
        const MessageBoxHandler previous = SetMessageBoxHandler([&said](const std::string& text, unsigned) {
            said.push_back(text);
            return int(IDOK);
        });
        QTimer::singleShot(200, [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                    box->reject();
        });
        bool qtBoxSeen = false;
        QTimer::singleShot(100, [&qtBoxSeen] { qtBoxSeen = AQtMessageBoxIsOpen(); });
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QString::fromLatin1(typed));
        QTest::keyClick(name, Qt::Key_Return);
        QTest::qWait(250);
        SetMessageBoxHandler(previous);
        EXPECT_FALSE(qtBoxSeen) << typed;
        ASSERT_EQ(said.size(), 1u) << typed;
        // rfind with position 0 returns 0 only when the message starts with the prefix. The typed
        // name must also appear in the message.
        EXPECT_EQ(said[0].rfind("File not found!\n", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(typed), std::string::npos) << said[0];
        EXPECT_TRUE(dialog.isVisible()) << typed;
        dialog.reject();
    }
}
