// The limits a reader sizes from the file's header hold whatever the decoder does: a reader that
// would spend processor time forever on a small picture is stopped within the 2 s a read of a
// small picture may cost in all, with a share left for the program that asked; and a library
// with a signal handler of its own does not turn that stop into another failure.

#include "image/BitmapImage.h"
#include "image/ReaderDoor.h"
#include "image/ReaderLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/magick/KitMagick.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double WaitedForChildrenSeconds()
{
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(children.ru_utime) + seconds(children.ru_stime);
}

}  // namespace

TEST(ReaderLimits, AReaderBusyForeverOnASmallPictureStopsWellWithinTwoSeconds)
{
    const TempDir dir;
    CBitmapImage picture;
    ASSERT_EQ(picture.Create(16, 16, 24), KIT_OK);
    ASSERT_EQ(picture.Save(dir.File("small.png"), IMAGE_PNG), KIT_OK);
    CReaderDoor::SetLimitsForTesting(0, 0);  // the limits the file's header sets

    ReadRequest request;
    request.kind = ReadKind::kBurnCpu;
    request.name = dir.File("small.png");
    const double before = WaitedForChildrenSeconds();
    EXPECT_EQ(CReaderDoor::Read(request, request.name).code, KIT_ERR_TOO_COSTLY);
    const double spent = WaitedForChildrenSeconds() - before;

    EXPECT_GT(spent, 0.5);  // the reader that burned was the one waited for
    EXPECT_LT(spent, 1.75);
}

namespace {
// How a process that sets the limits, starts the library (before or after) and then spends
// processor time without end ends: the signal that stopped it, or -1.
int SignalEndingABusyReader(bool libraryFirst)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (libraryFirst)
            KitInitialiseMagick();
        ApplyReaderLimits(ReaderLimits{1, 0});
        if (!libraryFirst)
            KitInitialiseMagick();
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}
}  // namespace

TEST(ReaderLimits, AReaderOverItsTimeEndsByTheSignalWhateverHandlerItsLibrarySets)
{
    // The library's own handler would exit with a code: the reader's end would say nothing.
    EXPECT_EQ(SignalEndingABusyReader(false), SIGXCPU);
    EXPECT_EQ(SignalEndingABusyReader(true), SIGXCPU);
}

TEST(ReaderLimits, ATiffWhosePixelsAreMadeSquareIsGivenLimitsForThePictureItDelivers)
{
    const TempDir dir;
    CBitmapImage picture;
    ASSERT_EQ(picture.Create(4000, 500, 24), KIT_OK);
    picture.SetSaveResolution(72, 72, RES_UNIT_INCH);
    ASSERT_EQ(picture.Save(dir.File("square.tif"), IMAGE_TIFF), KIT_OK);
    picture.SetSaveResolution(576, 72, RES_UNIT_INCH);  // delivered eight times as tall
    ASSERT_EQ(picture.Save(dir.File("tall.tif"), IMAGE_TIFF), KIT_OK);

    ReadRequest request;
    request.name = dir.File("square.tif");
    const ReaderLimits square = SizeReaderLimits(request);
    request.name = dir.File("tall.tif");
    const ReaderLimits tall = SizeReaderLimits(request);
    // 14 MP more to deliver: well over a second more of the reader's time.
    EXPECT_GT(tall.cpuMilliseconds, square.cpuMilliseconds + 1000);
    EXPECT_GE(tall.addressBytes, square.addressBytes);
}
