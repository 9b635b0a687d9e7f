// A picture a dialog needs is read beside the window, which keeps handling its events meanwhile,
// and Cancel ends the read at once, its reader killed and the picture held left as it was.

#include "image/BitmapImage.h"
#include "image/ReaderDoor.h"
#include "platform/kit/KitError.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/TempDir.h"
#include "ui/PictureReadBeside.h"
#include "ui/TaskProgressDlg.h"

#include "QtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>

namespace {

class PictureReadBesideTest : public ::testing::Test {
protected:
    // The fake reader acts on a file by its name: "held" reads until released.
    void SetUp() override
    {
        TestApplication();
        CReaderDoor::SetReaderForTesting(HALVORA_FAKE_READER);
        WriteFileText(path, "the fake reader never looks at these bytes");
    }
    void TearDown() override { CReaderDoor::SetReaderForTesting(""); }

    TempDir dir;
    const std::string path = dir.File("held.png");
};

TEST_F(PictureReadBesideTest, TheWindowHandlesEventsWhileThePictureIsRead)
{
    bool turned = false;
    QTimer::singleShot(0, [&] {
        turned = true;
        WriteFileText(path + ".release", "");
    });
    CBitmapImage picture;
    EXPECT_EQ(LoadPictureBeside(QStringLiteral("Loading"), path, picture, nullptr), KIT_OK);
    EXPECT_TRUE(turned);
    EXPECT_EQ(picture.GetWidth(), 16);
}

TEST_F(PictureReadBesideTest, CancelEndsTheReadAndKeepsThePictureHeld)
{
    // Cancel is pressed once the reader is at work.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [this] {
        if (std::ifstream(path + ".reading"))
            PressProgressCancel();
    });
    press.start(5);
    CBitmapImage picture;
    ASSERT_EQ(picture.Create(5, 3, 24), KIT_OK);
    EXPECT_EQ(LoadPictureBeside(QStringLiteral("Loading"), path, picture, nullptr), KIT_ERR_CANCELLED);
    EXPECT_EQ(picture.GetWidth(), 5);
    pid_t reader = 0;
    std::ifstream(path + ".reading") >> reader;
    ASSERT_GT(reader, 0);
    EXPECT_TRUE(QTest::qWaitFor([reader] { return ::kill(reader, 0) != 0 && errno == ESRCH; }, 30000));
}

}  // namespace
