// The filter, Kelvin and colour-match pickers of the Tone Mapping dialog, driven as the grid
// reports picks, with the file dialogs replaced and the profile folder a temporary one.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/archive/ToneSettingsFile.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/engine/ToneSettingsTransfer.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"

#include "QtTestApp.h"
#include "TempDir.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Replaces the file and name prompts with fixed answers, and records the type of each finished
// render in m_finished.
class PickerTestDlg : public CToneMapDlg {
public:
    QString m_imagePath;
    QString m_presetName;
    std::vector<int> m_finished;
    PickerTestDlg()
    {
        connect(this, &CToneMapDlg::RenderFinished, [this](int type) { m_finished.push_back(type); });
    }

protected:
    QString AskMatchImagePath() override { return m_imagePath; }
    // An empty m_presetName acts as a cancelled prompt: it returns false and nothing is stored.
    bool AskPresetName(QString& name) override
    {
        name = m_presetName;
        return !name.isEmpty();
    }
    // Also the path OnLoadSettings reads; the last test sets it to a settings file.
    QString AskSettingsPath(bool) override { return m_imagePath; }
};

class ToneMapDlgPickersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests set m_answer to IDYES to confirm a deletion.
        m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            m_messages.push_back(text);
            return m_answer;
        });
        std::vector<std::uint16_t> rgb(160 * 100 * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = std::uint16_t(i % 3 == 2 ? 40000 : 900 + (i * 37) % 20000);
        m_source.FromRgb48(rgb.data(), 160, 100);
        m_dialog.m_pSourceHdr = &m_source;
        ASSERT_TRUE(m_dialog.Create(IDD_TONEMAP, nullptr));
        m_dialog.KillTimer(0);
        // Profiles and Last_File.tmp land in the temporary folder.
        m_dialog.m_strProfileFolder = m_folder.Path();
        // One quick render, then m_finished is cleared so each test sees only its own renders.
        m_dialog.OnQuick();
        m_dialog.m_finished.clear();
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        SetMessageBoxHandler(m_previous);
    }
    void Pick(CThumbnailGrid& picker, int index)
    {
        // The grid reports a pick as SB_ENDSCROLL with the index as the value; processing events
        // delivers it.
        PostHScroll(&picker, SB_ENDSCROLL, index);
        QApplication::processEvents();
    }
    // Read through the "text" property, so any control type that has one will serve.
    QString Text(int id) { return m_dialog.GetSkinControl(id)->property("text").toString(); }
    // A warm picture written where "Load Image" finds it.
    QString WarmPicture()
    {
        std::vector<std::uint8_t> rgb(90 * 60 * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = std::uint8_t(i % 3 == 0 ? 230 : i % 3 == 1 ? 140 : 50) - std::uint8_t(i % 17);
        CBitmapImage picture;
        picture.CreateFromRgb24(rgb.data(), 90, 60);
        const std::string path = m_pictures.File("warm.png");
        picture.Save(path, IMAGE_PNG);
        return QString::fromStdString(path);
    }

    bool m_appReady = (TestApplication(), true);
    CHdrImage m_source;
    PickerTestDlg m_dialog;
    TempDir m_folder;
    TempDir m_pictures;
    std::vector<std::string> m_messages;
    int m_answer = IDOK;
    MessageBoxHandler m_previous;
};

TEST_F(ToneMapDlgPickersTest, APickRefreshesWithoutRendering)
{
    m_dialog.OnFilterButton();
    ASSERT_TRUE(m_dialog.IsPickerOpen(m_dialog.m_filterPicker));
    // 26 filters, and the preview stays hidden while the picker is open.
    EXPECT_EQ(m_dialog.m_filterPicker.GetCount(), 26);
    EXPECT_FALSE(m_dialog.m_preview.isVisible());
    Pick(m_dialog.m_filterPicker, 8);
    EXPECT_EQ(m_dialog.m_nFilter, 8);
    EXPECT_EQ(Text(IDC_TM_FILTER), QStringLiteral("Filter: Sepia"));
    EXPECT_FALSE(m_dialog.IsPickerOpen(m_dialog.m_filterPicker));
    EXPECT_TRUE(m_dialog.m_preview.isVisible());
    // The pick refreshes the preview, but no render finishes.
    EXPECT_TRUE(m_dialog.m_finished.empty());
    const std::uint8_t* p = m_dialog.m_previewImage.GetPixels();
    // The first channel must sit 30 above the second, capped at 255: with a second channel of 240
    // the difference is 15.
    EXPECT_EQ(p[0] - p[1], std::min(30, 255 - p[1]));
}

TEST_F(ToneMapDlgPickersTest, OnePickerAtATimeAndIndicesChecked)
{
    m_dialog.OnFilterButton();
    // Opening the Kelvin picker closes the filter picker.
    m_dialog.OnKelvin();
    EXPECT_FALSE(m_dialog.IsPickerOpen(m_dialog.m_filterPicker));
    ASSERT_TRUE(m_dialog.IsPickerOpen(m_dialog.m_kelvinPicker));
    EXPECT_EQ(m_dialog.m_kelvinPicker.GetCount(), 36);
    EXPECT_EQ(m_dialog.m_kelvinPicker.GetItemName(1), QStringLiteral("3200K"));
    Pick(m_dialog.m_kelvinPicker, 35);
    EXPECT_EQ(Text(IDC_TM_KELVIN), QStringLiteral("30000K"));

    const struct {
        int index;
        int expected;
    } cases[] = {{0, 0}, {35, 35}, {36, 0}, {999, 0}};
    for (const auto& c : cases) {
        m_dialog.OnKelvin();
        Pick(m_dialog.m_kelvinPicker, c.index);
        EXPECT_EQ(m_dialog.m_nKelvinIndex, c.expected) << c.index;
    }
    // Two calls open and then close the picker, and the preview returns.
    m_dialog.OnKelvin();
    m_dialog.OnKelvin();
    EXPECT_FALSE(m_dialog.IsPickerOpen(m_dialog.m_kelvinPicker));
    EXPECT_TRUE(m_dialog.m_preview.isVisible());
}

TEST_F(ToneMapDlgPickersTest, LoadStoreDeleteAndCancel)
{
    m_dialog.m_imagePath = WarmPicture();
    m_dialog.OnMatchColor();
    // Four items before any profile is stored.
    ASSERT_EQ(m_dialog.m_matchPicker.GetCount(), 4);
    Pick(m_dialog.m_matchPicker, CToneMapDlg::kMatchItemLoad);
    EXPECT_EQ(m_dialog.m_bColorMatch, 1);
    EXPECT_TRUE(m_dialog.m_preview.m_inset.HasPixels());
    // Loading leaves Last_File.tmp in the profile folder and renders nothing.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(m_folder.File("Last_File.tmp"))));
    EXPECT_TRUE(m_dialog.m_finished.empty());

    m_dialog.m_presetName = QStringLiteral("Warm:Sky*");
    m_dialog.OnMatchColor();
    Pick(m_dialog.m_matchPicker, CToneMapDlg::kMatchItemStore);
    // The ':' and '*' in the name become '_'.
    const std::string stored = m_folder.File("Warm_Sky_.cmf");
    ASSERT_TRUE(std::filesystem::exists(stored));
    // The picker reopened with the new profile and the last file.
    ASSERT_TRUE(m_dialog.IsPickerOpen(m_dialog.m_matchPicker));
    ASSERT_EQ(m_dialog.m_matchPicker.GetCount(), 6);
    // The display name shows '_' as spaces, so "Warm_Sky_" reads "Warm Sky ".
    EXPECT_EQ(ProfileDisplayName(m_dialog.m_matchPicker.GetItemName(4).toStdString()), "Warm Sky ");

    // Selects the stored profile before deleting it; the IDYES answer then confirms the deletion.
    Pick(m_dialog.m_matchPicker, 4);
    m_answer = IDYES;
    m_dialog.OnMatchColor();
    Pick(m_dialog.m_matchPicker, CToneMapDlg::kMatchItemDelete);
    ASSERT_FALSE(m_messages.empty());
    // The message names the profile as displayed; the stored file goes but Last_File.tmp stays.
    EXPECT_NE(m_messages.back().find("deleted: Warm Sky \n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(stored));
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("Last_File.tmp")));

    m_dialog.OnMatchColor();
    Pick(m_dialog.m_matchPicker, CToneMapDlg::kMatchItemCancel);
    // Cancel switches matching off and clears the inset.
    EXPECT_EQ(m_dialog.m_bColorMatch, 0);
    EXPECT_FALSE(m_dialog.m_preview.m_inset.HasPixels());
}

TEST_F(ToneMapDlgPickersTest, StoringWithoutAMatchSaysSo)
{
    m_dialog.m_presetName = QStringLiteral("Anything");
    m_dialog.StoreMatchPreset();
    ASSERT_EQ(m_messages.size(), 1u);
    // rfind starting at position 0 tests for a prefix.
    EXPECT_EQ(m_messages[0].rfind("Cannot Store Preset!", 0), 0u);
    EXPECT_EQ(m_folder.EntryCount(), 0);
}

TEST_F(ToneMapDlgPickersTest, AStreamNamingAMissingProfileSwitchesMatchingOff)
{
    ToneSettings settings = CaptureToneSettings(m_dialog);
    settings.hasColorGroup = true;
    settings.colorMatch = 1;
    // A Windows path to a profile that does not exist; the message keeps only its file name.
    settings.matchProfile = "C:\\Old\\Gone.cmf";
    settings.matchStrength = 0.5f;
    ASSERT_TRUE(WriteToneSettingsFile(m_pictures.File("in.krs"), settings));
    m_dialog.m_imagePath = QString::fromStdString(m_pictures.File("in.krs"));
    m_dialog.OnLoadSettings();
    EXPECT_EQ(m_dialog.m_bColorMatch, 0);
    ASSERT_EQ(m_messages.size(), 1u) << (m_messages.empty() ? "" : m_messages[0]);
    EXPECT_EQ(m_messages[0], "Color Match profile not found:\nGone.cmf");
}

}  // namespace
