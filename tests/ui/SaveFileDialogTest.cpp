// Every save dialog asks about replacing the file it will really write, whatever name is typed.

#include "tonemap/dialogcore/SaveFormats.h"
#include "ui/SaveFileDialog.h"

#include "platform/base/MessageBox.h"

#include "QtTestApp.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Swaps in a message-box handler for its own lifetime that records every question's text and type
// and answers with next, IDNO unless changed. Because previous is declared last, texts, types and
// next are already built when the handler is installed; the destructor puts the old handler back,
// so each instance must live across the Save call it observes.
struct Answers {
    Answers()
        : previous(SetMessageBoxHandler([this](const std::string& text, unsigned type) {
              texts.push_back(text);
              types.push_back(type);
              return next;
          }))
    {
    }
    ~Answers() { SetMessageBoxHandler(previous); }
    std::vector<std::string> texts;
    std::vector<unsigned> types;
    int next = IDNO;
    MessageBoxHandler previous;
};

// Creates an empty file at path; the ASSERT_TRUE only returns from Touch, so the calling test goes
// on even if the file could not be made.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Types name under filter and presses Save, answering the replace question with answer.
bool Save(CSaveFileDialog& dialog, const QString& folder, const QString& filter, const QString& name)
{
    dialog.setDirectory(folder);
    dialog.selectNameFilter(filter);
    dialog.selectFile(name);
    // Clears the result first because the same dialog is reused, and a refused accept would
    // otherwise still report the earlier Accepted.
    dialog.setResult(0);
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
}

}  // namespace

// Each filter is paired with each typed name; for every pair the file that will really be written
// exists beforehand, the first question is answered No and the second Yes.
TEST(SaveFileDialogTest, TheReplaceQuestionNamesTheFileThatIsWritten)
{
    TestApplication();
    QStringList filters;
    for (const SaveFormat& format : kSaveFormats)
        filters << QString::fromLatin1(format.filterText);
    filters << QStringLiteral("Radiance HDR file (*.hdr)") << QStringLiteral("KORVA Compresed file (*.krv)")
            << QStringLiteral("Method and Color Settings (*.krs)");
    // getsFilterExtension marks names that end up with the filter's extension: "out" and "out."
    // both become "out.<ext>", while "a.b" or ".jpg" is written exactly as typed.
    const struct {
        const char* typed;
        bool getsFilterExtension;
    } names[] = {{"out", true},       {"out.", true},      {"out.jpg", false}, {".jpg", false},
                 {"out.JPG", false},  {"out.jpeg", false}, {"a.b", false}};

    for (const QString& filter : filters) {
        CSaveFileDialog dialog(nullptr, QStringLiteral("Save"));
        dialog.setNameFilters(filters);
        for (const auto& name : names) {
            // A fresh folder per name, so files touched for earlier names never trigger a
            // question.
            const TempDir folder;
            const QString dir = QString::fromStdString(folder.Path());
            QString written = QString::fromLatin1(name.typed);
            if (name.getsFilterExtension)
                written = QStringLiteral("out.") + NameFilterExtension(filter);
            Touch(dir + u'/' + written);
            const std::string context = (filter + u' ' + QLatin1String(name.typed)).toStdString();

            Answers answers;
            // Answering No must refuse the save and ask exactly once, naming the file that would
            // be written rather than the typed text.
            EXPECT_FALSE(Save(dialog, dir, filter, QString::fromLatin1(name.typed))) << context;
            ASSERT_EQ(1u, answers.texts.size()) << context;
            EXPECT_EQ((written + QStringLiteral(" already exists.\nDo you want to replace it?")).toStdString(),
                      answers.texts[0])
                << context;

            answers.next = IDYES;
            EXPECT_TRUE(Save(dialog, dir, filter, QString::fromLatin1(name.typed))) << context;
            // After Yes, FinalPath is the same file the question named.
            EXPECT_EQ(QDir(dir).filePath(written), dialog.FinalPath()) << context;
        }
    }
}

// Only "out" exists, and the dialog writes out.jpg, so no question may come and the save goes
// through.
TEST(SaveFileDialogTest, AFileUnderTheTypedNameAloneIsNotAsked)
{
    TestApplication();
    const TempDir folder;
    const QString dir = QString::fromStdString(folder.Path());
    Touch(dir + QStringLiteral("/out"));
    CSaveFileDialog dialog(nullptr, QStringLiteral("Save"));
    dialog.setNameFilters({QStringLiteral("JPG File (*.jpg)")});
    Answers answers;
    EXPECT_TRUE(Save(dialog, dir, QStringLiteral("JPG File (*.jpg)"), QStringLiteral("out")));
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_EQ(dir + QStringLiteral("/out.jpg"), dialog.FinalPath());
}

// A folder named out.jpg blocks the save: a message is shown, the dialog stays open and FinalPath
// stays empty.
TEST(SaveFileDialogTest, AFolderUnderTheFinalNameIsRefused)
{
    TestApplication();
    const TempDir folder;
    const QString dir = QString::fromStdString(folder.Path());
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("out.jpg")));
    CSaveFileDialog dialog(nullptr, QStringLiteral("Save"));
    dialog.setNameFilters({QStringLiteral("JPG File (*.jpg)")});
    Answers answers;
    EXPECT_FALSE(Save(dialog, dir, QStringLiteral("JPG File (*.jpg)"), QStringLiteral("out.")));
    ASSERT_EQ(1u, answers.texts.size());
    // find returning 0 means the message starts with this text.
    EXPECT_EQ(0u, answers.texts[0].find("out.jpg is a folder."));
    EXPECT_TRUE(dialog.FinalPath().isEmpty());
}

// Replacing a photograph the picture was made from is asked in its own words; every replace
// question answers No to Enter.
TEST(SaveFileDialogTest, ReplacingASourcePhotographIsAskedApartAndNoIsTheDefault)
{
    // Only desk.jpg is marked as a source picture; other.jpg is an ordinary existing file, so the
    // two cases get different questions.
    TestApplication();
    const TempDir folder;
    const QString dir = QString::fromStdString(folder.Path());
    Touch(dir + QStringLiteral("/desk.jpg"));
    Touch(dir + QStringLiteral("/other.jpg"));
    const QString jpg = QStringLiteral("JPG File (*.jpg)");
    CSaveFileDialog dialog(nullptr, QStringLiteral("Save"));
    dialog.setNameFilters({jpg});
    dialog.SetSourcePictures({folder.File("desk.jpg")});
    const struct {
        const char* typed;
        const char* question;
    } cases[] = {
        {"desk", "Source photograph!\ndesk.jpg is one of the photographs this picture was made from.\n"},
        {"other", "other.jpg already exists.\nDo you want to replace it?"},
    };
    for (const auto& c : cases) {
        Answers answers;
        EXPECT_FALSE(Save(dialog, dir, jpg, QString::fromLatin1(c.typed))) << c.typed;
        ASSERT_EQ(1u, answers.texts.size()) << c.typed;
        EXPECT_EQ(0u, answers.texts[0].find(c.question)) << answers.texts[0];
        // Both questions use Yes/No with a warning icon and the second button, No, as default.
        EXPECT_EQ(unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2), answers.types[0]) << c.typed;
    }
}

// A proposed name with dots of its own ("desk.ev-2", from "desk.ev-2.jpg") is written under the
// selected type, not under a made-up extension nothing can save.
TEST(SaveFileDialogTest, AProposedNameWithDotsIsWrittenUnderTheSelectedType)
{
    TestApplication();
    const TempDir folder;
    const QString dir = QString::fromStdString(folder.Path());
    const QString jpg = QStringLiteral("JPG File (*.jpg)"), tif = QStringLiteral("TIFF File (*.tif)");
    const struct {
        const char* proposed;
        QString filter;
        const char* written;
    } cases[] = {
        {"desk.ev-2_hdr", jpg, "desk.ev-2_hdr.jpg"},
        {"a.b.c_fhdr", tif, "a.b.c_fhdr.tif"},
        {"desk_hdr", jpg, "desk_hdr.jpg"},
    };
    for (const auto& c : cases) {
        // A dialog per case, opened on dir, because SelectProposedName and the chosen filter are
        // set before the single accept.
        CSaveFileDialog dialog(nullptr, QStringLiteral("Save"), dir);
        dialog.setNameFilters({jpg, tif});
        dialog.selectNameFilter(c.filter);
        dialog.SelectProposedName(QString::fromLatin1(c.proposed));
        Answers answers;
        dialog.accept();
        EXPECT_EQ(dialog.FinalPath(), dir + u'/' + QString::fromLatin1(c.written)) << c.proposed;
        // The folder holds no files, so accepting asks nothing.
        EXPECT_TRUE(answers.texts.empty()) << c.proposed;
    }
}
