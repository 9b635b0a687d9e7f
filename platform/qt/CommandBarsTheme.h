#pragma once
// The program's theme for the menu bar, toolbars, popup menus and status bar: the kit's colour
// table with the program's entries, and the painting of each bar element in those colours.
// Coordinates follow GDI: right and bottom edges are exclusive.

#include "platform/qt/ThemeColorTable.h"
#include "platform/qt/WinTypes.h"
#include "platform/qt/XtColorManager.h"

#include <QImage>

class CDC;

class CCommandBarsTheme {
public:
    // What a control looks like under the mouse and the keyboard.
    enum class ControlState { Normal, Highlighted, Pressed, Checked };

    // Pixels a gripper takes on horizontal and vertical bars.
    static constexpr int kGripperExtentHorizontal = 6;
    static constexpr int kGripperExtentVertical = 9;

    CCommandBarsTheme();

    // The kit's colours, then the program's entries, then the expand glyph.
    void RefreshMetrics();
    COLORREF GetColor(int index) const { return m_colors.GetColor(index); }
    // The expand glyph with its mask transparent.
    const QImage& GetExpandGlyph() const { return m_expandGlyph; }

    void FillDockBar(CDC* dc, const CRect& client) const;
    void FillStatusBar(CDC* dc, const CRect& client) const;
    void FillMenuBar(CDC* dc, const CRect& bar) const;
    // A docked toolbar: a margin in the dock-bar colour at its start, the face with rounded
    // corners, and a dark line along its far edge.
    void DrawToolBarBackground(CDC* dc, const CRect& bar, bool horizontal) const;
    // gripper is the strip at the bar's start; horizontal tells the bar's orientation.
    void DrawGripper(CDC* dc, const CRect& gripper, bool horizontal) const;
    void DrawToolBarSeparator(CDC* dc, const CRect& rect, bool horizontal) const;
    // Face, icon band and frame of a popup menu; the icon column is measured from its left edge.
    void DrawPopupBackground(CDC* dc, const CRect& popup, int iconColumn) const;
    void DrawPopupSeparator(CDC* dc, const CRect& item, int iconColumn) const;
    // popupItem: an item of a popup menu; roundCorners: on vertical bars and popups the frame's
    // corner pixels take the dock-bar colour.
    void DrawControlBackground(CDC* dc, const CRect& rect, ControlState state, bool popupItem, bool roundCorners) const;
    // A solid triangle three pixels high centred in rect, pointing down (or right).
    void DrawDropDownArrow(CDC* dc, const CRect& rect, COLORREF color, bool pointRight = false) const;
    void DrawExpandButton(CDC* dc, const CRect& rect, bool pressed, bool hot) const;
    // The double arrow of the expand button, with its shadow.
    void DrawExpandArrows(CDC* dc, const CRect& rect, bool pressed, bool hot) const;
    void DrawSizeGrip(CDC* dc, const CRect& client) const;

    // 2 x 2 dots every 4 pixels along strip's long side (its height when vertical), from 8
    // pixels in while there is room before the last 8; light under, dark one pixel up and left.
    static void DrawGripperDots(CDC* dc, const CRect& strip, bool vertical, COLORREF light, COLORREF dark);

private:
    XtColorManager m_colors;
    QImage m_expandGlyph;
};
