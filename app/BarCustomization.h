#pragma once
// What the user changed with the Customize sheet: the buttons of every toolbar (the two
// built-in ones and any new ones), commands added to the menus of the menu bar, new menus,
// and the sheet's options. Kept as a JSON text beside the bar state; Reset Layout drops it.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// A toolbar item: a command id, 0 for a separator, or -(k + 1) for the k-th menu of the bar.
constexpr int MenuItemCode(int menuIndex) { return -(menuIndex + 1); }
constexpr int MenuIndexOf(int code) { return -code - 1; }

struct CustomToolBar {
    QString name;   // the bar's object name, unique
    QString title;  // what the user sees
    bool builtIn = false;
    std::vector<int> items;
};

struct CustomMenu {
    QString title;
    bool builtIn = false;       // one of the menu bar's own menus (then only extra commands)
    std::vector<int> commands;  // commands the user added
};

struct BarOptions {
    bool screenTips = true;
    bool shortcutsInTips = true;
    bool largeIcons = false;
};

struct BarCustomization {
    std::vector<CustomToolBar> toolBars;
    std::vector<CustomMenu> menus;
    BarOptions options;

    QByteArray ToJson() const;
    // Nothing for text that is not such a record; unknown or out-of-range values are dropped.
    static std::optional<BarCustomization> FromJson(const QByteArray& json);
};
