// The door to the reader process: pictures come back as the decoder here gives them, errors
// with their code and the file's name, files past the limits are refused as too costly, and a
// cancel or a kill from outside ends the reader without a hang.

#include "image/BitmapImage.h"
#include "image/PixelTake.h"
#include "image/RawDecode.h"
#include "image/ReaderDoor.h"
#include "image/ThumbnailLoader.h"
#include "platform/base/FileFailure.h"
#include "platform/base/ReadCancel.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/psd/KitPsd.h"
#include "tests/platform/kit/PsdBuilder.h"
#include "tests/support/RawTiffBuilder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A picture with every byte different from its neighbours, so that any shift or swap shows.
void WritePicture(const std::string& path, int type, int width, int height)
{
    CBitmapImage picture;
    ASSERT_EQ(picture.Create(width, height, 24), KIT_OK);
    std::uint8_t* p = picture.GetPixels();
    for (int i = 0; i < width * height * 3; ++i)
        p[i] = std::uint8_t(i * 7 + i / 97);
    picture.SetSaveResolution(72, 144, RES_UNIT_INCH);
    ASSERT_EQ(picture.Save(path, type), KIT_OK);
}

// Samples of a file built byte by byte, each different from its neighbours, as WritePicture's.
std::vector<std::uint8_t> Samples(int count)
{
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[std::size_t(i)] = std::uint8_t(i * 7 + i / 97);
    return samples;
}

void ExpectSamePicture(const CBitmapImage& a, const CBitmapImage& b)
{
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    ASSERT_EQ(a.GetBits(), b.GetBits());
    EXPECT_EQ(a.GetFileType(), b.GetFileType());
    EXPECT_EQ(a.GetPath(), b.GetPath());
    EXPECT_EQ(a.GetResolution().x, b.GetResolution().x);
    EXPECT_EQ(a.GetResolution().y, b.GetResolution().y);
    EXPECT_EQ(a.GetResolution().unit, b.GetResolution().unit);
    EXPECT_EQ(a.GetFullScaleSize().width, b.GetFullScaleSize().width);
    EXPECT_EQ(a.GetExifBlock(), b.GetExifBlock());
    EXPECT_EQ(std::memcmp(a.GetPixels(), b.GetPixels(), CBitmapImage::GetBufferSize(a.GetWidth(), a.GetHeight(), a.GetBits())),
              0);
}

// The reader this process started that is busy (not the one started ahead, waiting for a
// request, nor starting up: it has spent more processor time than a start takes); 0 when none
// appeared within the bound. Readers in `earlier` are passed over: one an earlier read dismissed
// is killed and reaped beside the program, and may still be ending.
pid_t WaitForReader(const std::vector<pid_t>& earlier)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        DIR* proc = ::opendir("/proc");
        while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
            const pid_t pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string pidText, name, state, skipped;
            pid_t parent = 0;
            long userTicks = 0;
            stat >> pidText >> name >> state >> parent;
            for (int field = 5; field < 14; ++field)
                stat >> skipped;
            if (stat >> userTicks && parent == ::getpid() && name == "(halvora-reader)" && state == "R" &&
                userTicks > ::sysconf(_SC_CLK_TCK) / 2 &&
                std::find(earlier.begin(), earlier.end(), pid) == earlier.end()) {
                ::closedir(proc);
                return pid;
            }
        }
        if (proc)
            ::closedir(proc);
        std::this_thread::yield();
    }
    return 0;
}

// The readers of this process that have already spent processor time (not the one started
// ahead, which a read may take next).
std::vector<pid_t> BusyReadersNow()
{
    std::vector<pid_t> readers;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string name, state, skipped;
        pid_t pid = 0, parent = 0;
        long userTicks = 0;
        if (std::atoi(entry->d_name) <= 0 || !(stat >> pid >> name >> state >> parent))
            continue;
        for (int field = 5; field < 14; ++field)
            stat >> skipped;
        if (stat >> userTicks && parent == ::getpid() && name == "(halvora-reader)" &&
            userTicks > ::sysconf(_SC_CLK_TCK) / 2)
            readers.push_back(pid);
    }
    if (proc)
        ::closedir(proc);
    return readers;
}

bool ProcessGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A read that spends processor time until it is stopped, on a thread of its own.
std::future<int> StartEndlessRead(const std::string& path, std::shared_ptr<CReadCancel> cancel)
{
    return std::async(std::launch::async, [path, cancel] {
        const CReadCancelScope scope(cancel);
        CReaderDoor::SetLimitsForTesting(600, 0);  // only what the test does ends it
        ReadRequest request;
        request.kind = ReadKind::kBurnCpu;
        request.name = path;
        return CReaderDoor::Read(request, path).code;
    });
}

class ReaderDoor : public ::testing::Test {
protected:
    void TearDown() override
    {
        CReaderDoor::SetLimitsForTesting(0, 0);
        CPixelTake::RefuseCopiesForTesting(false);
    }
    TempDir dir;
};

TEST_F(ReaderDoor, PicturesComeBackAsTheDecoderHereGivesThem)
{
    const struct {
        const char* name;
        int type;
    } kCases[] = {{"a.png", IMAGE_PNG}, {"a.jpg", IMAGE_JPEG}, {"a.tif", IMAGE_TIFF}, {"a.bmp", IMAGE_BMP},
                  {"a.psd", IMAGE_PSD}, {"a.tga", IMAGE_TGA}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        WritePicture(dir.File(c.name), c.type, 301, 77);
        CBitmapImage outside, here;
        ASSERT_EQ(outside.Load(dir.File(c.name)), KIT_OK);
        {
            const CDecodeHereScope decodeHere;
            ASSERT_EQ(here.Load(dir.File(c.name)), KIT_OK);
        }
        ExpectSamePicture(outside, here);
        // The pixels are the picture's own to change.
        outside.GetPixels()[0] ^= 0xFF;
    }
}

// Pixels are taken in parts, each given back by the reader as it goes, or as memory files on a
// system that refuses copies from another process: both give every byte, for every picture.
TEST_F(ReaderDoor, BigPicturesComeBackWholeEitherWayTheyAreTaken)
{
    // Over one part, not a whole number of them; the JPEG's, PNG's and PSD's rows go to the
    // program while the reader decodes.
    const struct {
        const char* name;
        int type;
    } kBig[] = {{"big.bmp", IMAGE_BMP}, {"big.jpg", IMAGE_JPEG}, {"big.png", IMAGE_PNG}, {"big.psd", IMAGE_PSD}};
    for (const auto& big : kBig)
        WritePicture(dir.File(big.name), big.type, 2203, 1601);
    // CMYK rows are final with their black plane; Lab ones are converted after all are read.
    WriteFileBytes(dir.File("cmyk.psd"), PsdBuilder(1201, 1103, 4, 8, KIT_PSD_CMYK).Sections().Raw(Samples(1201 * 1103 * 4)).bytes);
    WriteFileBytes(dir.File("lab.psd"), PsdBuilder(1201, 1103, 3, 8, KIT_PSD_LAB).Sections().Raw(Samples(1201 * 1103 * 3)).bytes);
    const char* const kNames[] = {"big.bmp", "big.jpg", "big.png", "big.psd", "cmyk.psd", "lab.psd"};
    constexpr int kCount = int(std::size(kNames));
    WritePicture(dir.File("small.jpg"), IMAGE_JPEG, 900, 700);
    CBitmapImage here[kCount], hereThumbnail;
    DecodedThumbnail hereKept;
    {
        const CDecodeHereScope decodeHere;
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(here[i].Load(dir.File(kNames[i])), KIT_OK);
        CThumbnailLoader loader;
        loader.KeepDecoded(&hereKept);
        ASSERT_EQ(loader.Load(dir.File("small.jpg"), 120, 90, hereThumbnail), CThumbnailLoader::THUMB_PICTURE);
    }
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "as memory files" : "copied");
        CPixelTake::RefuseCopiesForTesting(refused);
        for (int i = 0; i < kCount; ++i) {
            SCOPED_TRACE(kNames[i]);
            CBitmapImage outside;
            ASSERT_EQ(outside.Load(dir.File(kNames[i])), KIT_OK);
            ExpectSamePicture(outside, here[i]);
        }
        CBitmapImage outsideThumbnail;
        CThumbnailLoader loader;
        DecodedThumbnail kept;
        loader.KeepDecoded(&kept);
        ASSERT_EQ(loader.Load(dir.File("small.jpg"), 120, 90, outsideThumbnail), CThumbnailLoader::THUMB_PICTURE);
        ExpectSamePicture(outsideThumbnail, hereThumbnail);
        ExpectSamePicture(kept.picture, hereKept.picture);
    }
}

// Copies found refused once rows were taken early (by another read, on another thread): the
// reader has given those back, so the rest is still copied, not taken from its memory file.
TEST_F(ReaderDoor, CopiesRefusedAfterRowsWereTakenEarlyLoseNoRow)
{
    WritePicture(dir.File("big.jpg"), IMAGE_JPEG, 2203, 1601);
    CBitmapImage here;
    {
        const CDecodeHereScope decodeHere;
        ASSERT_EQ(here.Load(dir.File("big.jpg")), KIT_OK);
    }
    CPixelTake::AfterEachPartForTesting([] { CPixelTake::RefuseCopiesForTesting(true); });
    CBitmapImage outside;
    const int code = outside.Load(dir.File("big.jpg"));
    CPixelTake::AfterEachPartForTesting({});
    ASSERT_EQ(code, KIT_OK);
    ExpectSamePicture(outside, here);
}

TEST_F(ReaderDoor, ReducedJpegThumbnailAndRawPictureMatchTheDecoderHere)
{
    WritePicture(dir.File("big.jpg"), IMAGE_JPEG, 900, 700);
    for (const bool keep : {false, true}) {
        CThumbnailLoader outsideLoader, hereLoader;
        DecodedThumbnail outsideKept, hereKept;
        if (keep)
            outsideLoader.KeepDecoded(&outsideKept), hereLoader.KeepDecoded(&hereKept);
        CBitmapImage outside, here;
        EXPECT_EQ(outsideLoader.Load(dir.File("big.jpg"), 120, 90, outside), CThumbnailLoader::THUMB_PICTURE);
        {
            const CDecodeHereScope decodeHere;
            EXPECT_EQ(hereLoader.Load(dir.File("big.jpg"), 120, 90, here), CThumbnailLoader::THUMB_PICTURE);
        }
        ExpectSamePicture(outside, here);
        EXPECT_EQ(outsideLoader.GetLoadedSize().width, hereLoader.GetLoadedSize().width);
        if (keep)
            ExpectSamePicture(outsideKept.picture, hereKept.picture);
    }

    WriteFileBytes(dir.File("IMG_1.dng"), MakeTestDng(64, 48, 1));
    int width = 0, height = 0, hereWidth = 0, hereHeight = 0;
    const auto outside = RawDecode16(dir.File("IMG_1.dng"), width, height);
    RawSamples16 here;
    {
        const CDecodeHereScope decodeHere;
        here = RawDecode16(dir.File("IMG_1.dng"), hereWidth, hereHeight);
    }
    ASSERT_TRUE(outside && here);
    ASSERT_EQ(width, hereWidth);
    ASSERT_EQ(height, hereHeight);
    EXPECT_EQ(std::memcmp(outside.get(), here.get(), std::size_t(width) * height * 6), 0);
    char make[64] = {}, model[64] = {};
    bool found = false;
    EXPECT_FLOAT_EQ(RawReadInfo(dir.File("IMG_1.dng"), make, model, &found), -2.0f / 3.0f);
    EXPECT_TRUE(found);
    EXPECT_STREQ(make, "Canon");
}

TEST_F(ReaderDoor, ErrorsComeBackWithTheirCodeAndTheFile)
{
    // Damaged in the reader: the reader's own code.
    WritePicture(dir.File("cut.png"), IMAGE_PNG, 200, 100);
    auto bytes = ReadFileBytes(dir.File("cut.png"));
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(dir.File("cut.png"), bytes);
    CBitmapImage outside, here;
    const int code = outside.Load(dir.File("cut.png"));
    {
        const CDecodeHereScope decodeHere;
        EXPECT_EQ(code, here.Load(dir.File("cut.png")));
    }
    EXPECT_NE(code, KIT_OK);
    EXPECT_EQ(KitGetLastError(), code);
    EXPECT_FALSE(outside.HasPixels());

    // Refused before any reader starts: a FIFO neither blocks nor reads, and says which file.
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(outside.Load(dir.File("pipe.png")), KIT_ERR_FILE_OPEN);
    EXPECT_EQ(LastFileFailure().path, dir.File("pipe.png"));
    EXPECT_EQ(LastFileFailure().problem, FileProblem::kNotRegular);
}

TEST_F(ReaderDoor, AReaderPastItsLimitsIsRefusedAsTooCostly)
{
    CReaderDoor::SetLimitsForTesting(1, 0);
    ReadRequest request;
    request.kind = ReadKind::kBurnCpu;
    WritePicture(dir.File("a.png"), IMAGE_PNG, 8, 8);
    request.name = dir.File("a.png");
    EXPECT_EQ(CReaderDoor::Read(request, request.name).code, KIT_ERR_TOO_COSTLY);
    EXPECT_STREQ(KitErrorText(KIT_ERR_TOO_COSTLY), "too costly to read");

#if !defined(__SANITIZE_ADDRESS__)
    // Memory: a picture larger than the address space its reader was given.
    CReaderDoor::SetLimitsForTesting(0, std::uint64_t(512) << 20);
    request.kind = ReadKind::kBurnMemory;
    EXPECT_EQ(CReaderDoor::Read(request, request.name).code, KIT_ERR_TOO_COSTLY);
#endif
}

TEST_F(ReaderDoor, CancelKillsTheReaderAtOnce)
{
    WritePicture(dir.File("a.png"), IMAGE_PNG, 8, 8);
    auto cancel = std::make_shared<CReadCancel>();
    const std::vector<pid_t> earlier = BusyReadersNow();
    auto read = StartEndlessRead(dir.File("a.png"), cancel);
    const pid_t reader = WaitForReader(earlier);
    ASSERT_GT(reader, 0);
    cancel->Cancel();
    EXPECT_EQ(read.get(), KIT_ERR_CANCELLED);
    EXPECT_TRUE(ProcessGone(reader));
}

TEST_F(ReaderDoor, AReaderKilledFromOutsideGivesAClearError)
{
    WritePicture(dir.File("a.png"), IMAGE_PNG, 8, 8);
    const std::vector<pid_t> earlier = BusyReadersNow();
    auto read = StartEndlessRead(dir.File("a.png"), std::make_shared<CReadCancel>());
    const pid_t reader = WaitForReader(earlier);
    ASSERT_GT(reader, 0);
    ASSERT_EQ(::kill(reader, SIGKILL), 0);
    EXPECT_EQ(read.get(), KIT_ERR_NO_READER);
    EXPECT_TRUE(ProcessGone(reader));
}

}  // namespace
