/*
 * Drives the tone-map dialog through its skin controls. The tests cover per-method rows, settings
 * files that load and save byte for byte, damaged or unwritable files, render requests made during
 * a render, and the Full and Fine outputs. TestToneMapDlg replaces the settings-path prompt and
 * the desktop opener, so a test can choose the path and see which files were opened. It also hooks
 * preview progress to run a callback once in the middle of a render, and records each finished
 * render's type. The fixture records message-box texts and builds a 120x80 scene. Open creates the
 * dialog, so every test calls it before touching any control.
 */
#include "tonemap/dialog/ToneMapDlg.h"

#include "image/BitmapImage.h"
#include "platform/archive/ToneSettingsFile.h"
#include "platform/base/MessageBox.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"

#include "QtTestApp.h"
#include "StreamBytes.h"
#include "TempDir.h"

#include <QLineEdit>
#include <QPointer>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
// A scene with some range: dark ground, bright sky.
void MakeScene(CHdrImage& image, int width, int height)
{
    std::vector<std::uint16_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    // Element i belongs to row i/3/width. Rows in the top half get 50000 and the rest get 900 + i
    // % 4000, which runs from 900 to 4899. With 120x80, rows 0 to 39 are bright and rows 40 to 79
    // are dark and varied.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint16_t((i / 3 / std::size_t(width)) < std::size_t(height) / 2 ? 50000 : 900 + i % 4000);
    image.FromRgb48(rgb.data(), width, height);
}

// The dialog with its file dialogs and the desktop's viewer replaced.
class TestToneMapDlg : public CToneMapDlg {
public:
    // Path handed back by the next settings prompt, whether for saving or loading.
    QString m_nextPath;
    // Every path sent to the desktop opener, in order. Full renders add to it.
    std::vector<QString> m_opened;
    // What the opener reports. false makes the dialog act as though no application handles the
    // file.
    bool m_openResult = true;
    // Run at most once, at the first positive progress report of a render.
    std::function<void()> m_onProgress;
    std::vector<int> m_finished;

    TestToneMapDlg()
    {
        // Each finished render adds its type, so tests can check both the order and the count.
        connect(this, &CToneMapDlg::RenderFinished, [this](int type) { m_finished.push_back(type); });
    }

protected:
    QString AskSettingsPath(bool) override { return m_nextPath; }
    bool OpenWithDesktop(const QString& path) override
    {
        m_opened.push_back(path);
        return m_openResult;
    }
    void SetPreviewProgress(int percent) override
    {
        CToneMapDlg::SetPreviewProgress(percent);
        if (percent > 0 && m_onProgress) {
            // The callback is moved out and cleared before it runs, so progress from any render it
            // starts cannot run it a second time.
            auto once = std::move(m_onProgress);
            m_onProgress = nullptr;
            once();
        }
    }
};

class ToneMapDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        m_previousHandler = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            m_messages.push_back(text);
            return IDOK;
        });
        MakeScene(m_source, 120, 80);
    }
    void TearDown() override
    {
        // Only a test that called Open has a window to destroy.
        if (m_dialog.IsWindowCreated())
            m_dialog.DestroyWindow();
        SetMessageBoxHandler(m_previousHandler);
    }

    void Open(bool pseudo = false)
    {
        // The source must be in place before Create, which builds the dialog over it.
        m_dialog.m_pSourceHdr = &m_source;
        if (pseudo) {
            // A uniform 200x100 grey 8-bit picture stands as the pseudo-HDR source.
            const std::vector<std::uint8_t> picture(200 * 100 * 3, 90);
            m_dialog.SetPseudoSource8(picture.data(), 200, 100);
            m_dialog.m_bPseudoHdr = 1;
        }
        ASSERT_TRUE(m_dialog.Create(IDD_TONEMAP, nullptr));
        // Timer 0 is stopped so that only the test's own steps move the dialog.
        m_dialog.KillTimer(0);
    }
    CSkinButton* Button(int id) { return qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(id)); }
    // Reading the "text" property works for any control type, captions and buttons alike.
    QString Text(int id) { return m_dialog.GetSkinControl(id)->property("text").toString(); }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(m_dialog.FindSkinControl(id)); }
    void Type(int editId, const QString& text)
    {
        QLineEdit* edit = Edit(editId);
        // Selecting everything first makes the typed text replace the value instead of adding to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    std::vector<std::uint8_t> SaveSettings(const std::string& name)
    {
        // The overridden prompt hands this path to the save; the test then returns the bytes that
        // landed on disk.
        m_dialog.m_nextPath = QString::fromStdString(m_folder.File(name));
        Button(IDC_TM_SAVE_SETTINGS)->click();
        return ReadFileBytes(m_folder.File(name));
    }
    void LoadSettings(const std::vector<std::uint8_t>& bytes)
    {
        // Every load goes through the same in.krs, which the damaged-file message names.
        WriteFileBytes(m_folder.File("in.krs"), bytes);
        m_dialog.m_nextPath = QString::fromStdString(m_folder.File("in.krs"));
        Button(IDC_TM_LOAD_SETTINGS)->click();
    }

    // Before any widget: the application.
    bool m_appReady = (TestApplication(), true);
    CHdrImage m_source;
    TestToneMapDlg m_dialog;
    TempDir m_folder;
    std::vector<std::string> m_messages;
    MessageBoxHandler m_previousHandler;
};

// A Smooth Compressor stream spelled from its layout.
StreamBytes SmoothCompressorStream()
{
    // Fields are written in the exact order and widths the settings reader expects.
    // LoadedSettingsAreSavedBackByteForByte saves this stream back and compares every byte.
    StreamBytes s;
    s.Int32(2).Double(-2.5).Double(7.5).Double(4.2).Double(1.35).Double(6.5).Byte(255);
    s.Double(1.23);
    s.Int32(1).Int32(3).Double(0).Double(0).Double(0.25).Double(0.4).Double(1).Double(1);
    s.Int32(0).Int32(2).Double(0).Double(0.5).Double(1).Double(0.5);
    s.Int32(1).Int32(3).Double(0).Double(0.5).Double(0.5).Double(0.7).Double(1).Double(0.5);
    s.Int32(1).Int32(0).Int32(0);
    s.Byte(0).Int32(2).Byte(0).Int32(1).String("").Int32(0).Float(0.0f);
    s.Byte(0).Float(0.25f).Float(0.5f).Float(0.25f).Float(0.1f).Byte(255);
    return s;
}
}  // namespace

TEST_F(ToneMapDlgTest, SwitchingMethodsKeepsEachMethodsRows)
{
    Open();
    EXPECT_EQ(Text(IDC_TM_ROW1_CAPTION), "Brightness");
    EXPECT_EQ(Edit(IDC_TM_ROW1_EDIT)->text(), "17");
    // The slider holds the value times 10, so 17 sits at 170.
    EXPECT_EQ(m_dialog.GetSliderPos(IDC_TM_ROW1_SLIDER), 170);
    // Typed on Eye Catching, the method the dialog opens with. Switching away and back must keep
    // it.
    Type(IDC_TM_ROW1_EDIT, "21.5");

    Button(IDC_TM_SMOOTH_COMPRESSOR)->click();
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    EXPECT_EQ(Text(IDC_TM_ROW2_CAPTION), "Bighten Shadows (Dodge)");
    // Smooth Compressor shows its own row 1 value and hides row 6.
    EXPECT_EQ(Edit(IDC_TM_ROW1_EDIT)->text(), "-3.6");
    EXPECT_FALSE(m_dialog.GetSkinControl(IDC_TM_ROW6_SLIDER)->isVisible());

    Button(IDC_TM_AUTO_ADAPTIVE)->click();
    // Rows 1 and 2 greyed, showing the previous method's values.
    EXPECT_FALSE(Edit(IDC_TM_ROW1_EDIT)->isEnabled());
    EXPECT_EQ(Edit(IDC_TM_ROW1_EDIT)->text(), "-3.6");

    Button(IDC_TM_EYE_CATCHING)->click();
    // Returning to Eye Catching brings back the typed 21.5, with its slider at 215.
    EXPECT_EQ(Edit(IDC_TM_ROW1_EDIT)->text(), "21.5");
    EXPECT_EQ(m_dialog.GetSliderPos(IDC_TM_ROW1_SLIDER), 215);
    EXPECT_TRUE(m_dialog.GetSkinControl(IDC_TM_ROW6_SLIDER)->isVisible());
}

TEST_F(ToneMapDlgTest, ClickingTheSelectedMethodKeepsWhatTheRowsShow)
{
    Open();
    Type(IDC_TM_ROW3_EDIT, "9");
    Button(IDC_TM_EYE_CATCHING)->click();
    // Clicking the method that is already selected must not reload its rows, so the typed 9 stays
    // and is written into that method's block.
    EXPECT_EQ(Edit(IDC_TM_ROW3_EDIT)->text(), "9");
    EXPECT_EQ(m_dialog.m_blocks.Find(METHOD_EYE_CATCHING)->values[3], 9.0);
}

TEST_F(ToneMapDlgTest, ShiftCtrlClickOnHumanEyeSelectsTheHiddenMethod)
{
    Open();
    // Shift+Ctrl on Human Eye picks the gradient-domain method, which has no button of its own, so
    // no method button is left checked.
    QTest::mouseClick(Button(IDC_TM_HUMAN_EYE), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_GRADIENT_DOMAIN);
    EXPECT_EQ(Text(IDC_TM_ROW1_CAPTION), "Color Contrast");
    EXPECT_FALSE(Edit(IDC_TM_ROW3_EDIT)->isEnabled());
    for (int id : {IDC_TM_EYE_CATCHING, IDC_TM_HUMAN_EYE})
        EXPECT_FALSE(Button(id)->GetCheck());

    // The first click's render held notifications; this click acts once they were delivered.
    QTest::mouseClick(Button(IDC_TM_HUMAN_EYE), Qt::LeftButton, Qt::ShiftModifier);
    // Delivers the held notifications so the second click's method change can be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_HUMAN_EYE);
}

TEST_F(ToneMapDlgTest, LoadedSettingsAreSavedBackByteForByte)
{
    Open();
    const StreamBytes stream = SmoothCompressorStream();
    LoadSettings(stream.Bytes());
    // An intact file raises no message box.
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    EXPECT_EQ(Edit(IDC_TM_ROW5_EDIT)->text(), "7.5");
    // The gamma slider reads 123 once the file is loaded.
    EXPECT_EQ(m_dialog.GetSliderPos(IDC_GAMMA), 123);
    EXPECT_EQ(Text(IDC_TM_EQUALIZER_SCALE), "x2");
    EXPECT_EQ(m_dialog.m_curvesEditor.GetPoints().size(), 3u);
    EXPECT_TRUE(Button(IDC_TM_CURVES)->GetCheck());
    // Saving right after loading must give back the loaded stream unchanged.
    EXPECT_EQ(SaveSettings("out.krs"), stream.Bytes());
}

TEST_F(ToneMapDlgTest, ADamagedFileChangesNothingAndSaysSo)
{
    Open();
    const std::vector<std::uint8_t> before = SaveSettings("before.krs");
    std::vector<std::uint8_t> cut = SmoothCompressorStream().Bytes();
    // Cut to 100 bytes, the stream ends in the middle of its fields.
    cut.resize(100);
    LoadSettings(cut);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Can't load settings\n" + m_folder.File("in.krs") +
                                 " is damaged or not a Method and Color Settings file");
    // A save after the failed load matches the one from before it, so the partial read changed no
    // setting.
    EXPECT_EQ(SaveSettings("after.krs"), before);
}

TEST_F(ToneMapDlgTest, ASettingsFileThatCannotBeWrittenIsReported)
{
    Open();
    m_dialog.m_nextPath = QString::fromStdString(m_folder.File("missing/folder/x.krs"));
    Button(IDC_TM_SAVE_SETTINGS)->click();
    ASSERT_EQ(m_messages.size(), 1u);
    // The message names the full path and says that the folder is missing.
    EXPECT_EQ(m_messages[0], "Can't save the file\n" + m_folder.File("missing/folder/x.krs") + ": the folder does not exist");
}

// Requests that arrive while a render pumps messages run after it, only the latest, never nested.
TEST_F(ToneMapDlgTest, RenderRequestsDuringARenderRunAfterItLatestOnly)
{
    Open();
    int depth = 0, deepest = 0;
    // Fires during the first progress of the quick render. It asks for a Full render and then a
    // Quick one while that render is still pumping messages.
    m_dialog.m_onProgress = [&]() {
        ++depth;
        deepest = std::max(deepest, depth);
        m_dialog.Render(RENDER_FULL, false);
        m_dialog.Render(RENDER_QUICK, false);
        --depth;
    };
    m_dialog.OnQuick();
    // The first quick render finishes, and then only the latest request, the second Quick, runs.
    EXPECT_EQ(m_dialog.m_finished, (std::vector<int>{RENDER_QUICK, RENDER_QUICK}));
    // A Full render would have opened a file, so nothing opened shows that the Quick request
    // replaced it.
    EXPECT_TRUE(m_dialog.m_opened.empty());  // the Full request was replaced
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(m_dialog.IsRendering());
    EXPECT_TRUE(m_dialog.m_preview.m_image.HasPixels());
}

TEST_F(ToneMapDlgTest, FullSavesAJpegAtTheSourcesSizeAndOpensIt)
{
    Open();
    m_dialog.OnQuick();
    Button(IDC_TM_FULL)->click();
    ASSERT_EQ(m_dialog.m_opened.size(), 1u);
    // Full writes temp.jpg at the source's 120x80 size and hands it to the desktop opener.
    EXPECT_TRUE(m_dialog.m_opened[0].endsWith("/temp.jpg"));
    CBitmapImage saved;
    ASSERT_EQ(saved.Load(m_dialog.m_opened[0].toStdString()), 0);
    EXPECT_EQ(saved.GetWidth(), 120);
    EXPECT_EQ(saved.GetHeight(), 80);
    EXPECT_TRUE(m_messages.empty());

    // With the opener failing, the next Full must report that no application handles the saved
    // image.
    m_dialog.m_openResult = false;
    Button(IDC_TM_FULL)->click();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "No application!\nThere is no application associated with this type of saved image.");
}

// Full is a final render too: a click while it pumps neither changes its settings nor the
// picture it opens.
TEST_F(ToneMapDlgTest, ClicksDuringFullChangeNothing)
{
    Open();
    m_dialog.OnQuick();
    const int method = m_dialog.m_nMethod;
    // Picks a method button other than the current one, so that a click on it would show up as a
    // change.
    const int otherMethod = method == METHOD_PHOTOGRAPHIC ? IDC_TM_HUMAN_EYE : IDC_TM_PHOTOGRAPHIC;
    m_dialog.m_finished.clear();
    m_dialog.m_onProgress = [&]() {
        QTest::mouseClick(Button(otherMethod), Qt::LeftButton);
        QTest::mouseClick(Button(IDC_TM_QUICK), Qt::LeftButton);
    };
    Button(IDC_TM_FULL)->click();
    // Only the Full render finishes: the Quick click made during it starts no render, and the
    // method click changes nothing.
    EXPECT_EQ(m_dialog.m_finished, std::vector<int>{RENDER_FULL});
    EXPECT_EQ(m_dialog.m_nMethod, method);
    ASSERT_EQ(m_dialog.m_opened.size(), 1u);
    CBitmapImage saved;
    ASSERT_EQ(saved.Load(m_dialog.m_opened[0].toStdString()), 0);
    EXPECT_EQ(saved.GetWidth(), 120);
}

TEST_F(ToneMapDlgTest, FineOpensAWindowOfTheDoubleSizeThatClosesItself)
{
    // A source of 1500x1000 gives the Fine window the size checked below.
    MakeScene(m_source, 1500, 1000);
    Open();
    Button(IDC_TM_FINE)->click();
    QPointer<QWidget> fine;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == "Fine Preview" && window->isVisible())
            fine = window;
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->size(), QSize(1088, 753));
    QTest::keyClick(fine, Qt::Key_Escape);
    // Escape closes the Fine window through a deferred delete, which is delivered here so the
    // QPointer goes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fine);
}

TEST_F(ToneMapDlgTest, EscAndEnterNeitherCloseNorProcess)
{
    Open();
    QTest::keyClick(&m_dialog, Qt::Key_Escape);
    // Neither Escape on the dialog nor Return in an edit may close it or start a render.
    QTest::keyClick(Edit(IDC_TM_ROW1_EDIT), Qt::Key_Return);
    EXPECT_TRUE(m_dialog.IsWindowCreated());
    EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(ToneMapDlgTest, PseudoHdrOffersItsTwoMethodsOnly)
{
    Open(true);
    EXPECT_EQ(m_dialog.windowTitle(), "Pseudo HDR tone-mapping");
    EXPECT_EQ(Text(IDC_TM_EYE_CATCHING), "Ps Eye-Catching");
    EXPECT_FALSE(Button(IDC_TM_SMOOTH_COMPRESSOR)->isEnabled());
    EXPECT_EQ(Edit(IDC_TM_ROW1_EDIT)->text(), "10");  // the pseudo-HDR defaults
    // A file saved for Smooth Compressor, a method the pseudo-HDR dialog lacks, must leave Eye
    // Catching selected and checked.
    LoadSettings(SmoothCompressorStream().Bytes());
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_EYE_CATCHING);
    EXPECT_TRUE(Button(IDC_TM_EYE_CATCHING)->GetCheck());
}

TEST_F(ToneMapDlgTest, GammaAndCurvesOnlyRefreshAndTheEngineFollowsTheEditors)
{
    Open();
    m_dialog.OnQuick();
    const std::size_t renders = m_dialog.m_finished.size();
    // Gamma, a random curve and the curves toggle only refresh the picture, so the count of
    // finished renders must not grow.
    m_dialog.SetSliderPos(IDC_GAMMA, 150);
    Button(IDC_TM_RANDOM_CURVE)->click();
    Button(IDC_TM_CURVES)->click();
    EXPECT_EQ(m_dialog.m_finished.size(), renders);
    EXPECT_EQ(m_dialog.m_nGammaPos, 150);
    EXPECT_EQ(m_dialog.m_curvesEditor.GetPoints().size(), 4u);
    EXPECT_EQ(m_dialog.m_curveCurves.GetPoints().size(), 4u);
    // The engine's curve must hold the editor's points and the same 256-entry lookup table.
    EXPECT_EQ(std::vector<std::uint8_t>(m_dialog.m_curveCurves.GetLut(), m_dialog.m_curveCurves.GetLut() + 256),
              std::vector<std::uint8_t>(m_dialog.m_curvesEditor.GetLut(), m_dialog.m_curvesEditor.GetLut() + 256));
}
