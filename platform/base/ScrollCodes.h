#pragma once
// Scroll notification codes (low word of a WM_HSCROLL). The skinned controls send them, and
// window-free rules such as the Tone Mapping dialog's refresh rule read them.

enum ScrollCode : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
