/*
 * Static tables for the main menu and the two toolbars, handed out as spans. They live for the
 * whole program, so the spans stay valid; CMainFrame reads them in order, so the order here is the
 * order on screen.
 */
#include "app/MainMenu.h"

#include "res/Resource.h"

namespace {
const MenuItem kFile[] = {
    {ID_CREATE_NEW_HDRI, "Create New HDRI"},
    {ID_FILE_OPEN, "&Open HDR...\tCtrl+O"},
    {ID_RELOAD_FILE, "Reload Current File"},
    {0, nullptr},
    {ID_FILE_SAVE, "&Save HDRI\tCtrl+S"},
    {ID_FILE_SAVE_AS, "Save &As..."},
    {0, nullptr},
    {-1, nullptr},
    {0, nullptr},
    {ID_APP_EXIT, "E&xit"},
};
const MenuItem kImage[] = {
    {ID_TONEMAP_HDR, "Tone Map HDR Image"},
    {0, nullptr},
    {ID_RESIZE_HDR, "Resize HDR..."},
    {ID_SHARPEN_HDR, "Sharpen HDR..."},
    {0, nullptr},
    {ID_VIEW_BATCH, "View Batch..."},
};
const MenuItem kView[] = {
    {ID_VIEW_TOOLBAR, "&Toolbar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar"},
    {0, nullptr},
    {ID_SHOW_QUICK_STEPS, "Show Quick Steps"},
    {ID_SHOW_FILE_SETTINGS, "Show File Settings"},
    {ID_SHOW_QUICK_HELP, "Show Quick help"},
    {ID_RESET_LAYOUT, "Reset Layout"},
    {0, nullptr},
    {ID_CUSTOMIZE, "&Customize..."},
};
const MenuItem kHelp[] = {
    {ID_TUTORIAL, "Tutorial..."},
    {ID_CHECK_NEW_VERSION, "Check for New Version..."},
    {0, nullptr},
    {ID_APP_ABOUT, "&About Halvora"},
};
const MenuPopup kPopups[] = {
    {"&File", kFile},
    {"&Image", kImage},
    {"&View", kView},
    {"&Help", kHelp},
};
// The zeros are separators; ID_EDIT_PASTE is on no menu, so its action comes from CreateMenuBar's
// keyboard-only commands.
const int kStandard[] = {ID_CREATE_NEW_HDRI, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_TONEMAP_HDR, 0, ID_EDIT_PASTE, 0, ID_APP_ABOUT};
const int kImageBar[] = {ID_RESIZE_HDR, ID_SHARPEN_HDR, ID_VIEW_BATCH};
}  // namespace

std::span<const MenuPopup> MainMenuPopups()
{
    return kPopups;
}

std::span<const int> StandardToolbarCommands()
{
    return kStandard;
}

std::span<const int> ImageToolbarCommands()
{
    return kImageBar;
}
