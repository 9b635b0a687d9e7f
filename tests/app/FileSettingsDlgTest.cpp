/*
 * Tests the file settings pane against the document it shows: its slice and tone previews,
 * sliders, exposure edit, curve, info text and navigator frame. The fixture builds a picture in
 * memory and hands it to the document. Show then creates the dialog and attaches the document.
 * Deliver flushes the dialog's posted events, so renders queued by a control have happened before
 * a check. Expected images are rendered independently: the HDR is resampled to the size of the
 * document's reduced copy, then rendered with the same stretch, or the same exposure, gamma and
 * curve.
 */
#include "AppTestSupport.h"
#include "app/FileSettingsDlg.h"
#include "app/TonalithDoc.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "ui/SkinEdit.h"
#include "ui/SkinSlider.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstring>

namespace {

// Copies three bytes per pixel so images compare by value; an image without pixels gives an empty
// vector, which also equals another empty one.
std::vector<std::uint8_t> Rgb(const CBitmapImage& image)
{
    const std::uint8_t* pixels = image.GetPixels();
    return pixels ? std::vector<std::uint8_t>(pixels, pixels + std::size_t(image.GetWidth()) * image.GetHeight() * 3)
                  : std::vector<std::uint8_t>();
}

class FileSettingsDlgTest : public AppTestBase {
protected:
    // Exponents across the width span about 16 stops, so every stretch changes the picture.
    void LoadPicture(CTonalithDoc& doc, int width, int height)
    {
        // Four bytes per pixel; the first three vary with x and y so that neighbouring pixels
        // differ.
        PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
                p[0] = std::uint8_t(128 + x % 128);
                p[1] = std::uint8_t(128 + y % 128);
                p[2] = 200;
                // 16 * x / width runs from 0 to 15 since x < width: with width 300, x = 299 gives
                // 4784 / 300 = 15, so the fourth byte spans 120 to 135.
                p[3] = std::uint8_t(120 + 16 * x / width);
            }
        doc.m_hdr.AdoptPixels(std::move(pixels), width, height);
        // The histogram is computed here so that the dialog has one to copy into its curve
        // control.
        doc.m_hdr.ComputeHistogram(255, 1);
        doc.RebuildDisplay(0.0f);
    }

    void Show()
    {
        // Created first and attached afterwards: attaching to a created dialog builds the previews
        // at once, whereas attaching before creation only stores the document.
        ASSERT_TRUE(m_dlg.Create(IDD_FILE_SETTINGS, nullptr));
        m_dlg.SetDocument(&m_doc);
    }

    CSkinSlider* Slider(int id) { return qobject_cast<CSkinSlider*>(m_dlg.GetSkinControl(id)); }
    void Deliver() { QCoreApplication::sendPostedEvents(&m_dlg); }

    // What the document's reduced copy gives when rendered with these values.
    std::vector<std::uint8_t> ExpectedSlice(float stretch)
    {
        CHdrImage copy;
        // The size is taken from the document's own reduced copy, so the expected bytes line up
        // one for one with what the dialog rendered.
        copy.ResampleFrom(m_doc.m_hdr, m_doc.m_sliceCopy.GetWidth(), m_doc.m_sliceCopy.GetHeight());
        std::vector<std::uint8_t> rgb(copy.GetPixelCount() * 3);
        copy.ToDisplayRgb(rgb.data(), copy.GetWidth(), copy.GetHeight(), stretch);
        return rgb;
    }
    std::vector<std::uint8_t> ExpectedTone(float exposure, float gamma, const std::uint8_t* curve)
    {
        CHdrImage copy;
        copy.ResampleFrom(m_doc.m_hdr, m_doc.m_toneCopy.GetWidth(), m_doc.m_toneCopy.GetHeight());
        std::vector<std::uint8_t> rgb(copy.GetPixelCount() * 3);
        copy.ToDisplayExponential(rgb.data(), copy.GetWidth(), copy.GetHeight(), exposure, gamma, curve);
        return rgb;
    }

    // One press, a single move and a release sent directly to the widget; the move carries no
    // button of its own but reports the left button as held.
    void Drag(QWidget* widget, QPoint from, QPoint to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &press);
        QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, widget->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(widget, &release);
    }

    CTonalithDoc m_doc;
    CFileSettingsDlg m_dlg;
};

// The cases trace the fit: 400 x 200 in 218 x 164 is wide, so the width is 218 and the height 218
// * 200 / 400 = 109; 100 x 1000 is tall, so the height is 164 and the width trunc(164 * 100 /
// 1000) = 16; 300 x 500 gives trunc(164 * 300 / 500) = 98.
TEST(FileSettingsPreviewSize, FitsThePictureInFloatingPointAndNeverVanishes)
{
    const struct {
        int pw, ph, width, height;
        QSize expected;
    } cases[] = {
        {218, 164, 400, 200, {218, 109}},     // wide: full width
        {218, 164, 100, 1000, {16, 164}},     // tall: full height, w = trunc(ph * W / H)
        {100, 100, 3, 10, {30, 100}},         // ph / (H / W) would give 29.999...
        {218, 164, 300, 500, {98, 164}},      // an integer H / W would give 164
        {218, 164, 218, 164, {218, 164}},     // exact fit
        {218, 164, 60000, 1, {218, 1}},       // a line: still one row
        {218, 164, 1, 60000, {1, 164}},       // a column: still one column
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileSettingsDlg::PreviewSize(c.pw, c.ph, c.width, c.height), c.expected)
            << c.width << " x " << c.height << " in " << c.pw << " x " << c.ph;
}

TEST_F(FileSettingsDlgTest, RefreshBuildsBothPreviewsFromTheHeader)
{
    LoadPicture(m_doc, 400, 200);
    m_doc.m_hdr.SetExposure(1.5f);
    Show();
    EXPECT_EQ(m_dlg.m_slicePreview.m_image.GetWidth(), 218);
    EXPECT_EQ(m_dlg.m_slicePreview.m_image.GetHeight(), 109);
    EXPECT_EQ(Rgb(m_dlg.m_slicePreview.m_image), ExpectedSlice(0.0f));
    EXPECT_EQ(Rgb(m_dlg.m_tonePreview.m_image), ExpectedTone(1.5f, 2.2f, m_dlg.m_curve.GetLut()));
    // Slider positions hold a hundred times the value, so exposure 1.5 sits at 150 and gamma 2.2
    // at 220; the slice slider starts at 128, the position of zero stretch.
    EXPECT_EQ(m_dlg.GetSliderPos(IDC_FS_SLICE), 128);
    EXPECT_EQ(m_dlg.GetSliderPos(IDC_FS_EXPOSURE), 150);
    EXPECT_EQ(m_dlg.GetSliderPos(IDC_FS_GAMMA), 220);
    EXPECT_EQ(qobject_cast<CSkinEdit*>(m_dlg.GetSkinControl(IDC_FS_EXPOSURE_EDIT))->text(), QStringLiteral("1.50"));
    EXPECT_EQ(m_dlg.m_info.toPlainText(), QStringLiteral("Exposure: 1.5 \nGamma: 2.2"));
    std::uint8_t histogram[256] = {};
    m_doc.m_hdr.GetHistogramBytes(histogram);
    EXPECT_EQ(std::memcmp(m_dlg.m_curve.m_histogram, histogram, 256), 0);
    EXPECT_GT(*std::max_element(std::begin(histogram), std::end(histogram)), 0);
    // The curve is an offset curve: flat through the middle.
    EXPECT_EQ(m_dlg.m_curve.GetLut()[0], 128);
    EXPECT_EQ(m_dlg.m_curve.GetLut()[255], 128);
}

TEST_F(FileSettingsDlgTest, TypedExposureMovesTheSliderAndRenders)
{
    LoadPicture(m_doc, 300, 200);
    Show();
    QWidget* edit = m_dlg.GetSkinControl(IDC_FS_EXPOSURE_EDIT);
    qobject_cast<CSkinEdit*>(edit)->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2.5"));
    Deliver();
    EXPECT_EQ(m_dlg.GetSliderPos(IDC_FS_EXPOSURE), 250);
    const auto expected = ExpectedTone(2.5f, 2.2f, m_dlg.m_curve.GetLut());
    EXPECT_NE(expected, ExpectedTone(1.0f, 2.2f, m_dlg.m_curve.GetLut()));
    EXPECT_EQ(Rgb(m_doc.m_toneImage), expected);
    EXPECT_EQ(Rgb(m_dlg.m_tonePreview.m_image), expected);
    // Enter in a pane's edit does not close the pane.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(m_dlg.isVisible());
}

TEST_F(FileSettingsDlgTest, SliceSliderStretchesTheDisplayRangeOnRelease)
{
    LoadPicture(m_doc, 300, 200);
    Show();
    const struct {
        int position;
        float stretch;
    } cases[] = {{0, 1.0f}, {256, -1.0f}, {64, 0.5f}, {128, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(CFileSettingsDlg::SliceStretch(c.position), c.stretch);
        Slider(IDC_FS_SLICE)->SetPosAndNotify(c.position);
        Deliver();
        EXPECT_EQ(Rgb(m_doc.m_sliceImage), ExpectedSlice(c.stretch)) << c.position;
        EXPECT_EQ(Rgb(m_dlg.m_slicePreview.m_image), Rgb(m_doc.m_sliceImage)) << c.position;
    }
    EXPECT_NE(ExpectedSlice(1.0f), ExpectedSlice(-1.0f));
    // Only the release renders: a drag in progress leaves the picture alone.
    const auto before = Rgb(m_doc.m_sliceImage);
    // SetPos moves the thumb without notifying, and the thumb-track notice alone must not render.
    Slider(IDC_FS_SLICE)->SetPos(0);
    Slider(IDC_FS_SLICE)->Notify(SB_THUMBTRACK);
    Deliver();
    EXPECT_EQ(Rgb(m_doc.m_sliceImage), before);
}

TEST_F(FileSettingsDlgTest, CurveEditRendersWithTheMovedExposure)
{
    LoadPicture(m_doc, 300, 200);
    Show();
    // Position 300 is exposure 3.0, the value the expected tone image uses below.
    Slider(IDC_FS_EXPOSURE)->SetPosAndNotify(300);
    Deliver();
    const int w = m_dlg.m_curve.width();
    const int h = m_dlg.m_curve.height();
    // Dragging the curve's centre up to a sixth of its height must lift the middle of the table
    // well above its flat 128.
    Drag(&m_dlg.m_curve, QPoint(w / 2, h / 2), QPoint(w / 2, h / 6));
    Deliver();
    EXPECT_GT(m_dlg.m_curve.GetLut()[128], 150);
    EXPECT_EQ(Rgb(m_doc.m_toneImage), ExpectedTone(3.0f, 2.2f, m_dlg.m_curve.GetLut()));
    EXPECT_EQ(Rgb(m_dlg.m_tonePreview.m_image), Rgb(m_doc.m_toneImage));
}

TEST_F(FileSettingsDlgTest, WithoutPictureOrDocumentThePreviewsAreEmpty)
{
    LoadPicture(m_doc, 300, 200);
    Show();
    ASSERT_TRUE(m_dlg.m_slicePreview.m_image.HasPixels());
    ASSERT_NE(m_dlg.m_slicePreview.m_pDocument, nullptr);
    CTonalithDoc empty;
    for (CTonalithDoc* doc : {&empty, static_cast<CTonalithDoc*>(nullptr)}) {
        // Reattached on each pass so that every detach starts from filled previews, histogram and
        // info text.
        m_dlg.SetDocument(&m_doc);
        m_dlg.SetDocument(doc);
        EXPECT_FALSE(m_dlg.m_slicePreview.m_image.HasPixels());
        EXPECT_FALSE(m_dlg.m_tonePreview.m_image.HasPixels());
        EXPECT_TRUE(std::all_of(std::begin(m_dlg.m_curve.m_histogram), std::end(m_dlg.m_curve.m_histogram),
                                [](std::uint8_t v) { return v == 0; }));
        EXPECT_TRUE(m_dlg.m_info.toPlainText().isEmpty());
    }
    // A pane without a document no longer pans the old one's view.
    EXPECT_EQ(m_dlg.m_slicePreview.m_pDocument, nullptr);
    // With no document attached, moving the slice slider and delivering its events must still go
    // through.
    Slider(IDC_FS_SLICE)->SetPosAndNotify(0);
    Deliver();
}

TEST_F(FileSettingsDlgTest, BeforeTheFirstShowTheDocumentIsOnlyKept)
{
    LoadPicture(m_doc, 300, 200);
    m_dlg.SetDocument(&m_doc);
    EXPECT_EQ(m_dlg.GetDocument(), &m_doc);
    EXPECT_FALSE(m_doc.m_sliceCopy.HasData());
    // Before Create neither call may render into the document, so its tone image stays empty.
    m_dlg.RefreshTonePreview();
    m_dlg.UpdateNavigator();
    EXPECT_FALSE(m_doc.m_toneImage.HasPixels());

    ASSERT_TRUE(m_dlg.Create(IDD_FILE_SETTINGS, nullptr));
    EXPECT_TRUE(m_doc.m_sliceCopy.HasData());
    EXPECT_TRUE(m_dlg.m_slicePreview.m_image.HasPixels());
    EXPECT_TRUE(m_dlg.m_tonePreview.m_image.HasPixels());
}

TEST_F(FileSettingsDlgTest, NavigatorFramesTheVisibleRectangleScaledToThePreview)
{
    // The scale is 218 / 436 = 0.5, so the frame of a visible rectangle is each edge halved.
    LoadPicture(m_doc, 436, 218);  // shown at 218 x 109: half size
    m_doc.m_rcVisible = CRect(0, 0, 218, 100);
    Show();
    const CRect& frame = m_dlg.m_slicePreview.m_rcNavigator;
    EXPECT_EQ(frame.right, 109);  // framed from the first show on
    EXPECT_EQ(frame.bottom, 50);
    m_doc.m_rcVisible = CRect(100, 50, 301, 151);
    m_dlg.UpdateNavigator();
    EXPECT_EQ(frame.left, 50);
    EXPECT_EQ(frame.top, 25);
    // 301 * 0.5 = 150.5 becomes 150, and likewise the bottom, 151 * 0.5 = 75.5, becomes 75.
    EXPECT_EQ(frame.right, 150);  // 150.5 truncated
    EXPECT_EQ(frame.bottom, 75);
}

}  // namespace
