/*
 * Tests the preview-side controls by painting them into images and driving them with synthetic
 * mouse events. It covers the image preview's progress strip, caption, centred picture, navigator
 * frame, inset, and mouse notifications. It also covers the caption control's toggle and latch
 * clicks, and the thumbnail control's per-type reading, failure caching, and handling of stale
 * results. Each control is created over, or subclassed onto, a PlaceholderHost placeholder, so its
 * size is exact in pixels. Thumbnails are read beside the window, so tests wait on IsLoading or on
 * CReadBeside::RunningReads, and they clear the shared thumbnail caches where a fresh read
 * matters.
 */
#include "image/DecodedThumbnails.h"
#include "image/FailedThumbnails.h"
#include "image/ReaderDoor.h"
#include "image/ThumbnailLoader.h"
#include "platform/base/TempFolder.h"
#include "platform/qt/ControlProperties.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/ReadBeside.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/CaptionStatic.h"
#include "ui/ImagePreviewStatic.h"
#include "ui/NavigatorDocument.h"
#include "ui/ThumbnailStatic.h"

#include "PlaceholderHost.h"
#include "PreviewFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

using namespace PreviewFixtures;

namespace {

// Reads a pixel as a COLORREF so it compares directly with RGB(...) values.
COLORREF At(const QImage& image, int x, int y) { return ColorRefFromColor(image.pixelColor(x, y)); }

// Calls Paint into an offscreen DC over a fresh image of the control's size, so the pixels are
// exactly what Paint draws, with no paint event involved.
QImage Painted(CImagePreviewStatic& preview)
{
    QImage image(preview.width(), preview.height(), QImage::Format_RGB32);
    COffscreenDC dc(&image);
    preview.Paint(dc, CRect(0, 0, image.width(), image.height()));
    return image;
}

int CountColor(const QImage& image, COLORREF color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += At(image, x, y) == color;
    return count;
}

// Records the navigator's calls: each centre request as a pair of fractions, plus a count of pane
// updates.
struct FakeDocument : INavigatorDocument {
    void CenterView(float fx, float fy) override { centres.emplace_back(fx, fy); }
    void UpdatePanesAndViews() override { ++updates; }
    std::vector<std::pair<float, float>> centres;
    int updates = 0;
};

class ImagePreviewTest : public ::testing::Test {
protected:
    // CreateOver places the preview over the host's 200 × 100 placeholder, so painted coordinates
    // match the test's pixel positions.
    ImagePreviewTest() { preview.CreateOver(&host.dialog, host.placeholder); }

    PlaceholderHost host{200, 100};
    CImagePreviewStatic preview;
};

}  // namespace

TEST_F(ImagePreviewTest, TheProgressStripRunsAlongTheBottomAndZeroHidesIt)
{
    EXPECT_EQ(GetDlgCtrlID(&preview), IDC_CREATED_OVER);
    ASSERT_TRUE(preview.SetProgress(100));
    QImage image = Painted(preview);
    const COLORREF strip = RGB(86, 152, 233), edge = RGB(46, 112, 193);
    EXPECT_EQ(At(image, 0, 98), edge);
    EXPECT_EQ(At(image, 1, 98), edge);
    EXPECT_EQ(At(image, 2, 98), strip);
    EXPECT_EQ(At(image, 197, 98), strip);  // two pixels before the right edge
    EXPECT_EQ(At(image, 198, 98), RGB(0, 0, 0));
    EXPECT_EQ(At(image, 100, 89), strip);  // ten rows above the one-pixel margin
    EXPECT_EQ(At(image, 100, 88), RGB(0, 0, 0));
    EXPECT_EQ(At(image, 100, 99), RGB(0, 0, 0));

    preview.SetProgress(50);
    // At 50 the filled part of the strip ends before the middle: x = 98 is filled and x = 100 is
    // not.
    EXPECT_EQ(At(Painted(preview), 100, 95), RGB(0, 0, 0));
    EXPECT_EQ(At(Painted(preview), 98, 95), strip);
    preview.SetProgress(0);
    // At zero, neither the strip colour nor the edge colour appears anywhere.
    EXPECT_EQ(CountColor(Painted(preview), strip) + CountColor(Painted(preview), edge), 0);

    CImagePreviewStatic windowless;
    // SetProgress returns false on a control that has no window.
    EXPECT_FALSE(windowless.SetProgress(10));
}

TEST_F(ImagePreviewTest, ACaptionShownOnceIsGoneAtTheNextPaint)
{
    // An all-black 200 × 100 image has 20000 black pixels; any drawn text lowers the count.
    const int black = 200 * 100;
    preview.SetPlaceholderText(QStringLiteral("No preview"));
    EXPECT_LT(CountColor(Painted(preview), RGB(0, 0, 0)), black);
    preview.SetPlaceholderText(QString());
    // ShowCaptionOnce leaves m_strCaption empty immediately, so the next paint is all black.
    preview.ShowCaptionOnce(QStringLiteral("Rendering"));
    EXPECT_TRUE(preview.m_strCaption.isEmpty());
    EXPECT_EQ(CountColor(Painted(preview), RGB(0, 0, 0)), black);
}

TEST_F(ImagePreviewTest, PictureCentredWithNavigatorFrameAndInset)
{
    // A 100 × 50 picture in a 200 × 100 control is centred at (50, 25), so x = 49 is background
    // and x = 50 is picture.
    preview.m_image.Create(100, 50, 24);
    preview.m_image.Fill(KitColorRef(RGB(0, 255, 0)));
    // The navigator rectangle at (10, 10) in picture coordinates lands at (60, 35) in the control,
    // drawn as a two-line red frame.
    preview.m_rcNavigator = CRect(10, 10, 30, 20);
    // The 20 × 10 inset is drawn toward the lower right inside a black frame: (175, 75) is on the
    // frame and (180, 80) is inside.
    preview.m_inset.Create(20, 10, 24);
    preview.m_inset.Fill(KitColorRef(RGB(0, 0, 255)));
    QImage image = Painted(preview);
    EXPECT_EQ(At(image, 49, 40), RGB(0, 0, 0));
    EXPECT_EQ(At(image, 50, 40), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 60, 35), RGB(255, 0, 0));   // the frame's outer line
    EXPECT_EQ(At(image, 61, 36), RGB(255, 0, 0));   // and its inner one
    EXPECT_EQ(At(image, 62, 37), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 175, 75), RGB(0, 0, 0));    // the inset's frame
    EXPECT_EQ(At(image, 180, 80), RGB(0, 0, 255));

    // Holding the right button hides the inset; releasing it shows the inset again.
    QTest::mousePress(&preview, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(preview.m_bShowInset);
    EXPECT_EQ(At(Painted(preview), 180, 80), RGB(0, 0, 0));
    QTest::mouseRelease(&preview, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(preview.m_bShowInset);
}

TEST_F(ImagePreviewTest, TheNavigatorCentresTheViewWithClampedFractions)
{
    FakeDocument document;
    preview.m_pDocument = &document;
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_TRUE(document.centres.empty());  // no picture: nothing to navigate
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(100, 50));

    preview.m_image.Create(100, 50, 24);  // drawn at (50, 25)
    // Fractions are taken from the picture's centre and clamped to ±0.5. The press at (75, 50)
    // gives 25/100 − 0.5 = −0.25 and 25/50 − 0.5 = 0. The move to (0, 99) gives −1.0 and 0.98,
    // clamped to −0.5 and 0.5.
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(75, 50));
    QTest::mouseMove(&preview, QPoint(0, 99));
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(0, 99));
    ASSERT_EQ(document.centres.size(), 2u);
    EXPECT_FLOAT_EQ(document.centres[0].first, -0.25f);
    EXPECT_FLOAT_EQ(document.centres[0].second, 0.0f);
    EXPECT_FLOAT_EQ(document.centres[1].first, -0.5f);
    EXPECT_FLOAT_EQ(document.centres[1].second, 0.5f);
    // Panes update once for the whole drag, and navigation posts no scroll notifications.
    EXPECT_EQ(document.updates, 1);
    EXPECT_TRUE(host.TakeScrolls().empty());
}

TEST_F(ImagePreviewTest, ClickModeReportsPressDragAndReleaseWithTheProgress)
{
    // In click mode the mouse is reported as scroll notifications carrying the current progress
    // value.
    preview.m_bClickNotify = true;
    preview.SetProgress(30);
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&preview, QPoint(20, 10));
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(20, 10));
    const auto scrolls = host.TakeScrolls();
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(std::get<0>(scrolls[0]), SB_THUMBPOSITION);
    EXPECT_EQ(std::get<0>(scrolls[1]), SB_THUMBTRACK);
    EXPECT_EQ(std::get<0>(scrolls[2]), SB_ENDSCROLL);
    for (const auto& scroll : scrolls)
        EXPECT_EQ(std::get<1>(scroll), 30);
}

TEST_F(ImagePreviewTest, ASuppressedRedrawIsSkippedOnce)
{
    // Redraw still returns true while skipped, and the one-shot flag is consumed.
    preview.SuppressNextInvalidate();
    EXPECT_TRUE(preview.Redraw(true));
    EXPECT_FALSE(preview.m_bSuppressInvalidate);
    // After DestroyWindow, SetProgress fails just as it does on a windowless control.
    EXPECT_TRUE(preview.DestroyWindow());
    EXPECT_FALSE(preview.SetProgress(10));
}

TEST(CaptionStaticTest, TogglesAndLatchesFlipOnClickOnlyWhileActive)
{
    PlaceholderHost host(120, 16);
    CCaptionStatic caption;
    ASSERT_TRUE(host.dialog.SubclassDlgItem(PlaceholderHost::kPlaceholderId, &caption));
    SetWindowText(&caption, QStringLiteral("Curves"));
    // With the toggle at 0, a click flips it to 1.
    caption.m_nToggle = 0;
    EXPECT_EQ(At(caption.grab().toImage(), 1, 1), RGB(86, 152, 233));
    QTest::mouseClick(&caption, Qt::LeftButton);
    EXPECT_EQ(caption.m_nToggle, 1);

    // With the toggle at −1, the click goes to the latch and sets m_bClicked; a second click
    // clears m_bClicked.
    caption.m_nToggle = -1;
    caption.m_nLatch = 0;
    QTest::mouseClick(&caption, Qt::LeftButton);
    EXPECT_EQ(caption.m_nLatch, 1);
    EXPECT_TRUE(caption.m_bClicked);
    QTest::mouseClick(&caption, Qt::LeftButton);
    EXPECT_FALSE(caption.m_bClicked);

    // While inactive, a click leaves the toggle alone and the caption is drawn in another colour.
    caption.m_bActive = false;
    caption.m_nToggle = 1;
    QTest::mouseClick(&caption, Qt::LeftButton);
    EXPECT_EQ(caption.m_nToggle, 1);
    EXPECT_EQ(At(caption.grab().toImage(), 1, 1), RGB(192, 192, 224));
    // With SS_CENTER set and the control active again, the corner pixel takes yet another colour,
    // so the style takes part in the choice.
    SetWindowStyle(&caption, WS_CHILD | SS_CENTER, 0);
    caption.m_bActive = true;
    EXPECT_EQ(At(caption.grab().toImage(), 1, 1), RGB(192, 128, 128));
}

class ThumbnailStaticTest : public ::testing::Test {
protected:
    ThumbnailStaticTest() { thumbnail.CreateOver(&host.dialog, host.placeholder); }

    // Selects the file and waits for its thumbnail, read beside the window.
    bool Show(const std::string& name)
    {
        thumbnail.ShowFile(QString::fromStdString(dir.File(name)));
        // qWaitFor turns the event loop so the read's result is delivered; the return value is
        // HasShownFile once loading has ended.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !thumbnail.IsLoading(); }, 30000));
        return thumbnail.HasShownFile();
    }
    // "No Thumbnail" is written over the pattern: the picture differs from the bare pattern.
    bool ShowsNoThumbnailText()
    {
        // Grabs with and without the flag, then restores it; any difference means the text was
        // drawn.
        const QImage shown = thumbnail.grab().toImage();
        const bool flag = thumbnail.m_bNoThumbnail;
        thumbnail.m_bNoThumbnail = false;
        const QImage bare = thumbnail.grab().toImage();
        thumbnail.m_bNoThumbnail = flag;
        return shown != bare;
    }

    PlaceholderHost host{150, 100};
    CThumbnailStatic thumbnail;
    TempDir dir;
};

TEST_F(ThumbnailStaticTest, AnHdrFileIsSampledAtTheControlsWidthAndFittedInside)
{
    CHdrImage hdr;
    // A 3000 × 2000 file sampled every 20th pixel gives 150 × 100, matching the control.
    MakeRampHdr(hdr, 3000, 2000);
    ASSERT_EQ(hdr.WriteRadiance(dir.File("big.hdr")), 0);
    ASSERT_TRUE(Show("big.hdr"));
    EXPECT_FALSE(thumbnail.m_bNoThumbnail);
    EXPECT_EQ(thumbnail.m_loadedSize.width, 150);  // step 20
    EXPECT_EQ(thumbnail.m_loadedSize.height, 100);
    // The picture fits inside the control less two pixels each way, 148 × 98, with a little room
    // for rounding below that.
    EXPECT_LE(thumbnail.m_image.GetWidth(), 148);
    EXPECT_LE(thumbnail.m_image.GetHeight(), 98);
    EXPECT_GE(thumbnail.m_image.GetWidth(), 146);
    EXPECT_FALSE(ShowsNoThumbnailText());
}

TEST_F(ThumbnailStaticTest, ACompressedHdrShowsItsPreviewOrItsToneMappedPixels)
{
    CHdrImage hdr;
    MakeRampHdr(hdr, 120, 80);
    ASSERT_EQ(hdr.WriteRadiance(dir.File("scene.hdr")), 0);
    ASSERT_TRUE(hdr.WriteKrv(dir.File("scene.krv")));
    ASSERT_TRUE(Show("scene.hdr"));
    CBitmapImage fromHdr;
    // Keeps a copy, because the next Show replaces m_image.
    fromHdr.CopyFrom(thumbnail.m_image);

    // Without a preview file the RGBE bytes are tone-mapped as the Radiance file is.
    ASSERT_TRUE(Show("scene.krv"));
    ASSERT_EQ(thumbnail.m_image.GetWidth(), fromHdr.GetWidth());
    ASSERT_EQ(thumbnail.m_image.GetHeight(), fromHdr.GetHeight());
    // Compares the whole 24-bit buffer, so both paths must tone-map byte for byte alike.
    EXPECT_EQ(std::memcmp(thumbnail.m_image.GetPixels(), fromHdr.GetPixels(),
                          CBitmapImage::GetBufferSize(fromHdr.GetWidth(), fromHdr.GetHeight(), 24)),
              0);

    WriteRgbPicture(dir.File("preview.png"), 60, 40, 0, 200, 0);
    // A .krp file with the same stem beside the .krv is shown instead; it is 60 wide, with green
    // 200 at byte 1.
    std::filesystem::rename(dir.File("preview.png"), dir.File("scene.krp"));
    ASSERT_TRUE(Show("scene.krv"));
    EXPECT_EQ(thumbnail.m_loadedSize.width, 60);
    EXPECT_EQ(thumbnail.m_image.GetPixels()[1], 200);
}

TEST_F(ThumbnailStaticTest, JpegsDecodeAtAReducedScale)
{
    WriteRgbPicture(dir.File("photo.JPG"), 1600, 1200, 200, 100, 50);
    ASSERT_TRUE(Show("photo.JPG"));
    EXPECT_EQ(thumbnail.m_loadedSize.width, 200);  // an eighth of the file
    EXPECT_EQ(thumbnail.m_loadedSize.height, 150);
    // The height of 150 is fitted into 98 rows, so the width becomes 200 × 98 / 150 ≈ 130.7,
    // truncated to 130.
    EXPECT_EQ(thumbnail.m_image.GetWidth(), 130);
    EXPECT_EQ(thumbnail.m_image.GetHeight(), 98);
    EXPECT_FALSE(thumbnail.m_bNoThumbnail);
}

TEST_F(ThumbnailStaticTest, ARawFileShowsItsEmbeddedJpegWithoutLeavingFilesBehind)
{
    WriteRgbPicture(dir.File("thumb.jpg"), 160, 120, 30, 60, 220);
    WriteFileBytes(dir.File("IMG_0001.dng"), MakeDng(ReadFileBytes(dir.File("thumb.jpg")), 160, 120));
    // A DNG with no embedded picture.
    WriteFileBytes(dir.File("IMG_0002.dng"), MakeDng({}, 0, 0));
    // Counts the entries in the temp folder, to show that reading the raw file leaves nothing
    // behind there.
    const auto tempEntries = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(GetTempFolder()))
            ++n;
        return n;
    };
    const int before = tempEntries();

    ASSERT_TRUE(Show("IMG_0001.dng"));
    EXPECT_FALSE(thumbnail.m_bNoThumbnail);
    EXPECT_EQ(thumbnail.m_loadedSize.width, 160);
    // The 120-row picture is fitted into 98 rows.
    EXPECT_EQ(thumbnail.m_image.GetHeight(), 98);
    EXPECT_GT(thumbnail.m_image.GetPixels()[2], 180);  // blue, as the embedded picture
    EXPECT_EQ(tempEntries(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("IMG_0001.thumb.jpg")));

    // With no embedded picture the read fails, and the pattern with its text is shown.
    EXPECT_FALSE(Show("IMG_0002.dng"));
    EXPECT_TRUE(thumbnail.m_bNoThumbnail);
    EXPECT_TRUE(ShowsNoThumbnailText());
}

TEST_F(ThumbnailStaticTest, EverythingElseShowsNoThumbnailAndNamesWithoutExtensionNothing)
{
    WriteFileBytes(dir.File("notes.txt"), {'h', 'i'});
    ASSERT_TRUE(Show("notes.txt"));
    EXPECT_TRUE(thumbnail.m_bNoThumbnail);
    EXPECT_EQ(thumbnail.m_loadedSize.width, 100);  // the pattern
    EXPECT_TRUE(ShowsNoThumbnailText());

    WriteFileBytes(dir.File("README"), {'h', 'i'});
    // A name with no extension leaves the control empty, with no pattern either.
    EXPECT_FALSE(Show("README"));
    EXPECT_FALSE(thumbnail.m_image.HasPixels());
    EXPECT_FALSE(thumbnail.m_bNoThumbnail);

    // Clear empties both the picture and the loaded size.
    thumbnail.Clear();
    EXPECT_FALSE(thumbnail.m_image.HasPixels());
    EXPECT_EQ(thumbnail.m_loadedSize.width, 0);
}

TEST_F(ThumbnailStaticTest, AFileThatCannotBeReadShowsNoThumbnail)
{
    // An eight-byte file under a .jpg name that the reader cannot decode.
    WriteFileBytes(dir.File("broken.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'});
    EXPECT_FALSE(Show("broken.jpg"));
    EXPECT_TRUE(thumbnail.m_bNoThumbnail);
    EXPECT_TRUE(ShowsNoThumbnailText());
    // A missing file also shows the pattern with its text.
    EXPECT_FALSE(Show("missing.hdr"));
    EXPECT_TRUE(ShowsNoThumbnailText());
}

// Waits without turning the event loop, so that nothing posted meanwhile is delivered.
bool WaitQuietly(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 30000)
        std::this_thread::yield();
    // Checks once more after the loop, so a timeout reports the final state.
    return condition();
}
// Every read beside the window has ended and posted whatever it had to post.
bool AllReadsEnded()
{
    return WaitQuietly([] { return CReadBeside::RunningReads() == 0; });
}

// A preview of a file the user has moved past is never shown, whether its result was already on
// its way when the newer file was asked for or arrives long after that file is shown.
TEST_F(ThumbnailStaticTest, APreviewArrivingAfterANewerRequestIsNeverShown)
{
    WriteRgbPicture(dir.File("first.jpg"), 80, 60, 20, 200, 20);
    WriteRgbPicture(dir.File("second.jpg"), 64, 48, 200, 100, 50);
    const std::string first = dir.File("first.jpg");
    // Two orders are tried: the first result is already queued before the second request, or the
    // first read is held until the second picture is shown.
    for (const bool firstHeld : {false, true}) {
        SCOPED_TRACE(firstHeld ? "first read ends after the second is shown" : "first result already posted");
        // Clears the shared caches so both files are really read in each pass.
        CFailedThumbnails::Shared().Clear();
        CDecodedThumbnails::Shared().Clear();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> firstBegan{false};
        // Runs inside the read for each file; for the first file it marks that the read has begun
        // and, in the held case, blocks until release.
        SetThumbnailReadHookForTests([&, released](const std::string& file) {
            if (file != first)
                return;
            firstBegan = true;
            if (firstHeld)
                released.wait();
        });
        int loaded = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&thumbnail, &CThumbnailStatic::Loaded, [&loaded] { ++loaded; });

        thumbnail.ShowFile(QString::fromStdString(first));
        // WaitQuietly does not turn the loop, so nothing from the first read is delivered yet.
        ASSERT_TRUE(WaitQuietly([&] { return firstBegan.load(); }));
        if (!firstHeld)
            ASSERT_TRUE(AllReadsEnded());  // its result waits in the queue, undelivered
        thumbnail.ShowFile(QString::fromStdString(dir.File("second.jpg")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded > 0; }, 30000));
        release.set_value();
        ASSERT_TRUE(AllReadsEnded());
        // Delivers whatever the first read posted; it must be dropped as stale.
        QCoreApplication::sendPostedEvents();

        // Loaded fires only for the second file, and its 64-wide picture stays.
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(thumbnail.m_loadedSize.width, 64);
        EXPECT_FALSE(thumbnail.IsLoading());
        QObject::disconnect(counting);
        // Removes the hook so that later tests read normally.
        SetThumbnailReadHookForTests({});
    }
}

// A costly failure is paid once: the same file (same size and time) shows "No Thumbnail"
// without being read again, even where a read would now succeed; a changed file is read.
TEST_F(ThumbnailStaticTest, AFailedThumbnailIsNotReadAgainUntilTheFileChanges)
{
    const std::string path = dir.File("swapped.jpg");
    WriteRgbPicture(path, 64, 48, 200, 100, 50);
    const std::vector<std::uint8_t> good = ReadFileBytes(path);
    std::vector<std::uint8_t> broken = good;
    // Zeroing every byte after the first four makes the read fail.
    std::fill(broken.begin() + 4, broken.end(), std::uint8_t(0));
    WriteFileBytes(path, broken);
    const auto stamp = std::filesystem::last_write_time(path);
    EXPECT_FALSE(Show("swapped.jpg"));

    WriteFileBytes(path, good);
    // Putting back the old time, with the size unchanged, makes the file look untouched, so the
    // cached failure is used and no read happens.
    std::filesystem::last_write_time(path, stamp);
    EXPECT_FALSE(Show("swapped.jpg"));
    EXPECT_TRUE(thumbnail.m_bNoThumbnail);

    // A later write time counts as a changed file, so it is read again.
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(2));
    EXPECT_TRUE(Show("swapped.jpg"));
    EXPECT_FALSE(thumbnail.m_bNoThumbnail);
}

// A read whose reader was lost (killed from outside, or not started) says nothing about the
// file: the next selection reads it again.
TEST_F(ThumbnailStaticTest, AFileWhoseReaderWasLostIsReadAgain)
{
    CFailedThumbnails::Shared().Clear();
    CDecodedThumbnails::Shared().Clear();
    WriteRgbPicture(dir.File("a.jpg"), 64, 48, 200, 100, 50);
    // Pointing the reader at a path that does not exist makes the read lose its reader.
    CReaderDoor::SetReaderForTesting(dir.File("no-reader"));
    EXPECT_FALSE(Show("a.jpg"));
    EXPECT_TRUE(thumbnail.m_bNoThumbnail);
    CReaderDoor::SetReaderForTesting("");
    // With the usual reader back, the file is read again, because the lost read was not recorded
    // as a failure.
    EXPECT_TRUE(Show("a.jpg"));
    EXPECT_EQ(thumbnail.m_loadedSize.width, 64);
}
