/*
 * Checks how batch sets and batch items carry a tone-mapping source and its settings between
 * engines. A set is written from one CToneMapEngine with WriteBatchSet, inspected through
 * ReadBatchSetFile, and loaded into a fresh engine with LoadBatchSet. Picture sets keep their
 * 8-bit pixels in the set file, while HDR sets read a .krv that sits beside the set file. Items
 * are captured with CaptureBatchItem and replayed with ApplyBatchItem, which also widens or
 * unwidens the target for panoramas.
 */
#include "tonemap/batch/BatchSource.h"

#include "image/BitmapImage.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/engine/PanoSource.h"
#include "tonemap/engine/ToneMapEngine.h"

#include "BatchFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {
std::vector<std::uint8_t> HdrBytes(const CHdrImage& image)
{
    // Copies four bytes per pixel, so a comparison covers the whole HDR buffer and not just its
    // size.
    return {image.GetData(), image.GetData() + image.GetPixelCount() * 4};
}

std::vector<std::uint8_t> Picture8(const CToneMapEngine& engine)
{
    // The width is converted to std::size_t before multiplying, so the three-bytes-per-pixel
    // product is taken in size_t rather than int.
    return {engine.m_pPseudoSource8,
            engine.m_pPseudoSource8 + std::size_t(engine.m_nPseudoWidth) * engine.m_nPseudoHeight * 3};
}
}  // namespace

TEST(BatchSource, PictureSetsCarryTheUnwidenedPicture)
{
    TempDir dir;
    const std::vector<std::uint8_t> photo = TestPhoto8(8, 3);
    CToneMapEngine engine;
    engine.m_bPseudoHdr = 1;
    ASSERT_TRUE(engine.SetPseudoSource8(photo.data(), 8, 3));
    // Widening the 8-pixel picture for a panorama makes it 10 wide, as the check below shows.
    ASSERT_TRUE(WidenSourceForPano(engine));
    ASSERT_TRUE(WriteBatchSet(engine, dir.File("S.batch")));
    EXPECT_EQ(engine.m_nPseudoWidth, 10);  // the engine's own picture stays widened

    BatchSetRecord record;
    std::string reason;
    ASSERT_TRUE(ReadBatchSetFile(dir.File("S.batch"), record, reason)) << reason;
    // For a picture set the stored path is the set's stem with a bare dot, naming no .krv.
    EXPECT_EQ(record.storedPath, dir.File("S."));
    EXPECT_EQ(record.width, 8);
    // The record holds the 8-wide picture from before widening, byte for byte.
    EXPECT_EQ(record.pixels, photo);

    CToneMapEngine loaded;
    // No HDR image is passed, which a picture set does not need.
    ASSERT_TRUE(LoadBatchSet(loaded, nullptr, dir.File("S.batch"), reason)) << reason;
    EXPECT_EQ(loaded.m_bPseudoHdr, 1);
    EXPECT_EQ(Picture8(loaded), photo);
    // A picture set writes no .krv; its pixels live in the set file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("S.krv")));
}

TEST(BatchSource, HdrSetsReadTheKrvBesideTheSetFileNeverTheStoredPath)
{
    TempDir dir;
    // The set sits in its own folder so that the folder can be renamed as a whole.
    std::filesystem::create_directory(dir.File("set"));
    CHdrImage source;
    FillTestHdr(source, 16, 6);
    CToneMapEngine engine;
    engine.m_pSourceHdr = &source;
    // Widens the 16-wide source to 20.
    ASSERT_TRUE(WidenSourceForPano(engine));
    ASSERT_TRUE(WriteBatchSet(engine, dir.File("set/S.batch")));
    BatchSetRecord record;
    std::string reason;
    ASSERT_TRUE(ReadBatchSetFile(dir.File("set/S.batch"), record, reason));
    EXPECT_EQ(record.mode, kBatchSetHdr);
    EXPECT_EQ(record.storedPath, dir.File("set/S.krv"));

    // Moved folders load; a stored path elsewhere is never read.
    std::filesystem::rename(dir.File("set"), dir.File("moved"));
    // Overwrites the moved set file with a record whose stored path points outside the folder.
    WriteFileText(dir.File("moved/S.batch"), std::string("\0\0\0\0\x0a/etc/x.krv", 15));
    CToneMapEngine loaded;
    CHdrImage image;
    // The load succeeds only by reading moved/S.krv beside the set file.
    ASSERT_TRUE(LoadBatchSet(loaded, &image, dir.File("moved/S.batch"), reason)) << reason;
    EXPECT_EQ(loaded.m_pSourceHdr, &image);
    EXPECT_EQ(image.GetWidth(), 16);  // written unwidened
    EXPECT_EQ(engine.m_pSourceHdr->GetWidth(), 20);
    // Restores the author's source to 16 wide, so its bytes can be compared with what was loaded.
    UndoSourcePanoWiden(engine);
    EXPECT_EQ(HdrBytes(image), HdrBytes(source));
}

TEST(BatchSource, AFailedSetLoadChangesNothing)
{
    TempDir dir;
    const std::vector<std::uint8_t> photo = TestPhoto8(4, 4);
    CToneMapEngine engine;
    engine.m_bPseudoHdr = 1;
    ASSERT_TRUE(engine.SetPseudoSource8(photo.data(), 4, 4));
    CHdrImage image;
    // Every failing set shares these set-file bytes, so each case differs only in what lies beside
    // it.
    const std::string set = std::string("\0\0\0\0\x01x", 6);
    WriteFileText(dir.File("Missing.batch"), set);
    WriteFileText(dir.File("Fifo.batch"), set);
    // A FIFO stands where the .krv should be.
    ASSERT_EQ(::mkfifo(dir.File("Fifo.krv").c_str(), 0600), 0);
    WriteFileText(dir.File("Damaged.batch"), set);
    WriteFileText(dir.File("Damaged.krv"), "not a krv");
    WriteFileText(dir.File("Link.batch"), set);
    std::filesystem::create_directory(dir.File("other"));
    CHdrImage outside;
    FillTestHdr(outside, 4, 4);
    ASSERT_TRUE(outside.WriteKrv(dir.File("other/real.krv")));
    // A link to a valid .krv in another folder must still be refused.
    std::filesystem::create_symlink(dir.File("other/real.krv"), dir.File("Link.krv"));
    // A set file that its reader must reject, with no .krv beside it.
    WriteFileText(dir.File("Short.batch"), std::string("\x01\0\0\0\x01x\x02\0\0\0\x02\0\0\0\0\0\0\0abc", 21));

    // NoSuchSet has no set file at all, while Missing has one but no .krv.
    for (const char* name : {"Missing", "Fifo", "Damaged", "Link", "Short", "NoSuchSet"}) {
        std::string reason;
        EXPECT_FALSE(LoadBatchSet(engine, &image, dir.File(std::string(name) + ".batch"), reason)) << name;
        EXPECT_FALSE(reason.empty()) << name;
        // Each failure must leave the engine's mode, its picture and the image exactly as they
        // were.
        EXPECT_EQ(engine.m_bPseudoHdr, 1) << name;
        EXPECT_EQ(Picture8(engine), photo) << name;
        EXPECT_FALSE(image.HasData()) << name;
    }
    std::string reason;
    EXPECT_FALSE(LoadBatchSet(engine, nullptr, dir.File("Link.batch"), reason));  // no image to read into
}

TEST(BatchSource, ItemsCarryTheSettingsAndRefuseAForeignPanoExtension)
{
    CHdrImage source;
    FillTestHdr(source, 40, 8);
    CToneMapEngine engine;
    engine.m_pSourceHdr = &source;
    engine.m_nMethod = METHOD_SMOOTH_COMPRESSOR;
    // Loads the method's stored sliders, changes row 1, and stores them back so that the item
    // captures -2.5.
    engine.LoadSliderValues();
    engine.m_dRow1 = -2.5;
    engine.StoreSliderValues();
    engine.m_nKelvinIndex = 6;
    engine.m_bNoiseReduction = 1;
    engine.m_dNoiseAmount = 9.5;
    engine.m_bPano360 = 1;
    // With 40 pixels the widening adds 10, which the item records as its pano extension.
    ASSERT_TRUE(WidenSourceForPano(engine));
    CBitmapImage preview;
    ASSERT_EQ(preview.Create(60, 30, 24), 0);
    const BatchItemRecord item = CaptureBatchItem(engine, preview);
    // The 60-wide preview is captured as a 120-wide thumbnail.
    EXPECT_EQ(item.thumbWidth, 120);
    EXPECT_EQ(item.panoExtension, 10);

    CHdrImage other;
    FillTestHdr(other, 40, 8);
    CToneMapEngine target;
    target.m_pSourceHdr = &other;
    std::string reason;
    ASSERT_TRUE(ApplyBatchItem(target, item, reason)) << reason;
    EXPECT_EQ(target.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    EXPECT_EQ(target.m_dRow1, -2.5);
    EXPECT_EQ(target.m_nKelvinIndex, 6);
    EXPECT_EQ(target.m_dNoiseAmount, 9.5);
    // Applying the item widens the other 40-wide source to 50 as well.
    EXPECT_EQ(other.GetWidth(), 50);
    EXPECT_EQ(target.m_nPanoExtension, 10);
    ASSERT_TRUE(ApplyBatchItem(target, item, reason));  // applied twice: widened once
    EXPECT_EQ(other.GetWidth(), 50);

    BatchItemRecord plain = item;
    plain.pano360 = 0;
    plain.panoExtension = 0;
    // An item without a panorama undoes the target's widening, back to 40.
    ASSERT_TRUE(ApplyBatchItem(target, plain, reason));
    EXPECT_EQ(other.GetWidth(), 40);
    EXPECT_EQ(target.m_nPanoExtension, 0);

    BatchItemRecord foreign = item;
    // An extension of 11 does not match the 10 that a 40-wide source gets.
    foreign.panoExtension = 11;
    foreign.kelvinIndex = 2;
    EXPECT_FALSE(ApplyBatchItem(target, foreign, reason));
    // The refused item applies none of its settings; the Kelvin index and the width stay as they
    // were.
    EXPECT_EQ(target.m_nKelvinIndex, 6);
    EXPECT_EQ(other.GetWidth(), 40);
}
