// Reads beside the window: the window's thread keeps turning while a read is held, the newest
// request wins, a dropped read is asked to stop, and a read outliving its owner is harmless.

#include "QtTestApp.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ReadCancel.h"
#include "platform/qt/ReadBeside.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kWaitMs = 30000;

// A read that waits until the test lets it go, noting what it saw on its thread.
struct HeldRead {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> began{false};
    std::atomic<bool> finished{false};
    std::shared_ptr<CReadCancel> cancel;
    QThread* thread = nullptr;

    std::function<void(int&)> Read(int value)
    {
        return [this, value](int& result) {
            cancel = CurrentReadCancel();
            thread = QThread::currentThread();
            began = true;
            released.wait();
            result = value;
            finished = true;
        };
    }
};

class ReadBesideTest : public ::testing::Test {
protected:
    ReadBesideTest() { TestApplication(); }
};
}  // namespace

TEST_F(ReadBesideTest, AHeldReadLeavesTheEventLoopTurningAndItsResultArrivesHere)
{
    HeldRead held;
    CReadBeside read;
    int delivered = 0;
    QThread* deliveredOn = nullptr;
    read.Start<int>(held.Read(7), [&](int& result) {
        delivered = result;
        deliveredOn = QThread::currentThread();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.began.load(); }, kWaitMs));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, kWaitMs));
    EXPECT_TRUE(read.IsBusy());
    EXPECT_EQ(delivered, 0);

    held.release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered != 0; }, kWaitMs));
    EXPECT_EQ(delivered, 7);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_NE(held.thread, QThread::currentThread());
    ASSERT_NE(held.cancel, nullptr);  // the reader's meter finds the request on its thread
    EXPECT_FALSE(held.cancel->Cancelled());
    EXPECT_FALSE(read.IsBusy());
}

TEST_F(ReadBesideTest, TheNewestRequestWinsAndTheOneBeforeIsAskedToStop)
{
    HeldRead first;
    CReadBeside read;
    std::vector<int> delivered;
    const auto note = [&](int& result) { delivered.push_back(result); };
    read.Start<int>(first.Read(1), note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.began.load(); }, kWaitMs));

    // The second read runs while the first still holds its thread.
    read.Start<int>([](int& result) { result = 2; }, note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }, kWaitMs));
    EXPECT_TRUE(first.cancel->Cancelled());

    first.release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.finished.load(); }, kWaitMs));
    QTest::qWait(50);  // room for a stale result to arrive, were it sent
    EXPECT_EQ(delivered, std::vector<int>{2});
}

// Arrow keys held across costly files: while a read runs, the files passed over are never read.
TEST_F(ReadBesideTest, RequestsPassedOverWhileAReadRunsAreNeverStarted)
{
    HeldRead first;
    CReadBeside read;
    std::vector<int> delivered;
    std::vector<int> started;
    const auto note = [&](int& result) { delivered.push_back(result); };
    const auto reading = [&started](int value) {
        return [&started, value](int& result) {
            started.push_back(value);
            result = value;
        };
    };
    read.Start<int>(first.Read(1), note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.began.load(); }, kWaitMs));
    read.Start<int>(reading(2), note);
    read.Start<int>(reading(3), note);
    EXPECT_EQ(CReadBeside::RunningReads(), 1);  // none of them went to a worker
    read.Cancel();
    read.Start<int>(reading(4), note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }, kWaitMs));
    EXPECT_EQ(started, std::vector<int>{4});
    EXPECT_EQ(delivered, std::vector<int>{4});
    first.release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CReadBeside::RunningReads() == 0; }, kWaitMs));
}

TEST_F(ReadBesideTest, CancelAndTheOwnersEndDropTheResultOfAReadStillRunning)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "owner destroyed" : "cancelled");
        HeldRead held;
        auto read = std::make_unique<CReadBeside>();
        bool delivered = false;
        read->Start<int>(held.Read(3), [&](int&) { delivered = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.began.load(); }, kWaitMs));
        if (destroy)
            read.reset();
        else
            read->Cancel();
        EXPECT_TRUE(held.cancel->Cancelled());
        held.release.set_value();
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.finished.load(); }, kWaitMs));
        QTest::qWait(50);
        EXPECT_FALSE(delivered);
        if (read) {
            EXPECT_FALSE(read->IsBusy());
        }
    }
}

TEST_F(ReadBesideTest, MessagesOfAReadOnTheWorkerReachNoWindow)
{
    std::vector<std::string> shown;
    MessageBoxHandler previous = SetMessageBoxHandler([&](const std::string& text, unsigned) {
        shown.push_back(text);
        return int(IDYES);
    });
    CReadBeside read;
    int answer = -1;
    bool delivered = false;
    read.Start<int>([](int& result) { result = AfxMessageBox("Proceed?", MB_YESNO); },
                    [&](int& result) {
                        answer = result;
                        delivered = true;
                    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }, kWaitMs));
    EXPECT_EQ(answer, int(IDNO));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(AfxMessageBox("here", MB_OK), int(IDYES));  // the window's thread still shows them
    SetMessageBoxHandler(std::move(previous));
}
