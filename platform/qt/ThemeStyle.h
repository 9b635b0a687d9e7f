#pragma once
// The program's look for its menu bar, toolbars, popup menus, status bar and docking panes: a
// proxy over Qt's Fusion style that paints those elements with the command-bar and pane themes
// and gives them the theme's palette. Everything else, and Qt's own metrics, come from Fusion;
// skinned dialogs paint themselves and are left alone.

#include "platform/qt/CommandBarsTheme.h"
#include "platform/qt/DockingPaneTheme.h"

#include <QProxyStyle>

class CThemeStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Popup-menu geometry: the icon column ends this far from the menu's left edge, and item
    // text starts at kMenuTextLeft.
    static constexpr int kMenuIconColumn = 24;
    static constexpr int kMenuTextLeft = 35;

    CThemeStyle();

    const CCommandBarsTheme& GetCommandBarsTheme() const { return m_commandBars; }
    const CDockingPaneTheme& GetDockingPaneTheme() const { return m_panes; }

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    bool DrawBarPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                          const QWidget* widget) const;
    bool DrawBarControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                        const QWidget* widget) const;
    void DrawToolPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void DrawMenuItem(const QStyleOption* option, QPainter* painter) const;
    void DrawMenuBarItem(const QStyleOption* option, QPainter* painter) const;
    void DrawDockTitle(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void DrawDockTab(const QStyleOption* option, QPainter* painter) const;
    QPalette BarPalette(const QWidget* widget) const;
    QIcon CloseIcon() const;
    QIcon FloatIcon() const;
    QIcon ExpandIcon() const;

    CCommandBarsTheme m_commandBars;
    CDockingPaneTheme m_panes;
};
