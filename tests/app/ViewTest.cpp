/*
 * Drives a CTonalithView over a CTonalithDoc with synthetic mouse drags, scroll bar actions,
 * resizes and CenterView, and checks the scroll position m_nScrollX/m_nScrollY against the margins
 * MarginX/MarginY. Each test sizes and shows the view first; ShowPicture then fills the document's
 * picture and resets the scroll range. A picture larger than the window pans only within plus or
 * minus its margins. A smaller one stays centred and does not move. Scroll bar single and page
 * steps move the picture by 5 and 20.
 */
#include "AppTestSupport.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {

class ViewTest : public AppTestBase {
protected:
    void ShowPicture(int width, int height)
    {
        FillTestImage(m_doc.m_hdr, width, height, 3);
        m_doc.m_hdr.ComputeHistogram(255, 1);
        m_doc.RebuildDisplay(0.0f);
        // The scroll range is reset only after the display image has been rebuilt at the new
        // picture size.
        m_view.ResetScrollRange();
    }

    void Drag(QPoint from, QPoint to)
    {
        QWidget* port = m_view.viewport();
        // Events go to the viewport with global positions, as real input would. The move carries
        // no button but has LeftButton held, and the release leaves no button held.
        QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(port, &press);
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(port, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(port, &release);
    }

    CTonalithDoc m_doc;
    // The view is declared after m_doc, and members are built in declaration order, so the
    // document already exists when the view receives its address.
    CTonalithView m_view{&m_doc};
};

TEST_F(ViewTest, DragPansInsideTheMarginsWhateverTheSpeed)
{
    m_view.resize(200, 100);
    m_view.show();
    ShowPicture(400, 300);
    const int gx = m_view.MarginX();
    const int gy = m_view.MarginY();
    ASSERT_GT(gx, 0);
    ASSERT_GT(gy, 0);
    // Moving the hand 10 left and 5 up raises the scroll position by 10 and 5.
    Drag(QPoint(50, 50), QPoint(40, 45));  // the image follows the hand
    EXPECT_EQ(m_view.m_nScrollX, 10);
    EXPECT_EQ(m_view.m_nScrollY, 5);
    // A drag far beyond the picture clamps at the margins. Dragging 5100 left stops x at +gx, and
    // dragging 8950 down stops y at -gy, whatever the speed.
    Drag(QPoint(100, 50), QPoint(-5000, 9000));
    EXPECT_EQ(m_view.m_nScrollX, gx);
    EXPECT_EQ(m_view.m_nScrollY, -gy);
    EXPECT_EQ(m_view.horizontalScrollBar()->value(), gx);
    // The release ends the drag.
    EXPECT_FALSE(m_view.m_bDragging);
}

TEST_F(ViewTest, SmallPictureIsCentredAndDoesNotPan)
{
    m_view.resize(300, 200);
    m_view.show();
    ShowPicture(40, 30);
    Drag(QPoint(50, 50), QPoint(10, 10));
    EXPECT_EQ(m_view.m_nScrollX, 0);
    EXPECT_EQ(m_view.m_nScrollY, 0);
    EXPECT_FALSE(m_view.horizontalScrollBar()->isVisible());
    // The picture's centre pixel lands on the window's centre.
    const QImage shot = m_view.viewport()->grab().toImage();
    // The picture's left edge is half the spare width in. For example, a 296-wide viewport gives
    // (296 - 40) / 2 = 128, and the centre column is then 128 + 20 = 148.
    const int cx = (m_view.viewport()->width() - 40) / 2 + 20;
    const int cy = (m_view.viewport()->height() - 30) / 2 + 15;
    // The display DIB is read as bottom-up rows of 4 bytes per pixel in blue, green, red order.
    // Row 15 from the top is therefore stored row 30 - 1 - 15 = 14, and bytes 2, 1 and 0 give red,
    // green and blue.
    const std::uint8_t* bits = m_doc.m_displayDib.GetBits() + (std::size_t(30 - 1 - 15) * 40 + 20) * 4;
    EXPECT_EQ(shot.pixelColor(cx, cy), QColor(bits[2], bits[1], bits[0]));
}

TEST_F(ViewTest, ResizeRecentresAndScrollBarStepsAreFiveAndTwenty)
{
    m_view.resize(200, 100);
    m_view.show();
    ShowPicture(400, 300);
    m_view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_view.m_nScrollX, 5);
    m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(m_view.m_nScrollY, -20);
    // Processing the resize events re-centres the picture, returning both scroll positions to 0.
    m_view.resize(220, 120);
    QApplication::processEvents();
    EXPECT_EQ(m_view.m_nScrollX, 0);
    EXPECT_EQ(m_view.m_nScrollY, 0);
}

TEST_F(ViewTest, ReportsTheVisibleRectangleAndRecentresOnRequest)
{
    m_view.resize(200, 100);
    m_view.show();
    ShowPicture(400, 300);
    // CenterView(-0.5, 0.5) sets x to -MarginX and y to +MarginY, the opposite corner from the one
    // a left-and-down drag reaches.
    m_doc.CenterView(-0.5, 0.5);
    EXPECT_EQ(m_view.m_nScrollX, -m_view.MarginX());
    EXPECT_EQ(m_view.m_nScrollY, m_view.MarginY());
    const int cw = m_view.viewport()->width();
    // The visible rectangle reported to the document spans columns 0 to the viewport width cw.
    EXPECT_EQ(m_doc.m_rcVisible.left, 0);
    EXPECT_EQ(m_doc.m_rcVisible.right, cw);
}

}  // namespace
