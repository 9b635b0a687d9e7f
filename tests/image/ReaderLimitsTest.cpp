// The limits a reader sizes from the file's header hold whatever the decoder does: a reader that
// would spend processor time forever on a small picture is stopped within the 2 s a read of a
// small picture may cost in all, with a share left for the program that asked; and a library
// with a signal handler of its own does not turn that stop into another failure.

#include "image/BitmapImage.h"
#include "image/ReaderDoor.h"
#include "platform/kit/KitError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// An 8-bit grey PCX of side x side pixels of one value, in runs of 63 (read by the library).
void WriteFlatPcx(const std::string& path, int side)
{
    std::vector<std::uint8_t> pcx(128, 0);
    const auto put16 = [&pcx](std::size_t at, int v) { pcx[at] = std::uint8_t(v), pcx[at + 1] = std::uint8_t(v >> 8); };
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    put16(8, side - 1), put16(10, side - 1), put16(12, 72), put16(14, 72);
    pcx[65] = 1;
    put16(66, side), put16(68, 1);
    for (int y = 0; y < side; ++y)
        for (int left = side; left > 0; left -= 63)
            pcx.insert(pcx.end(), {std::uint8_t(0xC0 | std::min(left, 63)), 0x40});
    pcx.push_back(0x0C);
    pcx.insert(pcx.end(), 768, 0x80);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pcx.data()), std::streamsize(pcx.size()));
}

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

TEST(ReaderLimits, AReadStoppedInsideALibraryWithItsOwnSignalHandlerIsTooCostly)
{
    const TempDir dir;
    WriteFlatPcx(dir.File("flat.pcx"), 4096);  // about a second and a half of the library's work
    CReaderDoor::SetLimitsForTesting(1, 0);
    CBitmapImage picture;
    EXPECT_EQ(picture.Load(dir.File("flat.pcx")), KIT_ERR_TOO_COSTLY);
    CReaderDoor::SetLimitsForTesting(0, 0);
}
