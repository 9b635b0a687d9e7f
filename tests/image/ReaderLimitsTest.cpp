// The limits a reader sizes from the file's header hold whatever the decoder does: a reader that
// would spend processor time forever on a small picture is stopped within the 2 s a read of a
// small picture may cost in all, with a share left for the program that asked.

#include "image/BitmapImage.h"
#include "image/ReaderDoor.h"
#include "platform/kit/KitError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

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
