// Every save dialog that adds an extension adds it before it asks whether to replace a file, in
// the program's own message box: a name typed without its extension is asked about under the
// name that will be written.

#include "AppTestSupport.h"
#include "app/TonalithDoc.h"
#include "create/dialog/HdrOptionsDlg.h"
#include "create/dialog/WindowAlignHost.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
class SaveDialogsTone : public CToneMapDlg {
public:
    using CToneMapDlg::AskOutputPath;
    using CToneMapDlg::AskSettingsPath;
};

class SaveDialogsDoc : public CTonalithDoc {
public:
    QString AskName() { return RunSaveDialog({QString(), QStringLiteral("picture.hdr"), false}); }
};

class SaveDialogsTest : public AppTestBase {
protected:
    // Opens the dialog with open(), picks the filter `filterSteps` entries down the list as a
    // user would, types name in folder and presses Save. Returns the replace question asked
    // (answered No) or "", and what the dialog returned.
    QString QuestionFor(const std::function<QString()>& open, int filterSteps, const QString& name,
                        QString* chosen = nullptr)
    {
        RecordMessages();
        m_answer = IDNO;
        m_messages.clear();
        bool seen = false;
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            dialog->setDirectory(QString::fromStdString(m_dir.Path()));
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; i < filterSteps; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });
        const QString result = open();
        EXPECT_TRUE(seen);
        if (chosen)
            *chosen = result;
        return m_messages.empty() ? QString() : QString::fromStdString(m_messages.front());
    }
};
}  // namespace

TEST_F(SaveDialogsTest, TheReplaceQuestionNamesTheFileWithItsExtension)
{
    SaveDialogsTone tone;
    SaveDialogsDoc doc;
    CWindowAlignHost align;
    const SaveFileRequest export8{"Save image", "JPG (*.jpg)|*.jpg|PNG (*.png)|*.png||", "*.jpg",
                                  m_dir.File("a.jpg"), "a_Aligned.jpg"};
    CHdrOptionsDlg options;
    const struct {
        const char* dialog;
        std::function<QString()> open;
        int filterSteps;
        const char* written;
    } cases[] = {
        {"Process", [&] { return tone.AskOutputPath(); }, 0, "out.jpg"},
        {"Process, PNG", [&] { return tone.AskOutputPath(); }, 1, "out.png"},
        {"Process, 16-bit TIFF", [&] { return tone.AskOutputPath(); }, 6, "out.tiff"},
        {"S", [&] { return tone.AskSettingsPath(true); }, 0, "out.krs"},
        {"Save HDR image", [&] { return doc.AskName(); }, 0, "out.hdr"},
        {"Save HDR image, krv", [&] { return doc.AskName(); }, 1, "out.krv"},
        {"Align export", [&] { return QString::fromStdString(align.AskSaveFileName(export8)); }, 0, "out.jpg"},
        {"Align export, PNG", [&] { return QString::fromStdString(align.AskSaveFileName(export8)); }, 1, "out.png"},
        {"HDR Options' Save",
         [&] {
             options.OnSaveProfile();
             return QString();
         },
         0, "out.wpr"},
    };
    // "out." ends in a dot: the extension takes its place, and the question names that file.
    for (const auto& c : cases) {
        for (const QString typed : {QStringLiteral("out"), QStringLiteral("out.")}) {
            SCOPED_TRACE(std::string(c.dialog) + " " + typed.toStdString());
            const std::string existing = m_dir.File(c.written);
            WriteFileText(existing, "keep");
            EXPECT_EQ(QuestionFor(c.open, c.filterSteps, typed).toStdString(),
                      std::string(c.written) + " already exists.\nDo you want to replace it?");
            EXPECT_EQ(ReadFileBytes(existing).size(), 4u);
            std::remove(existing.c_str());
        }
    }
}

// Save pressed on the pattern itself writes no file named "*.krs": the dialog stays.
TEST_F(SaveDialogsTest, SettingsSaveStartsWithTheKrsPatternWhichIsNoName)
{
    SaveDialogsTone tone;
    QString shown;
    bool reopened = false;
    QTimer::singleShot(0, [&]() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(m_dir.Path()));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        shown = name->text();
        QTimer::singleShot(0, [&]() {
            auto* again = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            reopened = again != nullptr;
            if (again)
                again->reject();
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_TRUE(tone.AskSettingsPath(true).isEmpty());
    EXPECT_EQ(shown, QStringLiteral("*.krs"));
    EXPECT_TRUE(reopened);
}
