#pragma once
// The program's theme for the docking panes: their own colour table, the caption band with its
// gradient, frames, grip dots and title, the close glyph, and the tabs of panes that share a
// place. Coordinates follow GDI: right and bottom edges are exclusive.

#include "platform/qt/ThemeColorTable.h"
#include "platform/qt/WinTypes.h"
#include "platform/qt/XtColorManager.h"

#include <QString>

class CDC;

class CDockingPaneTheme {
public:
    static constexpr int kCaptionHeight = 20;
    // Distance of the caption's buttons from its right edge, docked and floating.
    static constexpr int kButtonInset = 5;
    static constexpr int kFloatingButtonInset = 4;
    static constexpr int kTitleInset = 14;
    static constexpr int kTabLabelInset = 4;
    // The close glyph's diagonals are this long; drawn twice they make it one pixel wider.
    static constexpr int kCloseGlyphSize = 7;

    CDockingPaneTheme();

    void RefreshMetrics();
    COLORREF GetColor(int index) const { return m_colors.GetColor(index); }

    // 20, or the caption text's height + 2 when that is 18 or more.
    static int CaptionHeight(int textHeight);
    COLORREF CaptionTextColor(bool active) const;

    // The caption band of a pane; buttonsLeft is where its buttons start (the title stops there).
    void DrawCaption(CDC* dc, const CRect& caption, const QString& title, bool active, bool floating,
                     int buttonsLeft) const;
    // The close button's X with its top-left corner at (x, y).
    static void DrawCloseGlyph(CDC* dc, int x, int y, COLORREF color);
    // One tab; atBottom mirrors the tab for tab rows below the panes.
    void DrawTab(CDC* dc, const CRect& tab, const QString& label, bool selected, bool atBottom) const;

private:
    void DrawDockedCaption(CDC* dc, const CRect& caption) const;
    void DrawFloatingCaption(CDC* dc, const CRect& caption) const;

    XtColorManager m_colors;
};
