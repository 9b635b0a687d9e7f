/*
 * Checks the dialog's Process button, its saving, and its panorama widening. ProcessingDlg answers
 * the save prompt from m_nextOutput, the resize dialog from m_resizeTo and the desktop opener from
 * m_openResult. It also runs m_duringRender once at the first progress a render reports, so clicks
 * can land while the final render pumps events. The fixture records message texts, answers with
 * m_answer, and opens a rendered dialog on a 120×80 source. Process() names the output and clicks
 * OK; results are read back from files in m_folder, and BenchFinalRender renders the same source
 * in a standalone engine for a pixel-for-pixel comparison.
 */
#include "tonemap/dialog/ToneMapDlg.h"

#include "create/dialog/ResizeHdrDlg.h"

#include "image/BitmapImage.h"
#include "platform/base/MessageBox.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"
#include "ui/SkinSlider.h"

#include "QtTestApp.h"
#include "RenderedToneMapDlg.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {
// "Process" with the save dialog and the desktop's viewer replaced.
class ProcessingDlg : public CToneMapDlg {
public:
    // Empty means the save dialog was cancelled.
    QString m_nextOutput;
    std::vector<QString> m_opened;
    std::pair<int, int> m_resizeTo{0, 0};
    std::pair<int, int> m_resizeOffered{0, 0};
    // Set to false to make the desktop report that no application opens the file.
    bool m_openResult = true;
    // Runs once, at the first progress a render reports (the render pumps there).
    std::function<void()> m_duringRender;

protected:
    QString AskOutputPath() override { return m_nextOutput; }
    void SetPreviewProgress(int percent) override
    {
        CToneMapDlg::SetPreviewProgress(percent);
        // std::exchange clears the hook before calling it, so a progress report during the hook's
        // own event processing does not run it a second time.
        if (percent > 0 && m_duringRender)
            std::exchange(m_duringRender, nullptr)();
    }
    // "Resize..." answered with m_resizeTo; the size it was offered is kept.
    int RunResizeDialog(CResizeHdrDlg& dialog) override
    {
        m_resizeOffered = {dialog.m_nOrigWidth, dialog.m_nOrigHeight};
        dialog.m_nWidth = m_resizeTo.first;
        dialog.m_nHeight = m_resizeTo.second;
        // A width of 0 stands for Cancel: {0, 0} returns IDCANCEL.
        return m_resizeTo.first > 0 ? IDOK : IDCANCEL;
    }
    bool OpenWithDesktop(const QString& path) override
    {
        m_opened.push_back(path);
        return m_openResult;
    }
};

// "halvora-bench tonemap IN OUT --method N [--clarity] [--dehaze]": the engine set up as the
// bench sets it up, the final render of the whole source.
void BenchFinalRender(CHdrImage& source, int method, bool clarity, bool dehaze, CBitmapImage& result)
{
    CToneMapEngine engine;
    engine.m_pSourceHdr = &source;
    // Method defaults come first, then the method and its slider values, with gamma fixed at
    // position 100 and value 1.0.
    engine.SetMethodDefaults(method);
    engine.m_nMethod = method;
    engine.LoadSliderValues();
    engine.m_nGammaPos = 100;
    engine.m_dGamma = 1.0;
    engine.m_bClarity = clarity ? 1 : 0;
    engine.m_bDehaze = dehaze ? 1 : 0;
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    // CopyFrom returns 0 on success.
    ASSERT_EQ(result.CopyFrom(engine.m_result), 0);
}

class ToneMapDlgProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHandler = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            m_messages.push_back(text);
            return m_answer;
        });
        // Samples are 500 + (i × 37) mod 60000: i = 0 gives 500, i = 1 gives 537.
        OpenRenderedToneMapDlg(m_dialog, m_source, [](std::size_t i) { return std::uint16_t(500 + (i * 37) % 60000); });
    }
    void TearDown() override
    {
        CloseToneMapDlg(m_dialog);
        SetMessageBoxHandler(m_previousHandler);
    }
    void Process(const std::string& name)
    {
        m_dialog.m_nextOutput = name.empty() ? QString() : QString::fromStdString(m_folder.File(name));
        // The IDOK button is Process.
        qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(IDOK))->click();
    }
    // Tests the hidden flag, which the button's own show and hide set.
    bool OpenSavedShown() { return !m_dialog.GetSkinControl(IDC_TM_OPEN_SAVED)->isHidden(); }
    void Click(int id) { QTest::mouseClick(m_dialog.GetSkinControl(id), Qt::LeftButton); }

    bool m_appReady = (TestApplication(), true);
    CHdrImage m_source;
    ProcessingDlg m_dialog;
    TempDir m_folder;
    std::vector<std::string> m_messages;
    int m_answer = IDOK;
    MessageBoxHandler m_previousHandler;
};
}  // namespace

TEST_F(ToneMapDlgProcessTest, ProcessSavesAJpegAtTheSourcesSizeAndOffersToOpenIt)
{
    // No resize was asked for, so the save keeps the source's 120 × 80.
    Process("out.jpg");
    CBitmapImage saved;
    ASSERT_EQ(saved.Load(m_folder.File("out.jpg")), 0);
    EXPECT_EQ(saved.GetWidth(), 120);
    EXPECT_EQ(saved.GetHeight(), 80);
    EXPECT_EQ(m_dialog.m_strLastSaved.toStdString(), m_folder.File("out.jpg"));
    EXPECT_TRUE(OpenSavedShown());
    EXPECT_TRUE(m_messages.empty());

    // The open-saved button opens the last saved file once and then hides itself.
    qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(IDC_TM_OPEN_SAVED))->click();
    ASSERT_EQ(m_dialog.m_opened.size(), 1u);
    EXPECT_EQ(m_dialog.m_opened[0], m_dialog.m_strLastSaved);
    EXPECT_FALSE(OpenSavedShown());
}

// Clicks while the final render pumps messages change nothing of what it saves: they, a
// control's notification and a timer wait for the end of the work, then act in order.
TEST_F(ToneMapDlgProcessTest, ClicksDuringProcessLeaveTheSavedPictureAsTheBenchRendersIt)
{
    // Smooth Compressor is chosen through its button; clarity and dehaze are kept so the bench
    // picture is rendered the same way.
    Click(IDC_TM_SMOOTH_COMPRESSOR);
    ASSERT_EQ(m_dialog.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    const bool clarity = m_dialog.m_bClarity != 0;
    const bool dehaze = m_dialog.m_bDehaze != 0;
    std::vector<int> finished;
    QObject::connect(&m_dialog, &CToneMapDlg::RenderFinished, [&](int type) { finished.push_back(type); });
    bool clicked = false;
    m_dialog.m_duringRender = [&]() {
        // Every click here arrives while the final render pumps events.
        clicked = true;
        Click(IDC_TM_PHOTOGRAPHIC);
        Click(IDC_TM_CLARITY);
        Click(IDC_TM_QUICK);
        Click(IDC_TM_KELVIN);
        Click(IDC_TM_RESET_METHOD);
        // A row edited just before the click on Process: its notification is still queued.
        auto* row = qobject_cast<CSkinSlider*>(m_dialog.GetSkinControl(IDC_TM_ROW1_SLIDER));
        row->SetPosAndNotify(row->GetPos() + 5);
        // Timer 0 is made due at once, so it fires inside the processEvents below.
        m_dialog.SetTimer(0, 0);  // the first render's timer, due now
        QCoreApplication::processEvents();
    };
    Process("out.png");
    ASSERT_TRUE(clicked);

    CBitmapImage saved, bench;
    ASSERT_EQ(saved.Load(m_folder.File("out.png")), 0);
    // Same method and flags on a fresh engine; equal bytes over 120 × 80 × 3 show that none of the
    // clicks reached the saved picture.
    BenchFinalRender(m_source, METHOD_SMOOTH_COMPRESSOR, clarity, dehaze, bench);
    ASSERT_EQ(saved.GetWidth(), 120);
    ASSERT_EQ(saved.GetHeight(), 80);
    ASSERT_EQ(bench.GetWidth(), 120);
    ASSERT_EQ(bench.GetHeight(), 80);
    EXPECT_TRUE(std::equal(saved.GetPixels(), saved.GetPixels() + 120 * 80 * 3, bench.GetPixels()));
    // Only the final render has finished at this point.
    EXPECT_EQ(finished, std::vector<int>{RENDER_FINAL});
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    EXPECT_EQ(qobject_cast<CSkinButton*>(m_dialog.GetSkinControl(IDC_TM_PHOTOGRAPHIC))->GetCheck(), 0);
    EXPECT_EQ(m_dialog.m_bClarity != 0, clarity);
    EXPECT_FALSE(m_dialog.IsPickerOpen(m_dialog.m_kelvinPicker));
    EXPECT_TRUE(m_messages.empty());

    QCoreApplication::processEvents();  // what waited: the clicks, the row's notification
    // The deferred actions then run in order: a quick render finishes second, the method is
    // Photographic and clarity has flipped.
    ASSERT_GT(finished.size(), 1u);
    EXPECT_EQ(finished[1], RENDER_QUICK);
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_PHOTOGRAPHIC);
    EXPECT_NE(m_dialog.m_bClarity != 0, clarity);
    // Timer 0 must stop within 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dialog.IsTimerRunning(0); }, 5000));
}

// Close waits like every click: the dialog ends once the picture is saved.
TEST_F(ToneMapDlgProcessTest, CloseDuringProcessClosesAfterTheSave)
{
    bool visibleAfterClick = false;
    m_dialog.m_duringRender = [&]() {
        // The Cancel click comes during the render, and the dialog is still shown right after it.
        Click(IDCANCEL);
        visibleAfterClick = m_dialog.isVisible();
    };
    Process("out.png");
    EXPECT_TRUE(visibleAfterClick);
    CBitmapImage saved;
    ASSERT_EQ(saved.Load(m_folder.File("out.png")), 0);
    EXPECT_EQ(saved.GetWidth(), 120);
    // Still open after Process returns; the queued close runs at the next event processing.
    EXPECT_TRUE(m_dialog.isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_dialog.isVisible());
}

TEST_F(ToneMapDlgProcessTest, TiffWithTwoFsIsWrittenAt16BitsAndNothingElse)
{
    // The .TIFF name gives 16 bits even though m_bWant16Bit stays 0.
    Process("out.TIFF");
    const QFileInfo tiff(QString::fromStdString(m_folder.File("out.TIFF")));
    ASSERT_TRUE(tiff.exists());
    // Six bytes a pixel: an 8-bit picture written over it would be half that.
    EXPECT_GE(tiff.size(), 120 * 80 * 6);
    EXPECT_EQ(m_dialog.m_bWant16Bit, 0);
    EXPECT_TRUE(m_messages.empty());

    Process("out.tif");
    // A .tif name gives a file under 120 × 80 × 6 = 57,600 bytes.
    EXPECT_LT(QFileInfo(QString::fromStdString(m_folder.File("out.tif"))).size(), 120 * 80 * 6);
}

TEST_F(ToneMapDlgProcessTest, AFailedSaveSaysSoAndChangesNothing)
{
    Process("first.jpg");
    const QString first = m_dialog.m_strLastSaved;
    // The button is hidden so the test can see that a failed save does not show it again.
    m_dialog.ShowOpenSavedButton(0);

    Process("missing-folder/out.jpg");
    EXPECT_EQ(m_messages,
              std::vector<std::string>{"Can't save the file\n" + m_folder.File("missing-folder/out.jpg") + ": the folder does not exist"});
    EXPECT_EQ(m_dialog.m_strLastSaved, first);
    EXPECT_FALSE(OpenSavedShown());

    m_messages.clear();
    const std::string locked = m_folder.File("locked.jpg");
    {
        QFile file(QString::fromStdString(locked));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // A three-byte read-only file: the save must refuse and leave its "old" content in place.
    QFile::setPermissions(QString::fromStdString(locked), QFileDevice::ReadOwner);
    Process("locked.jpg");
    EXPECT_EQ(m_messages,
              std::vector<std::string>{"Read-Only file\nThe existing file is read only and it can't be overwritten."});
    EXPECT_EQ(QFileInfo(QString::fromStdString(locked)).size(), 3);
    EXPECT_EQ(m_dialog.m_strLastSaved, first);
}

TEST_F(ToneMapDlgProcessTest, CancellingTheSaveDialogWritesNothing)
{
    // An empty path stands for a cancelled save dialog.
    Process("");
    EXPECT_TRUE(m_dialog.m_strLastSaved.isEmpty());
    EXPECT_FALSE(OpenSavedShown());
}

TEST_F(ToneMapDlgProcessTest, PanoramaBlendSavesTheNarrowerPictureAndLeavesTheRenderAlone)
{
    m_dialog.Render(RENDER_FINAL, true);
    // The extension is set directly, without widening the source, so the render stays 120 wide.
    m_dialog.m_bPano360 = 1;
    m_dialog.m_nPanoExtension = 30;
    const std::string path = m_folder.File("pano.png");
    ASSERT_TRUE(m_dialog.SaveResult(QString::fromStdString(path)));
    CBitmapImage saved;
    ASSERT_EQ(saved.Load(path), 0);
    // The saved width is 120 − 30 = 90, while m_result keeps its 120 columns.
    EXPECT_EQ(saved.GetWidth(), 90);
    EXPECT_EQ(m_dialog.m_result.GetWidth(), 120);
    // Column 0 is the rendering of the wrapped copy: the render's column 90.
    const std::uint8_t* savedRow = saved.GetPixels();
    const std::uint8_t* renderRow = m_dialog.m_result.GetPixels();
    EXPECT_EQ(savedRow[0], renderRow[90 * 3]);
    // Column 40 is saved as rendered.
    EXPECT_EQ(savedRow[40 * 3], renderRow[40 * 3]);
}

TEST_F(ToneMapDlgProcessTest, OpenSavedImageWithoutAnApplicationSaysSo)
{
    Process("out.psd");
    // After the save, the desktop is made to report no application.
    m_dialog.m_openResult = false;
    qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(IDC_TM_OPEN_SAVED))->click();
    EXPECT_EQ(m_messages,
              std::vector<std::string>{"No application!\nThere is no application associated with this type of saved image."});
    EXPECT_FALSE(OpenSavedShown());
}

TEST_F(ToneMapDlgProcessTest, PanoWidensTheSourceSavesItsOwnWidthAndGivesTheImageBackAtTheEnd)
{
    auto* pano = qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(IDC_TM_PANO360));
    ASSERT_TRUE(pano && pano->isEnabled());
    // Answered No, the first click leaves the source at 120 columns.
    m_answer = IDNO;
    pano->click();
    EXPECT_EQ(m_source.GetWidth(), 120);

    pano->click();  // off again, answered No: nothing to undo
    m_answer = IDYES;
    // Answered Yes: 120 + 30 = 150 columns, an extension of a quarter of the width.
    pano->click();
    ASSERT_EQ(m_dialog.m_bPano360, 1);
    EXPECT_EQ(m_source.GetWidth(), 150);
    EXPECT_EQ(m_dialog.m_nPanoExtension, 30);

    Process("pano.jpg");
    CBitmapImage saved;
    ASSERT_EQ(saved.Load(m_folder.File("pano.jpg")), 0);
    // The save drops the 30 added columns.
    EXPECT_EQ(saved.GetWidth(), 120);

    // Destroying the dialog gives the document back its 120 columns and clears the extension.
    m_dialog.DestroyWindow();
    EXPECT_EQ(m_source.GetWidth(), 120);
    EXPECT_EQ(m_dialog.m_nPanoExtension, 0);
}

TEST_F(ToneMapDlgProcessTest, PanoOffUndoesTheWidening)
{
    m_answer = IDYES;
    auto* pano = qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(IDC_TM_PANO360));
    // Turning it on widens the source to 150; the second click narrows it back to 120 with no
    // extension left.
    pano->click();
    ASSERT_EQ(m_source.GetWidth(), 150);
    pano->click();
    EXPECT_EQ(m_source.GetWidth(), 120);
    EXPECT_EQ(m_dialog.m_nPanoExtension, 0);
}

TEST_F(ToneMapDlgProcessTest, PseudoHdrPicturesWidenAndNarrowBack)
{
    std::vector<std::uint8_t> picture(8 * 2 * 3);
    // Byte i holds i, so each of the 48 bytes of the 8 × 2 picture is distinct and any moved byte
    // shows.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = std::uint8_t(i);
    ASSERT_TRUE(m_dialog.SetPseudoSource8(picture.data(), 8, 2));
    // Two columns added make it 10 wide.
    ASSERT_TRUE(m_dialog.WidenPano8(2));
    EXPECT_EQ(m_dialog.m_nPseudoWidth, 10);
    // Row 1 of the widened copy starts at 10 × 3 = 30, so its column 8 is at 54. In the picture's
    // 24-byte rows, byte 24 is row 1's column 0.
    EXPECT_EQ(m_dialog.m_pPseudoSource8[10 * 3 + 8 * 3], picture[8 * 3]);  // row 1 continues with its column 0
    ASSERT_TRUE(m_dialog.WidenPano8(-2));
    // Removing the two columns restores the 48 bytes exactly.
    EXPECT_EQ(std::vector<std::uint8_t>(m_dialog.m_pPseudoSource8, m_dialog.m_pPseudoSource8 + picture.size()), picture);
    // With only an 8-bit pseudo source set, the 16-bit variant reports false.
    EXPECT_FALSE(m_dialog.WidenPano16(2));
}

// A widened panorama is resized as the picture it stands for, then widened for its new size;
// the document gets back exactly the resized picture.
TEST_F(ToneMapDlgProcessTest, ResizeDuringPanoResizesThePictureAndWidensItAgain)
{
    m_answer = IDYES;
    qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(IDC_TM_PANO360))->click();
    ASSERT_EQ(m_source.GetWidth(), 150);

    m_dialog.m_resizeTo = {0, 0};  // Cancel: the widened source as it was
    m_dialog.OnResize();
    // The dialog offers the unwidened 120 × 80.
    EXPECT_EQ(m_dialog.m_resizeOffered, std::make_pair(120, 80));
    EXPECT_EQ(m_source.GetWidth(), 150);
    EXPECT_EQ(m_dialog.m_nPanoExtension, 30);

    m_dialog.m_resizeTo = {60, 40};
    // 60 × 40 gives 60 + 15 = 75 columns with an extension of 15, a quarter of 60 just as 30 was
    // of 120.
    m_dialog.OnResize();
    EXPECT_EQ(m_source.GetWidth(), 75);
    EXPECT_EQ(m_source.GetHeight(), 40);
    EXPECT_EQ(m_dialog.m_nPanoExtension, 15);

    m_dialog.DestroyWindow();
    // Closing returns exactly the resized 60 columns.
    EXPECT_EQ(m_source.GetWidth(), 60);
    EXPECT_EQ(m_dialog.m_nPanoExtension, 0);
}
