// The Tone Mapping dialog's floating panels and pickers as the user meets them: the wheel
// over an open picker, other controls closing an open Light Tuner, Enter inside a panel.

#include "tonemap/dialog/BwMixerDlg.h"
#include "tonemap/dialog/LightTunerDlg.h"
#include "tonemap/dialog/MemoryBar.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include "QtTestApp.h"
#include "RenderedToneMapDlg.h"
#include "TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ToneMapDlgPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The memory bar writes its file when the dialog closes.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_dataHome.Path()));
        // Boxes are answered with IDOK at once, and their texts are not kept.
        m_previousHandler = SetMessageBoxHandler([](const std::string&, unsigned) { return IDOK; });
        OpenRenderedToneMapDlg(m_dialog, m_source, SkyOverTexturedGround);
    }
    void TearDown() override
    {
        CloseToneMapDlg(m_dialog);
        SetMessageBoxHandler(m_previousHandler);
    }
    // PostHScroll only queues the notification; processing events delivers it before the caller
    // checks.
    void Post(QWidget* sender, int code, int value)
    {
        PostHScroll(sender, code, value);
        QCoreApplication::processEvents();
    }
    // The text shown by the edit with that id, so rows can be compared as displayed.
    QString EditText(int id) { return qobject_cast<QLineEdit*>(m_dialog.FindSkinControl(id))->text(); }
    // Opens the Light Tuner and moves its values as a drag would have.
    void OpenTunerAt(float radius, float strength)
    {
        m_dialog.OnLightTuner();
        ASSERT_TRUE(m_dialog.m_pLightTuner);
        m_dialog.m_pLightTuner->m_radius = radius;
        m_dialog.m_pLightTuner->m_strength = strength;
    }

    // Declared first so the test application exists before the dialog is built.
    bool m_appReady = (TestApplication(), true);
    TempDir m_dataHome;
    CHdrImage m_source;
    CToneMapDlg m_dialog;
    MessageBoxHandler m_previousHandler;
};

TEST_F(ToneMapDlgPanelsTest, TheWheelScrollsTheOpenPicker)
{
    // The same check for both pickers, each opened by its own button handler.
    for (CThumbnailGrid* picker : {&m_dialog.m_filterPicker, &m_dialog.m_kelvinPicker}) {
        if (picker == &m_dialog.m_filterPicker)
            m_dialog.OnFilterButton();
        else
            m_dialog.OnKelvin();
        ASSERT_TRUE(m_dialog.IsPickerOpen(*picker));
        const int before = picker->m_nScroll;
        // The grid leaves the wheel to its parent, where a real one arrives after the grid
        // ignored it (Qt passes on only the window system's own wheel events).
        const QPointF at = picker->geometry().center();
        // One wheel notch towards the user (angle delta 0, -120), aimed at the grid's centre but
        // sent to the dialog.
        QWheelEvent wheel(at, m_dialog.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m_dialog, &wheel);
        // That notch must lower m_nScroll.
        EXPECT_LT(picker->m_nScroll, before);
        // Closes the picker so the next one opens from a clean state.
        m_dialog.DestroyPickers();
    }
}

TEST_F(ToneMapDlgPanelsTest, OtherControlsCloseTheLightTunerTakingItsValues)
{
    // Four different sources of a notification: the gamma slider and the first-row slider ending a
    // scroll, the curves editor, and a store on the memory bar. Each must close the tuner and
    // carry its radius into m_dRow3.
    const std::function<void()> notifications[] = {
        [&] { Post(m_dialog.GetSkinControl(IDC_GAMMA), SB_ENDSCROLL, 120); },
        [&] { Post(m_dialog.GetSkinControl(IDC_TM_ROW1_SLIDER), SB_ENDSCROLL, 170); },
        [&] { Post(&m_dialog.m_curvesEditor, SB_ENDSCROLL, 0); },
        [&] { Post(&m_dialog.m_memoryBar, CMemoryBar::kNotifyCode, CMemoryBar::kStore); },
    };
    // A different radius per case, so a value left over from the previous case cannot pass. The
    // check compares against the double literal, which float(5.3) does not equal exactly.
    const double radii[] = {5.3, 6.1, 4.7, 7.9};
    for (std::size_t i = 0; i < std::size(notifications); ++i) {
        OpenTunerAt(float(radii[i]), 0.4f);
        notifications[i]();
        EXPECT_FALSE(m_dialog.m_pLightTuner) << "notification " << i;
        EXPECT_EQ(m_dialog.m_dRow3, radii[i]) << "notification " << i;
        // The preview must be visible in the dialog after every close.
        EXPECT_TRUE(m_dialog.m_preview.isVisibleTo(&m_dialog));
    }
}

TEST_F(ToneMapDlgPanelsTest, EnterInsideAPanelAppliesIt)
{
    OpenTunerAt(6.3f, 0.886f);
    // Return in the radius edit closes the tuner and applies both values: 6.3 to m_dRow3 and 0.886
    // to m_dRow4.
    QTest::keyClick(m_dialog.m_pLightTuner->GetSkinControl(IDC_LT_RADIUS), Qt::Key_Return);
    EXPECT_FALSE(m_dialog.m_pLightTuner);
    EXPECT_EQ(m_dialog.m_dRow3, 6.3);
    EXPECT_EQ(m_dialog.m_dRow4, 0.886);

    // A filter is set first, and the mixer is then expected to open.
    m_dialog.m_nFilter = 1;
    m_dialog.OnBwMixer();
    ASSERT_TRUE(m_dialog.m_pBwMixer);
    m_dialog.m_pBwMixer->m_weightR = 0.8f;
    // Escape on the mixer's OK button keeps the panel open; keypad Enter then applies 0.8 to
    // m_fBwWeightR, compared as a float.
    QTest::keyClick(m_dialog.m_pBwMixer->GetSkinControl(IDOK), Qt::Key_Escape);
    ASSERT_TRUE(m_dialog.m_pBwMixer) << "Escape leaves the panel open";
    QTest::keyClick(m_dialog.m_pBwMixer->GetSkinControl(IDOK), Qt::Key_Enter);
    EXPECT_FALSE(m_dialog.m_pBwMixer);
    EXPECT_FLOAT_EQ(m_dialog.m_fBwWeightR, 0.8f);
    EXPECT_TRUE(m_dialog.isVisible()) << "Enter in a panel never ends the dialog";
}

// Neither the picker nor a preset takes the focus; the click must still bring Enter to the panel.
TEST_F(ToneMapDlgPanelsTest, EnterAfterAClickInsideAPanelAppliesIt)
{
    // The window must be active so the click and the key go through the real focus chain.
    m_dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    const auto enterAfterClick = [&](QWidget* clicked) {
        // Focus starts outside the panel, in the first row's edit; the click must move it so that
        // Return reaches the panel.
        m_dialog.GetSkinControl(IDC_TM_ROW1_EDIT)->setFocus();
        QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    m_dialog.OnLightTuner();
    ASSERT_TRUE(m_dialog.m_pLightTuner);
    enterAfterClick(&m_dialog.m_pLightTuner->m_picker);
    EXPECT_FALSE(m_dialog.m_pLightTuner);

    m_dialog.m_nFilter = 1;
    m_dialog.OnBwMixer();
    ASSERT_TRUE(m_dialog.m_pBwMixer);
    CThumbnailGrid& presets = m_dialog.m_pBwMixer->m_presets;
    // The click needs a grid with presets in it.
    ASSERT_GT(presets.GetCount(), 0);
    enterAfterClick(&presets);
    EXPECT_FALSE(m_dialog.m_pBwMixer);
    EXPECT_TRUE(m_dialog.isVisible()) << "Enter in a panel never ends the dialog";
}

TEST_F(ToneMapDlgPanelsTest, AnUntouchedLightTunerAppliesTheRowsAsTheyWere)
{
    // Values and texts are taken before the tuner opens. The second OnLightTuner closes it
    // untouched, and the rows and edits must match exactly.
    const double radius = m_dialog.m_dRow3, strength = m_dialog.m_dRow4;
    const QString radiusText = EditText(IDC_TM_ROW3_EDIT), strengthText = EditText(IDC_TM_ROW4_EDIT);
    m_dialog.OnLightTuner();
    m_dialog.OnLightTuner();
    EXPECT_EQ(m_dialog.m_dRow3, radius);
    EXPECT_EQ(m_dialog.m_dRow4, strength);
    EXPECT_EQ(EditText(IDC_TM_ROW3_EDIT), radiusText);
    EXPECT_EQ(EditText(IDC_TM_ROW4_EDIT), strengthText);
}

}  // namespace
