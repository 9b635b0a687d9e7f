/*
 * Checks that clicks on the tone-map dialog's preview take numbered sample windows, that a sample
 * brings its settings back, and that a damaged snapshot is refused. Each test starts from a dialog
 * opened and rendered over a sky-over-textured-ground source. While a test runs, message boxes
 * answer IDOK at once. Teardown closes the dialog and puts the earlier message-box handler back.
 * The helpers look up samples by index and skin controls by resource id, and return null when
 * nothing matches.
 */
#include "tonemap/dialog/BwMixerDlg.h"
#include "tonemap/dialog/SampleWnd.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialogcore/SampleThumbnail.h"
#include "ui/SkinButton.h"

#include "QtTestApp.h"
#include "RenderedToneMapDlg.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace {
// The mean of every colour byte of a 24-bit picture (rows are padded).
double MeanLevel(const CBitmapImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        // Rows start GetRowBytes apart, and only the first width*3 bytes of each are summed, so
        // row padding never enters the mean. For example, a 5-pixel row adds 15 bytes however long
        // the stored row is.
        const std::uint8_t* row = image.GetPixels() + std::size_t(y) * std::size_t(image.GetRowBytes());
        for (int i = 0; i < image.GetWidth() * 3; ++i)
            sum += row[i];
    }
    // Dividing by the count of summed bytes gives an average colour level from 0 to 255.
    return sum / (double(image.GetWidth()) * image.GetHeight() * 3);
}

class ToneMapDlgSamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answering IDOK keeps any message box raised during a test from waiting for a user.
        m_previousHandler = SetMessageBoxHandler([](const std::string&, unsigned) { return IDOK; });
        OpenRenderedToneMapDlg(m_dialog, m_source, SkyOverTexturedGround);
    }
    void TearDown() override
    {
        CloseToneMapDlg(m_dialog);
        SetMessageBoxHandler(m_previousHandler);
    }
    // The preview reports its clicks by a posted message.
    void Click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        // The click only posts a message, so without this the sample count would not have changed
        // yet when the test reads it.
        QCoreApplication::processEvents();
    }
    // Returns null past the end so that ASSERT_TRUE can fail the test instead of it indexing out
    // of range.
    CSampleWnd* Sample(std::size_t index) { return index < m_dialog.m_samples.size() ? m_dialog.m_samples[index].data() : nullptr; }
    CSkinButton* Button(int id) { return qobject_cast<CSkinButton*>(m_dialog.FindSkinControl(id)); }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(m_dialog.FindSkinControl(id)); }

    // Members are built in declaration order, so this comma expression creates the application
    // before m_source and m_dialog build any widget.
    bool m_appReady = (TestApplication(), true);
    CHdrImage m_source;
    CToneMapDlg m_dialog;
    MessageBoxHandler m_previousHandler;
};
}  // namespace

TEST_F(ToneMapDlgSamplesTest, AClickTakesOneSamplePerChangeAndNumbersAreNeverReused)
{
    Click(&m_dialog.m_preview);
    ASSERT_EQ(m_dialog.m_samples.size(), 1u);
    CSampleWnd* first = Sample(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Sample #1");
    EXPECT_EQ(first->parentWidget(), &m_dialog);
    EXPECT_TRUE(first->isVisible());
    const CBitmapImage& picture = m_dialog.m_preview.m_image;
    const QSize control = first->m_preview.size();
    // The expected thumbnail size comes from the same fitting rule, applied to the preview picture
    // and to the sample's own preview control.
    const SampleThumbSize expected = FitThumbnail(picture.GetWidth(), picture.GetHeight(), control.width(), control.height());
    EXPECT_EQ(first->m_preview.m_image.GetWidth(), expected.width);
    EXPECT_EQ(first->m_preview.m_image.GetHeight(), expected.height);
    ASSERT_EQ(first->m_preview.m_image.GetBits(), 24);
    ASSERT_EQ(picture.GetBits(), 24);
    // A tolerance of 4 levels on the mean allows for resampling to thumbnail size while still
    // catching a blank or wrong picture.
    EXPECT_NEAR(MeanLevel(first->m_preview.m_image), MeanLevel(picture), 4.0) << "the thumbnail shows the preview";

    Click(&m_dialog.m_preview);
    // Nothing changed since the first sample, so a second click must not add a duplicate.
    EXPECT_EQ(m_dialog.m_samples.size(), 1u) << "nothing changed since the last sample";

    QPointer<CSampleWnd> closed = first;
    QTest::keyClick(first, Qt::Key_Escape);
    // Escape closes the sample through a deferred delete, so those events are delivered before the
    // QPointer is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);

    // A quick render counts as a change, so the next click is worth a new sample.
    m_dialog.OnQuick();
    Click(&m_dialog.m_preview);
    // The closed first sample still takes a slot in m_samples, so the new one sits at index 1 and
    // is numbered #2, not #1 again.
    ASSERT_EQ(m_dialog.m_samples.size(), 2u);
    ASSERT_TRUE(Sample(1));
    EXPECT_EQ(Sample(1)->windowTitle(), "Sample #2");
    QPointer<CSampleWnd> second = Sample(1);
    // Return closes a sample just as Escape does.
    QTest::keyClick(second, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
}

TEST_F(ToneMapDlgSamplesTest, AChangeThatOnlyRefreshesIsWorthASampleToo)
{
    // Each of these changes only refreshes the picture and starts no render, yet each must make
    // the next preview click take a new sample.
    const std::function<void()> changes[] = {
        [&] { Button(IDC_TM_RESET_GAMMA)->click(); },
        [&] { Button(IDC_TM_CURVES)->click(); },
        [&] {
            m_dialog.OnFilterButton();
            // Posts an end-of-scroll to the filter picker at position 2, then delivers it so the
            // pick takes effect before the next click.
            PostHScroll(&m_dialog.m_filterPicker, SB_ENDSCROLL, 2);
            QCoreApplication::processEvents();
        },
    };
    Click(&m_dialog.m_preview);
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        Click(&m_dialog.m_preview);
        // The first sample plus one per change applied so far: after change 0 the count is 2,
        // after change 2 it is 4.
        EXPECT_EQ(m_dialog.m_samples.size(), i + 2) << "change " << i;
    }
}

TEST_F(ToneMapDlgSamplesTest, AClickOnTheSampleBringsItsSettingsBack)
{
    Button(IDC_TM_SMOOTH_COMPRESSOR)->click();
    // The Kelvin index is set on the field directly, so the snapshot must read it from the dialog,
    // not from a control.
    m_dialog.m_nKelvinIndex = 5;
    Click(&m_dialog.m_preview);
    ASSERT_TRUE(Sample(0));
    const QByteArray taken = Sample(0)->m_snapshot;
    // The row 1 edit text is kept so the restore can be checked against what the rows showed, not
    // only against stored fields.
    const QString row1 = Edit(IDC_TM_ROW1_EDIT)->text();

    Button(IDC_TM_EYE_CATCHING)->click();
    m_dialog.m_nKelvinIndex = 0;
    ASSERT_EQ(m_dialog.m_nMethod, METHOD_EYE_CATCHING);

    // A click on the sample's own preview restores the snapshot it holds.
    Click(&Sample(0)->m_preview);
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    EXPECT_EQ(m_dialog.m_nKelvinIndex, 5);
    EXPECT_EQ(Edit(IDC_TM_ROW1_EDIT)->text(), row1);
    // Storing again right after the restore must give back the same bytes, so nothing is lost on a
    // round trip.
    EXPECT_EQ(m_dialog.StoreSnapshot(), taken) << "restoring gives the same settings";
    EXPECT_EQ(Sample(0)->m_snapshot, taken) << "the snapshot never changes";
}

TEST_F(ToneMapDlgSamplesTest, ADamagedSnapshotChangesNothing)
{
    Button(IDC_TM_SMOOTH_COMPRESSOR)->click();
    const QByteArray good = m_dialog.StoreSnapshot();
    Button(IDC_TM_EYE_CATCHING)->click();
    m_dialog.m_nKelvinIndex = 2;

    QByteArray badKelvin = good;
    // An out-of-range value in the first byte must be refused.
    badKelvin[0] = char(99);
    // A snapshot cut short by three bytes must also be refused.
    EXPECT_FALSE(m_dialog.LoadSnapshot(good.left(good.size() - 3)));
    EXPECT_FALSE(m_dialog.LoadSnapshot(badKelvin));
    EXPECT_FALSE(m_dialog.LoadSnapshot(QByteArray()));
    // After three refused loads, the method and Kelvin index set before them are still in place.
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_EYE_CATCHING);
    EXPECT_EQ(m_dialog.m_nKelvinIndex, 2);

    EXPECT_TRUE(m_dialog.LoadSnapshot(good));
    EXPECT_EQ(m_dialog.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
}

TEST_F(ToneMapDlgSamplesTest, RestoringClosesTheMixerAndDropsItsUnsavedWeights)
{
    m_dialog.m_nFilter = 1;
    const float savedRed = m_dialog.m_fBwWeightR;
    const QByteArray snapshot = m_dialog.StoreSnapshot();
    m_dialog.OnBwMixer();
    ASSERT_TRUE(m_dialog.m_pBwMixer);
    // The weight is changed in the open mixer only and never applied to the dialog.
    m_dialog.m_pBwMixer->m_weightR = savedRed + 0.5f;

    EXPECT_TRUE(m_dialog.RestoreSample(snapshot));
    // Restoring closes the mixer, so its unapplied red weight is dropped and the dialog keeps the
    // value stored in the snapshot.
    EXPECT_FALSE(m_dialog.m_pBwMixer);
    EXPECT_FLOAT_EQ(m_dialog.m_fBwWeightR, savedRed);
    // The preview must be shown again after the mixer closes.
    EXPECT_TRUE(m_dialog.m_preview.isVisibleTo(&m_dialog));
}
