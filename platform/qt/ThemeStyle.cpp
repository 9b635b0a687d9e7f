/*
 * A proxy over Fusion that paints the menus, menu bar, toolbars, status bar and the docking panes'
 * frames, captions and tabs with the m_commandBars and m_panes themes. drawPrimitive and
 * drawControl first try DrawBarPrimitive or DrawBarControl, which return true once they have
 * painted or chosen to paint nothing; otherwise Fusion draws. Paint wraps the QPainter in a CDC so
 * the themes' GDI-style drawing calls work on Qt surfaces. polish and unpolish apply and remove
 * the bar palettes, and the metric, size and sub-rectangle overrides leave menus an icon column
 * and set the pane title buttons in the caption.
 */
#include "platform/qt/ThemeStyle.h"

#include "platform/qt/Dc.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>

using namespace ThemeColorTable;

namespace {
// Side of a pane title button's square, in pixels.
constexpr int kTitleButtonSize = 14;
// Side of the glyph painted into the close and float icons.
constexpr int kTitleButtonGlyph = 10;
constexpr int kMenuItemMinimumHeight = 22;
constexpr int kMenuTextGap = 16;
constexpr int kMenuRightMargin = 20;
constexpr int kMenuSeparatorHeight = 7;
constexpr int kMenuIconSize = 16;
// The object name Qt gives a toolbar's extension button, which DrawToolPanel looks for to paint it
// as the expand button.
const char kToolBarExtensionName[] = "qt_toolbar_ext_button";

// QRect's right and bottom are inclusive while CRect's are exclusive: QRect(0, 0, 10, 10) has
// right() 9 and becomes CRect(0, 0, 10, 10).
CRect ToCRect(const QRect& r) { return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }

// Runs draw with a GDI-style device context over painter, leaving the painter as it was.
template <class Draw>
void Paint(QPainter* painter, const QRect& bounds, Draw&& draw)
{
    painter->save();
    CDC dc(painter, ToCRect(bounds));
    draw(dc);
    painter->restore();
}

// A transparent picture drawn through a device context.
template <class Draw>
QPixmap PaintPixmap(int size, Draw&& draw)
{
    // Premultiplied ARGB cleared to transparent, so pixels the drawing leaves untouched let the
    // background show around the glyph.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CDC dc(&painter, CRect(0, 0, size, size));
    draw(dc);
    // The painter is ended before the image is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

// Tool buttons are children of their bar, so the widget itself or only its direct parent is
// checked.
const QToolBar* ToolBarOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (const auto* bar = qobject_cast<const QToolBar*>(widget))
        return bar;
    return qobject_cast<const QToolBar*>(widget->parentWidget());
}

// Any direct child of a dock widget counts as a title button.
bool IsDockTitleButton(const QWidget* widget)
{
    return widget && qobject_cast<const QDockWidget*>(widget->parentWidget());
}

// Only tab bars that are direct children of a main window count as pane tab bars; other tab bars
// keep Fusion's look.
bool IsPaneTabBar(const QWidget* widget)
{
    return qobject_cast<const QTabBar*>(widget) && qobject_cast<const QMainWindow*>(widget->parentWidget());
}

// False when nothing has focus; true when the focus is the widget itself or anything inside it.
bool HasFocusInside(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// Sunken wins; a checked button shows Pressed while hot and Checked otherwise; hover counts only
// when enabled, so State_On with mouse-over on an enabled button gives Pressed.
CCommandBarsTheme::ControlState ToolButtonState(QStyle::State state)
{
    using State = CCommandBarsTheme::ControlState;
    const bool hot = (state & QStyle::State_MouseOver) && (state & QStyle::State_Enabled);
    if (state & QStyle::State_Sunken)
        return State::Pressed;
    if (state & QStyle::State_On)
        return hot ? State::Pressed : State::Checked;
    return hot ? State::Highlighted : State::Normal;
}

void SetRole(QPalette& palette, QPalette::ColorRole role, COLORREF color)
{
    palette.setColor(role, ColorFromColorRef(color));
}

// The check mark of a checked menu item, seven pixels wide, with its top-left at (x, y).
void DrawCheckMark(CDC& dc, int x, int y, COLORREF color)
{
    // Column i is filled two pixels high starting kRise[i] below y: the arm drops to its lowest
    // point at column 2, then climbs to the top at column 6.
    static constexpr int kRise[] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        dc.FillSolidRect(x + i, y + kRise[i], 1, 2, color);
}
}  // namespace

// Fusion is the base style, and whatever is not handled here falls through to it.
CThemeStyle::CThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    // The active pane's caption text is brighter, so captions follow the keyboard focus.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [](QWidget* old, QWidget* now) {
            // The panes around both the widget losing focus and the one gaining it repaint, so the
            // old caption dims and the new one brightens; a null widget skips the inner loop.
            for (QWidget* w : {old, now})
                for (QWidget* p = w; p; p = p->parentWidget())
                    if (auto* pane = qobject_cast<QDockWidget*>(p))
                        pane->update();
        });
}

// Starts from the widget's own palette and overrides only the roles the widget's kind paints with;
// each kind is tested in turn and the first match wins.
QPalette CThemeStyle::BarPalette(const QWidget* widget) const
{
    QPalette palette = widget->palette();
    const COLORREF text = m_commandBars.GetColor(kBarText);
    if (qobject_cast<const QMenu*>(widget)) {
        const COLORREF face = m_commandBars.GetColor(kPopupDecoration);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            SetRole(palette, role, face);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
            SetRole(palette, role, text);
        SetRole(palette, QPalette::Highlight, kPushedFace);
        // Only the Disabled group's text roles get the grey, so greyed items read as unavailable.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, ColorFromColorRef(m_commandBars.GetColor(kBarGrayText)));
    } else if (qobject_cast<const QMenuBar*>(widget)) {
        SetRole(palette, QPalette::Window, kDockBar.first);
        SetRole(palette, QPalette::Button, kDockBar.first);
        SetRole(palette, QPalette::WindowText, text);
        SetRole(palette, QPalette::ButtonText, text);
    } else if (qobject_cast<const QToolBar*>(widget)) {
        SetRole(palette, QPalette::Window, kBarFace.first);
        SetRole(palette, QPalette::Button, kBarFace.first);
        SetRole(palette, QPalette::ButtonText, text);
    } else if (qobject_cast<const QStatusBar*>(widget)) {
        // Light text on the dark bar; a greyed pane (a lock whose state is unknown) is dimmer.
        SetRole(palette, QPalette::Window, kStatusBar);
        SetRole(palette, QPalette::WindowText, text);
        palette.setColor(QPalette::Disabled, QPalette::WindowText,
                         ColorFromColorRef(m_commandBars.GetColor(kBarGrayText)));
    } else if (qobject_cast<const QScrollBar*>(widget)) {
        // Scroll bars inside the panes: the bar face on the dark dock colour.
        SetRole(palette, QPalette::Window, kDockBar.first);
        SetRole(palette, QPalette::Base, kDockBar.first);
        SetRole(palette, QPalette::Button, kBarFace.first);
        SetRole(palette, QPalette::Light, kBarFace.first);
        // Dark and Shadow take the frame colour, so the scroll bar's edges match the pane frames.
        SetRole(palette, QPalette::Dark, m_commandBars.GetColor(kFrame));
        SetRole(palette, QPalette::Shadow, m_commandBars.GetColor(kFrame));
        SetRole(palette, QPalette::ButtonText, text);
    } else if (qobject_cast<const QMainWindow*>(widget)) {
        // The main window's background is the dock bar colour, seen between and around the panes.
        SetRole(palette, QPalette::Window, kDockBar.first);
    }
    return palette;
}

namespace {
// A scroll bar counts when any ancestor, not only its parent, is a dock widget.
bool IsPaneScrollBar(const QWidget* widget)
{
    if (!qobject_cast<const QScrollBar*>(widget))
        return false;
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<const QDockWidget*>(parent))
            return true;
    return false;
}

// Only the widgets listed here get BarPalette; a scroll bar outside the panes keeps its own
// palette even though BarPalette has a branch for scroll bars.
bool TakesBarPalette(const QWidget* widget)
{
    return IsPaneScrollBar(widget) || qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget) ||
           qobject_cast<const QToolBar*>(widget) || qobject_cast<const QStatusBar*>(widget) ||
           qobject_cast<const QMainWindow*>(widget);
}
}  // namespace

void CThemeStyle::polish(QWidget* widget)
{
    // The base style polishes first, so the palette set afterwards is the one that stays.
    QProxyStyle::polish(widget);
    if (TakesBarPalette(widget))
        widget->setPalette(BarPalette(widget));
}

void CThemeStyle::unpolish(QWidget* widget)
{
    // The palette is reset before the base unpolishes, in the reverse order of polish, so a widget
    // leaving the style loses the bar colours.
    if (TakesBarPalette(widget))
        widget->setPalette(QPalette());
    QProxyStyle::unpolish(widget);
}

void CThemeStyle::DrawToolPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const bool hot = (option->state & State_MouseOver) && (option->state & State_Enabled);
    // The toolbar's extension button is drawn as the expand button, pressed while sunken.
    if (widget && widget->objectName() == QLatin1String(kToolBarExtensionName)) {
        Paint(painter, option->rect, [&](CDC& dc) {
            m_commandBars.DrawExpandButton(&dc, ToCRect(option->rect), option->state & State_Sunken, hot);
        });
        return;
    }
    const QToolBar* bar = ToolBarOf(widget);
    // A button with no toolbar, such as a pane title button, is drawn as on a horizontal bar.
    const bool vertical = bar && bar->orientation() == Qt::Vertical;
    const auto state = ToolButtonState(option->state);
    Paint(painter, option->rect, [&](CDC& dc) {
        m_commandBars.DrawControlBackground(&dc, ToCRect(option->rect), state, false, vertical);
    });
}

bool CThemeStyle::DrawBarPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const CRect rect = ToCRect(option->rect);
    switch (element) {
    case PE_PanelStatusBar:
        Paint(painter, option->rect, [&](CDC& dc) { m_commandBars.FillStatusBar(&dc, rect); });
        return true;
    // Status bar items get no frame: returning true paints nothing.
    case PE_FrameStatusBarItem:
        return true;
    case PE_FrameMenu:
        // Returning true without painting suppresses Fusion's frame for menus only.
        return qobject_cast<const QMenu*>(widget) != nullptr;  // the panel drew the frame
    case PE_PanelMenuBar:
        return qobject_cast<const QMenuBar*>(widget) != nullptr;
    case PE_IndicatorToolBarHandle:
        Paint(painter, option->rect,
              [&](CDC& dc) { m_commandBars.DrawGripper(&dc, rect, option->state & State_Horizontal); });
        return true;
    case PE_IndicatorToolBarSeparator:
        Paint(painter, option->rect,
              [&](CDC& dc) { m_commandBars.DrawToolBarSeparator(&dc, rect, option->state & State_Horizontal); });
        return true;
    case PE_PanelMenu:
        if (!qobject_cast<const QMenu*>(widget))
            return false;
        Paint(painter, option->rect,
              [&](CDC& dc) { m_commandBars.DrawPopupBackground(&dc, rect, kMenuIconColumn - rect.left); });
        return true;
    case PE_PanelButtonTool:
        // Only tool buttons on a toolbar or on a pane's title bar are themed; all others go to
        // Fusion.
        if (!ToolBarOf(widget) && !IsDockTitleButton(widget))
            return false;
        DrawToolPanel(option, painter, widget);
        return true;
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowRight:
        if (!ToolBarOf(widget) && !qobject_cast<const QMenu*>(widget))
            return false;
        Paint(painter, option->rect, [&](CDC& dc) {
            // The arrow takes the option palette's button text colour, which BarPalette set for
            // bars and menus; the right arrow is chosen for PE_IndicatorArrowRight.
            m_commandBars.DrawDropDownArrow(&dc, rect, ColorRefFromColor(option->palette.buttonText().color()),
                                            element == PE_IndicatorArrowRight);
        });
        return true;
    case PE_IndicatorDockWidgetResizeHandle:
        Paint(painter, option->rect, [&](CDC& dc) { m_commandBars.FillDockBar(&dc, rect); });
        return true;
    case PE_FrameDockWidget:
        Paint(painter, option->rect, [&](CDC& dc) {
            // Two one-pixel rings, the panes' frame colour outside and the caption's inner frame
            // inside, which is why PM_DockWidgetFrameWidth returns 2.
            dc.FrameRect(rect, m_panes.GetColor(kFrame));
            CRect inner = rect;
            inner.DeflateRect(1, 1);
            dc.FrameRect(inner, kCaptionInnerFrame);
        });
        return true;
    case PE_FrameTabBarBase:
        // Pane tab bars get no base line; other tab bars get Fusion's.
        return IsPaneTabBar(widget);
    default:
        return false;
    }
}

void CThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    if (!DrawBarPrimitive(element, option, painter, widget))
        QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CThemeStyle::DrawMenuItem(const QStyleOption* option, QPainter* painter) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const CRect rect = ToCRect(item->rect);
    const bool enabled = item->state & State_Enabled;
    // A disabled item is never highlighted, even when selected.
    const bool selected = enabled && (item->state & State_Selected);
    Paint(painter, item->rect, [&](CDC& dc) {
        // A separator returns from the lambda after its line; the icon and text steps after Paint
        // skip it too.
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            m_commandBars.DrawPopupSeparator(&dc, rect, kMenuIconColumn - rect.left);
            return;
        }
        if (selected)
            m_commandBars.DrawControlBackground(&dc, rect, CCommandBarsTheme::ControlState::Highlighted, true, true);
        // The icon box spans from one pixel inside the item's left edge to one pixel before
        // kMenuIconColumn, inset one pixel at top and bottom.
        const CRect iconBox(rect.left + 1, rect.top + 1, kMenuIconColumn - 1, rect.bottom - 1);
        if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
            m_commandBars.DrawControlBackground(&dc, iconBox, CCommandBarsTheme::ControlState::Checked, false, true);
            // The mark is drawn only when the item has no icon; with an icon, the checked face
            // behind it shows the state.
            if (item->icon.isNull()) {
                // Starting three pixels up and left of the centre puts the seven-pixel-wide mark
                // across the centre.
                const CPoint c = iconBox.CenterPoint();
                DrawCheckMark(dc, c.x - 3, c.y - 3, m_commandBars.GetColor(kPressedText));
            }
        }
        const COLORREF textColor = m_commandBars.GetColor(enabled ? kBarText : kBarGrayText);
        // The submenu arrow sits in a 12-pixel-wide box ending 4 pixels before the item's right
        // edge.
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
            m_commandBars.DrawDropDownArrow(&dc, CRect(rect.right - 16, rect.top, rect.right - 4, rect.bottom),
                                            textColor, true);
    });
    // The icon is drawn with the painter directly, centred in the icon column at its
    // device-independent size, so a high-DPI pixmap keeps its logical size.
    if (!item->icon.isNull()) {
        const QPixmap pixmap =
            item->icon.pixmap(QSize(kMenuIconSize, kMenuIconSize), enabled ? QIcon::Normal : QIcon::Disabled);
        const QRect column(item->rect.left(), item->rect.top(), kMenuIconColumn - item->rect.left(), item->rect.height());
        const QSize shown = pixmap.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(QPoint(0, 0), shown).translated(column.center() - QRect(QPoint(0, 0), shown).center()),
                            pixmap);
    }
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return;
    // Text after a tab is the shortcut, drawn right-aligned in the same rectangle as the label.
    const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? item->text : item->text.left(tab);
    const QString keys = tab < 0 ? QString() : item->text.mid(tab + 1);
    const int mnemonic = styleHint(SH_UnderlineShortcut, item) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    // The text rectangle starts at kMenuTextLeft in the menu's own coordinates and ends
    // kMenuRightMargin before the item's right edge.
    const QRect textRect = item->rect.adjusted(kMenuTextLeft - item->rect.left(), 0, -kMenuRightMargin, 0);
    painter->save();
    painter->setFont(item->font);
    painter->setPen(ColorFromColorRef(m_commandBars.GetColor(enabled ? kBarText : kBarGrayText)));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonic, label);
    if (!keys.isEmpty())
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, keys);
    painter->restore();
}

void CThemeStyle::DrawMenuBarItem(const QStyleOption* option, QPainter* painter) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const bool enabled = item->state & State_Enabled;
    using State = CCommandBarsTheme::ControlState;
    State state = State::Normal;
    // Pressed outranks selected, and a disabled item always stays Normal.
    if (enabled && (item->state & State_Sunken))
        state = State::Pressed;
    else if (enabled && (item->state & State_Selected))
        state = State::Highlighted;
    const CRect rect = ToCRect(item->rect);
    Paint(painter, item->rect, [&](CDC& dc) {
        // The menu bar fill goes down first so that the state's face lies on top of it.
        m_commandBars.FillMenuBar(&dc, rect);
        m_commandBars.DrawControlBackground(&dc, rect, state, false, false);
    });
    COLORREF text = m_commandBars.GetColor(kBarText);
    if (!enabled)
        text = m_commandBars.GetColor(kBarGrayText);
    else if (state != State::Normal)
        text = m_commandBars.GetColor(kPressedText);
    const int mnemonic = styleHint(SH_UnderlineShortcut, item) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    painter->save();
    painter->setPen(ColorFromColorRef(text));
    painter->drawText(item->rect, Qt::AlignCenter | Qt::TextSingleLine | mnemonic, item->text);
    painter->restore();
}

void CThemeStyle::DrawDockTitle(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
    const auto* pane = qobject_cast<const QDockWidget*>(widget);
    // buttonsLeft starts just past the right edge and shrinks to the leftmost visible title
    // button, telling DrawCaption where the caption's text must stop.
    int buttonsLeft = title->rect.right() + 1;
    if (title->closable)
        buttonsLeft = std::min(buttonsLeft, subElementRect(SE_DockWidgetCloseButton, title, widget).left());
    if (title->floatable)
        buttonsLeft = std::min(buttonsLeft, subElementRect(SE_DockWidgetFloatButton, title, widget).left());
    Paint(painter, title->rect, [&](CDC& dc) {
        // Focus anywhere inside the pane gives the active caption look.
        m_panes.DrawCaption(&dc, ToCRect(title->rect), title->title, HasFocusInside(pane), pane->isFloating(),
                            buttonsLeft);
    });
}

void CThemeStyle::DrawDockTab(const QStyleOption* option, QPainter* painter) const
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    // Only the south shapes count as tabs at the bottom; every other shape is drawn as a top tab.
    const bool atBottom = tab->shape == QTabBar::RoundedSouth || tab->shape == QTabBar::TriangularSouth;
    Paint(painter, tab->rect, [&](CDC& dc) {
        m_panes.DrawTab(&dc, ToCRect(tab->rect), tab->text, tab->state & State_Selected, atBottom);
    });
}

bool CThemeStyle::DrawBarControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    switch (element) {
    case CE_ToolBar:
        if (!qobject_cast<const QToolBar*>(widget))
            return false;
        Paint(painter, option->rect, [&](CDC& dc) {
            m_commandBars.DrawToolBarBackground(&dc, ToCRect(option->rect), option->state & State_Horizontal);
        });
        return true;
    case CE_MenuBarEmptyArea:
        if (!qobject_cast<const QMenuBar*>(widget))
            return false;
        Paint(painter, option->rect, [&](CDC& dc) { m_commandBars.FillMenuBar(&dc, ToCRect(option->rect)); });
        return true;
    case CE_MenuBarItem:
        if (!qobject_cast<const QMenuBar*>(widget) || !qstyleoption_cast<const QStyleOptionMenuItem*>(option))
            return false;
        DrawMenuBarItem(option, painter);
        return true;
    case CE_MenuItem:
        // Combo box popups draw their items this way too; they keep Fusion's look.
        if (!qobject_cast<const QMenu*>(widget) || !qstyleoption_cast<const QStyleOptionMenuItem*>(option))
            return false;
        DrawMenuItem(option, painter);
        return true;
    case CE_MenuEmptyArea:
        return qobject_cast<const QMenu*>(widget) != nullptr;  // the panel already painted it
    case CE_SizeGrip: {
        const auto* grip = qstyleoption_cast<const QStyleOptionSizeGrip*>(option);
        // Only a bottom-right grip whose parent is a status bar gets the themed grip.
        if (!grip || grip->corner != Qt::BottomRightCorner || !widget ||
            !qobject_cast<const QStatusBar*>(widget->parentWidget()))
            return false;
        Paint(painter, option->rect, [&](CDC& dc) { m_commandBars.DrawSizeGrip(&dc, ToCRect(option->rect)); });
        return true;
    }
    case CE_DockWidgetTitle: {
        const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
        // Vertical title bars fall through to Fusion.
        if (!title || title->verticalTitleBar || !qobject_cast<const QDockWidget*>(widget))
            return false;
        DrawDockTitle(option, painter, widget);
        return true;
    }
    case CE_TabBarTab:
        if (!IsPaneTabBar(widget) || !qstyleoption_cast<const QStyleOptionTab*>(option))
            return false;
        DrawDockTab(option, painter);
        return true;
    default:
        return false;
    }
}

void CThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (!DrawBarControl(element, option, painter, widget))
        QProxyStyle::drawControl(element, option, painter, widget);
}

int CThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ToolBarHandleExtent: {
        const QToolBar* bar = ToolBarOf(widget);
        // The bar's orientation decides; without a bar the option's lack of State_Horizontal does,
        // and with neither the handle is horizontal.
        const bool vertical = bar ? bar->orientation() == Qt::Vertical : option && !(option->state & State_Horizontal);
        return vertical ? CCommandBarsTheme::kGripperExtentVertical : CCommandBarsTheme::kGripperExtentHorizontal;
    }
    // Buttons that ask for 18 pixels make the caption 20 high, or the text's height + 2.
    case PM_DockWidgetTitleBarButtonMargin: return (CDockingPaneTheme::kCaptionHeight - 2 - kTitleButtonGlyph) / 2;
    case PM_DockWidgetTitleMargin: return 1;
    case PM_DockWidgetFrameWidth: return 2;
    case PM_MenuPanelWidth: return 2;
    case PM_MenuHMargin: return 0;
    case PM_MenuVMargin: return 1;
    case PM_MenuBarPanelWidth: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize CThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                    const QWidget* widget) const
{
    if (type != CT_MenuItem || !qobject_cast<const QMenu*>(widget))
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Separators are a fixed 7 pixels high whatever their contents.
    if (item && item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(contents.width(), kMenuSeparatorHeight);
    const int textHeight = item ? QFontMetrics(item->font).height() : contents.height();
    // The tallest of three: a font 13 high with contents 16 gives max(22, 19, 20) = 22.
    const int height = std::max({kMenuItemMinimumHeight, textHeight + 6, contents.height() + 4});
    // The width adds the text's left start, a gap between label and shortcut, and the right margin
    // to the contents.
    return QSize(kMenuTextLeft + contents.width() + kMenuTextGap + kMenuRightMargin, height);
}

QRect CThemeStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
    // Only the close and float buttons of a horizontal title bar are placed here.
    if (!title || title->verticalTitleBar ||
        (element != SE_DockWidgetCloseButton && element != SE_DockWidgetFloatButton))
        return QProxyStyle::subElementRect(element, option, widget);
    const auto* pane = qobject_cast<const QDockWidget*>(widget);
    const int inset =
        pane && pane->isFloating() ? CDockingPaneTheme::kFloatingButtonInset : CDockingPaneTheme::kButtonInset;
    const QRect& r = title->rect;
    int right = r.right() + 1 - inset;
    // The float button sits left of the close button with a one-pixel gap when the pane can close;
    // otherwise it takes the close button's place.
    if (element == SE_DockWidgetFloatButton && title->closable)
        right -= kTitleButtonSize + 1;
    // Vertically centred: a title 20 high puts the 14-pixel button 3 pixels below the top.
    const int top = r.top() + (r.height() - kTitleButtonSize) / 2;
    return QRect(right - kTitleButtonSize, top, kTitleButtonSize, kTitleButtonSize);
}

QIcon CThemeStyle::CloseIcon() const
{
    const COLORREF color = m_panes.GetColor(kBarText);
    // The glyph is drawn at (1, 1) inside the 10-pixel icon, in the panes' bar text colour.
    return QIcon(PaintPixmap(kTitleButtonGlyph, [&](CDC& dc) { CDockingPaneTheme::DrawCloseGlyph(&dc, 1, 1, color); }));
}

QIcon CThemeStyle::FloatIcon() const
{
    const COLORREF color = m_panes.GetColor(kBarText);
    return QIcon(PaintPixmap(kTitleButtonGlyph, [&](CDC& dc) {
        // An outline with a filled row just under its top edge, giving the box a two-pixel-thick
        // top.
        dc.FrameRect(CRect(1, 2, 9, 9), color);
        dc.FillSolidRect(CRect(1, 3, 9, 4), color);
    }));
}

QIcon CThemeStyle::ExpandIcon() const
{
    constexpr int kSize = 12;
    QIcon icon;
    // A Normal and an Active pixmap, so that the hovered extension button shows the hot arrows.
    for (const bool hot : {false, true})
        icon.addPixmap(PaintPixmap(kSize,
                                   [&](CDC& dc) {
                                       m_commandBars.DrawExpandArrows(&dc, CRect(0, 0, kSize, kSize), false, hot);
                                   }),
                       hot ? QIcon::Active : QIcon::Normal);
    return icon;
}

QIcon CThemeStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    switch (icon) {
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
        // Close and float icons are replaced only for dock widgets; the extension button icons are
        // replaced for every widget.
        if (qobject_cast<const QDockWidget*>(widget))
            return CloseIcon();
        break;
    case SP_TitleBarNormalButton:
        if (qobject_cast<const QDockWidget*>(widget))
            return FloatIcon();
        break;
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton: return ExpandIcon();
    default: break;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}
