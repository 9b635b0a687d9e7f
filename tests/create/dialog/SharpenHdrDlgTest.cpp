/*
 * Checks the Sharpen HDR dialog on a made-up 400 x 300 picture of four bytes per pixel. SetUp
 * fills the picture, keeps a copy of its bytes and hands the picture to the dialog, which shows a
 * 267 x 215 crop of it as a preview. The tests drive the dialog modally. After OK, the picture and
 * the stored settings change only when ApplyToPicture runs, while Cancel or a refused value leaves
 * both as they were. Stored returns -1 for a key that was never written.
 */
#include "EditDialogFixture.h"

#include "create/dialog/SharpenHdrDlg.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/SkinSlider.h"

#include <memory>

namespace {
// A width x height picture with detail everywhere: mantissas from the position, exponent 128.
void FillPicture(CHdrImage& image, int width, int height)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
            // Red ramps with x and blue with y, both within 128 to 255, and green alternates 128
            // and 228 in 4 x 4 blocks; at x = 30 red is 128 + 150 % 128 = 150.
            p[0] = std::uint8_t(128 + (x * 5) % 128);
            p[1] = std::uint8_t(128 + ((x / 4 + y / 4) % 2) * 100);
            p[2] = std::uint8_t(128 + (y * 3) % 128);
            p[3] = 128;
        }
    image.AdoptPixels(std::move(pixels), width, height);
}

std::vector<std::uint8_t> PixelsOf(const CHdrImage& image)
{
    // Copies every byte of the picture so whole pictures can be compared for equality.
    return {image.GetData(), image.GetData() + image.GetPixelCount() * 4};
}

int Stored(const char* key) { return CProfile::GetProfileInt(ProfileKeys::kEff, key, -1); }

class SharpenHdrDlgTest : public EditDialogTest {
protected:
    void SetUp() override
    {
        EditDialogTest::SetUp();
        FillPicture(m_image, 400, 300);
        m_before = PixelsOf(m_image);
        // Set before RunModal because the dialog builds its preview from this picture as it opens.
        m_dialog.m_pHdr = &m_image;
    }
    QString Text(int id) const { return Edit(m_dialog, id)->text(); }
    CSkinSlider* Slider(int id) const { return qobject_cast<CSkinSlider*>(m_dialog.GetSkinControl(id)); }
    void PressOk()
    {
        QWidget* ok = m_dialog.GetDlgItem(IDOK);
        ok->setFocus();
        PressEnter(ok);
    }

    CHdrImage m_image;
    std::vector<std::uint8_t> m_before;
    CSharpenHdrDlg m_dialog;
};
}  // namespace

TEST_F(SharpenHdrDlgTest, FirstUseShowsTheDefaultsAndTwoRows)
{
    RunModal(m_dialog, [this]() {
        EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Sharpen HDR"));
        EXPECT_EQ(GetWindowText(m_dialog.GetDlgItem(IDC_SHARPEN_AMOUNT_LABEL)), QStringLiteral("Amount"));
        EXPECT_EQ(GetWindowText(m_dialog.GetDlgItem(IDC_SHARPEN_RADIUS_LABEL)), QStringLiteral("Radius"));
        EXPECT_EQ(Text(IDC_SHARPEN_AMOUNT_EDIT), QStringLiteral("20.00"));
        EXPECT_EQ(Text(IDC_SHARPEN_RADIUS_EDIT), QStringLiteral("1.50"));
        // Slider positions hold the amount in whole units and the radius in tenths, so 1.50 sits
        // at 15.
        EXPECT_EQ(Slider(IDC_SHARPEN_AMOUNT)->GetPos(), 20);
        EXPECT_EQ(Slider(IDC_SHARPEN_RADIUS)->GetPos(), 15);
        for (int id : {IDC_SHARPEN_ROW3, IDC_SHARPEN_ROW3_EDIT, IDC_SHARPEN_ROW4_LABEL})
            EXPECT_TRUE(m_dialog.GetSkinControl(id)->isHidden()) << id;
        // The crop starts centred: 400 x 300 under a 267 x 215 preview.
        EXPECT_EQ(m_dialog.m_nPanX, 200 - 133);
        // 107 is half of the 215-pixel preview height rounded down, as 133 is of the 267 width.
        EXPECT_EQ(m_dialog.m_nPanY, 150 - 107);
        // The crop can move from 0 to 400 - 267 = 133.
        EXPECT_EQ(Slider(IDC_SHARPEN_PAN_X)->GetRangeMax(), 400 - 267);
        EXPECT_EQ(m_dialog.m_preview.m_image.GetWidth(), 267);
        m_dialog.EndDialog(IDCANCEL);
    });
}

// Enter with the focus on a slider presses OK: the picture is sharpened and 1.55 is kept as 15.
TEST_F(SharpenHdrDlgTest, OkSharpensAndStoresTheSettings)
{
    const int result = RunModal(m_dialog, [this]() {
        Type(m_dialog, IDC_SHARPEN_RADIUS_EDIT, QStringLiteral("1.55"));
        Slider(IDC_SHARPEN_PAN_X)->setFocus();
        PressEnter(Slider(IDC_SHARPEN_PAN_X));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(PixelsOf(m_image), m_before);  // not yet: the work runs once the dialog is gone
    EXPECT_EQ(Stored(ProfileKeys::kSharpAmount), -1);
    // The sharpening and the writing of the settings both happen here.
    ASSERT_TRUE(m_dialog.ApplyToPicture());
    EXPECT_NE(PixelsOf(m_image), m_before);
    EXPECT_EQ(Stored(ProfileKeys::kSharpAmount), 20);
    EXPECT_EQ(Stored(ProfileKeys::kSharpRadius), 15);

    CHdrImage expected;
    FillPicture(expected, 400, 300);
    // Byte-identical only if the typed 1.55 is what the work used, though the radius is stored in
    // tenths as 15.
    CSharpenHdrEngine::SharpenHdr(&expected, 20.0, 1.55);
    EXPECT_EQ(PixelsOf(m_image), PixelsOf(expected));
}

TEST_F(SharpenHdrDlgTest, CancelAfterPreviewingChangesAndStoresNothing)
{
    const int result = RunModal(m_dialog, [this]() {
        // The preview holds three bytes per pixel.
        const std::vector<std::uint8_t> first(m_dialog.m_preview.m_image.GetPixels(),
                                              m_dialog.m_preview.m_image.GetPixels() + 267 * 215 * 3);
        Type(m_dialog, IDC_SHARPEN_AMOUNT_EDIT, QStringLiteral("90"));
        // Lets the preview redraw for the new amount before it is compared.
        QCoreApplication::processEvents();
        EXPECT_FALSE(std::equal(first.begin(), first.end(), m_dialog.m_preview.m_image.GetPixels()));
        Slider(IDC_SHARPEN_PAN_X)->SetPosAndNotify(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_dialog.m_nPanX, 0);
        // Escape ends the modal loop as Cancel.
        QTest::keyClick(&m_dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(PixelsOf(m_image), m_before);
    EXPECT_EQ(Stored(ProfileKeys::kSharpAmount), -1);
    EXPECT_EQ(Stored(ProfileKeys::kSharpRadius), -1);
}

TEST_F(SharpenHdrDlgTest, ANonNumberKeepsTheDialogOpenAndThePictureAsItWas)
{
    RunModal(m_dialog, [this]() {
        Type(m_dialog, IDC_SHARPEN_AMOUNT_EDIT, QStringLiteral("lots"));
        // Cleared after typing so only the message from OK is counted.
        m_messages.clear();
        PressOk();
        EXPECT_TRUE(m_dialog.isVisible());
        EXPECT_EQ(m_messages, std::vector<std::string>{"Please enter a number."});
        EXPECT_EQ(m_dialog.focusWidget(), m_dialog.GetDlgItem(IDC_SHARPEN_AMOUNT_EDIT));
        m_dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(PixelsOf(m_image), m_before);
    EXPECT_EQ(Stored(ProfileKeys::kSharpAmount), -1);
}

TEST_F(SharpenHdrDlgTest, StoredSettingsOutsideTheRangesAreLimited)
{
    // 500 and -4 lie outside the ranges; the dialog opens with them limited to 100 and 0.
    CProfile::WriteProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpAmount, 500);
    CProfile::WriteProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpRadius, -4);
    RunModal(m_dialog, [this]() {
        EXPECT_EQ(Text(IDC_SHARPEN_AMOUNT_EDIT), QStringLiteral("100.00"));
        EXPECT_EQ(Text(IDC_SHARPEN_RADIUS_EDIT), QStringLiteral("0.00"));
        EXPECT_EQ(m_dialog.m_dAmount, 100.0);
        EXPECT_EQ(m_dialog.m_dRadius, 0.0);
        m_dialog.EndDialog(IDCANCEL);
    });
}

// A picture smaller than the preview sits centred with black around it; nothing pans.
TEST_F(SharpenHdrDlgTest, ASmallPictureSitsCentredOnBlack)
{
    CHdrImage small;
    FillPicture(small, 50, 40);
    m_dialog.m_pHdr = &small;
    RunModal(m_dialog, [this]() {
        // Centring a 50-pixel width under the 267-pixel preview gives a pan of 25 - 133 = -108.
        EXPECT_EQ(m_dialog.m_nPanX, 25 - 133);
        EXPECT_EQ(m_dialog.m_nPanY, 20 - 107);
        EXPECT_FALSE(Slider(IDC_SHARPEN_PAN_X)->IsSliderEnabled());
        // Moving the height slider leaves the pan where it was.
        Slider(IDC_SHARPEN_PAN_Y)->SetPosAndNotify(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_dialog.m_nPanY, 20 - 107);
        const CBitmapImage& preview = m_dialog.m_preview.m_image;
        const std::uint8_t* corner = preview.GetPixels();
        // Row 107, column 133 of the 267-wide preview at three bytes per pixel: the centre, where
        // the picture is.
        const std::uint8_t* centre = preview.GetPixels() + (std::size_t(107) * 267 + 133) * 3;
        EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
        EXPECT_GT(centre[0] + centre[1] + centre[2], 0);
        m_dialog.EndDialog(IDCANCEL);
    });
}
