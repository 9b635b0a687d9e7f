// Guess EV measures its pictures beside the window, which keeps handling its events meanwhile;
// Cancel ends the read at once, its reader killed, and nothing measured is handed over.

#include "create/core/GuessEv.h"
#include "create/dialog/BrightnessMeasureBeside.h"
#include "image/ReaderDoor.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/TempDir.h"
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

class BrightnessMeasureBesideTest : public ::testing::Test {
protected:
    // The fake reader acts on a file by its name: "held" reads until released.
    void SetUp() override
    {
        TestApplication();
        CReaderDoor::SetReaderForTesting(HALVORA_FAKE_READER);
        for (const std::string& path : paths)
            std::ofstream(path) << "the fake reader never looks at these bytes";
    }
    void TearDown() override { CReaderDoor::SetReaderForTesting(""); }

    bool Measure(MeasuredPictures& out)
    {
        const auto measure = [files = paths](std::size_t i, CBitmapImage&) { return MeasureQuick(files[i], nullptr); };
        return MeasureBrightnessBeside(QStringLiteral("Loading images"), paths.size(), measure, nullptr, out);
    }

    TempDir dir;
    const std::vector<std::string> paths = {dir.File("held.png"), dir.File("held.jpg")};
};

TEST_F(BrightnessMeasureBesideTest, EveryPictureIsMeasuredWhileTheWindowHandlesEvents)
{
    bool turned = false;
    QTimer::singleShot(0, [&] {
        turned = true;
        for (const std::string& path : paths)
            std::ofstream(path + ".release");
    });
    MeasuredPictures measured;
    ASSERT_TRUE(Measure(measured));
    EXPECT_TRUE(turned);
    ASSERT_EQ(measured.brightness.size(), paths.size());
    for (const int brightness : measured.brightness)
        EXPECT_GE(brightness, 0);
}

TEST_F(BrightnessMeasureBesideTest, CancelEndsTheReadAndHandsNothingOver)
{
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [this] {
        if (std::ifstream(paths[0] + ".reading"))
            PressProgressCancel();
    });
    press.start(5);
    MeasuredPictures measured;
    measured.brightness = {7};
    EXPECT_FALSE(Measure(measured));
    EXPECT_EQ(measured.brightness, std::vector<int>{7});
    pid_t reader = 0;
    std::ifstream(paths[0] + ".reading") >> reader;
    ASSERT_GT(reader, 0);
    EXPECT_TRUE(QTest::qWaitFor([reader] { return ::kill(reader, 0) != 0 && errno == ESRCH; }, 30000));
    EXPECT_FALSE(std::ifstream(paths[1] + ".reading"));  // the next picture was never read
}

}  // namespace
