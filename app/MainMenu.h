#pragma once
// Menu 128 and the two toolbars as tables of command ids and texts.

#include <span>

struct MenuItem {
    int id;            // 0: separator; -1: the recent-file entries go here
    const char* text;  // "&Name\tShortcut"
};

struct MenuPopup {
    const char* title;
    std::span<const MenuItem> items;
};

std::span<const MenuPopup> MainMenuPopups();
// Toolbar 128 "Standard" and 141 "Image"; id 0 is a separator.
std::span<const int> StandardToolbarCommands();
std::span<const int> ImageToolbarCommands();
