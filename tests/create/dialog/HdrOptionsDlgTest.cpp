/*
 * Checks the HDR Options dialog with its settings and data kept in a private folder. It covers
 * whether choosing Custom weighting recalculates at once, that custom curves saved on OK come back
 * in a later dialog, and that a damaged last curve gives the default with a note. It also checks
 * that a failed save is reported while OK still closes. Each test starts without last.wp or
 * last.cp, and Open hands the dialog the fixture's two tables, which the dialog fills and the
 * tests then read.
 */
#include "DialogTestRig.h"

#include "create/dialog/HdrOptionsDlg.h"
#include "platform/qt/AppFolders.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "platform/archive/CurveFile.h"
#include "ui/SkinButton.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class HdrOptionsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before TestApplication and WritableDataFolder so the XDG variables already point
        // into the private folder when they are looked up.
        IsolatedHome();
        TestApplication();
        folder = WritableDataFolder().toStdString();
        ASSERT_FALSE(folder.empty());
        QFile::remove(QString::fromStdString(folder + "/last.wp"));
        QFile::remove(QString::fromStdString(folder + "/last.cp"));
    }
    void Open(CHdrOptionsDlg& dialog, int weighting, int response)
    {
        dialog.m_nWeighting = weighting;
        dialog.m_nResponse = response;
        // The tables belong to the fixture and outlive the dialog, so the tests can still read
        // what it wrote after DestroyWindow.
        dialog.m_pWeightingTable = &weights;
        dialog.m_pResponseTable = &responses;
        ASSERT_TRUE(dialog.Create(nullptr));
    }
    static void Click(CHdrOptionsDlg& dialog, int id)
    {
        qobject_cast<CSkinButton*>(dialog.GetSkinControl(id))->click();
    }

    ScriptedMessages messages;
    std::string folder;
    // All zero at first, so any entry above zero was written by the dialog; the length covers the
    // 65,536 entries of 16-bit sources.
    std::vector<float> weights = std::vector<float>(65538, 0.0f);
    std::vector<float> responses = std::vector<float>(65538, 0.0f);
};

}  // namespace

TEST_F(HdrOptionsDlgTest, AutoUpdateDecidesWhetherChoicesRecalculate)
{
    SourceExposureList copies;
    copies.push_back(ScenePicture(40, 30));
    copies.push_back(ScenePicture(40, 30, {}, false, 1.0f));
    for (bool autoUpdate : {false, true}) {
        SCOPED_TRACE(autoUpdate);
        CHdrOptionsDlg dialog;
        dialog.m_bAutoUpdate = autoUpdate;
        dialog.m_pSources = &copies;
        // The fixture's table is shared by both passes, so it is zeroed again; otherwise the first
        // pass's Calculate would satisfy the second pass's check.
        std::fill(weights.begin(), weights.end(), 0.0f);
        Open(dialog, 0, 0);
        EXPECT_TRUE(dialog.m_merged.HasData());  // the first preview always runs
        // Cleared so the next HasData shows only whether the Custom click itself recalculated.
        dialog.m_merged.Clear();
        Click(dialog, IDC_HO_WEIGHTING_CUSTOM);
        EXPECT_EQ(2, dialog.m_nWeighting);
        EXPECT_TRUE(dialog.m_curveWeighting.m_bEditable);
        EXPECT_EQ(autoUpdate, dialog.m_merged.HasData());
        EXPECT_EQ(autoUpdate, weights[128] > 0.0f);
        Click(dialog, IDC_HO_CALCULATE);
        EXPECT_TRUE(dialog.m_merged.HasData());
        // 8-bit sources: the weighting curve (0,0)(0.5,1)(1,0) sampled into 256 entries.
        EXPECT_GT(weights[128], 200.0f);
        EXPECT_EQ(0.0f, weights[300]);
        EXPECT_EQ(0.0f, responses[128]);  // not Custom: untouched
        dialog.DestroyWindow();
    }
}

TEST_F(HdrOptionsDlgTest, CustomCurvesComeBackInTheNextSession)
{
    {
        CHdrOptionsDlg dialog;
        dialog.m_b16Bit = true;
        Open(dialog, 2, 2);
        dialog.m_curveWeighting.ClearPoints();
        for (auto [x, y] : {std::pair{0.0, 0.0}, {0.3, 1.0}, {0.7, 1.0}, {1.0, 0.0}})
            dialog.m_curveWeighting.AddPoint(x, y);
        dialog.m_curveWeighting.Rebuild();
        dialog.OnOK();
        EXPECT_EQ(IDOK, dialog.ModalResult());
        // 16-bit sources: 65,536 entries.
        EXPECT_GT(weights[30000], 60000.0f);
        EXPECT_GT(responses[65535], 65000.0f);
        dialog.DestroyWindow();
    }
    std::vector<CurvePoint> stored;
    ASSERT_TRUE(ReadCurveFile(folder + "/last.wp", stored));
    EXPECT_EQ(4u, stored.size());
    CHdrOptionsDlg next;
    // Opened with weighting 0, yet the curve editor gets the four saved points, and no note or
    // message appears.
    Open(next, 0, 0);
    EXPECT_EQ(4u, next.m_curveWeighting.GetPoints().size());
    EXPECT_FALSE(next.GetSkinControl(IDC_HO_CURVE_NOTE)->isVisibleTo(&next));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(HdrOptionsDlgTest, ADamagedLastCurveFallsBackToTheDefaultAndSaysSo)
{
    // A count of 2^31 - 1 in a 36-byte file.
    WriteFileBytes(folder + "/last.wp", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    CHdrOptionsDlg dialog;
    Open(dialog, 2, 0);
    const std::vector<CurvePoint>& points = dialog.m_curveWeighting.GetPoints();
    ASSERT_EQ(3u, points.size());
    EXPECT_DOUBLE_EQ(0.5, points[1].x);
    EXPECT_DOUBLE_EQ(1.0, points[1].y);
    QWidget* note = dialog.GetSkinControl(IDC_HO_CURVE_NOTE);
    EXPECT_TRUE(note->isVisibleTo(&dialog));
    EXPECT_TRUE(GetWindowText(note).contains(QStringLiteral("default curve")));
    EXPECT_EQ(2u, dialog.m_curveResponse.GetPoints().size());
}

TEST_F(HdrOptionsDlgTest, ACurveThatCannotBeSavedIsReported)
{
    CHdrOptionsDlg dialog;
    Open(dialog, 2, 0);
    // A path under a folder that does not exist, so writing the weighting curve fails on OK.
    dialog.m_strWeightingFile = QString::fromStdString(folder + "/no/such/folder/last.wp");
    dialog.OnOK();
    EXPECT_EQ(std::vector<std::string>{"Can't save the file\n" + folder + "/no/such/folder/last.wp: the folder does not exist"},
              messages.texts);
    EXPECT_EQ(IDOK, dialog.ModalResult());
}
