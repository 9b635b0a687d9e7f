#pragma once
// Dialog templates as data: one table per template id, rows in template order (z-order and
// tab order), positions in dialog units. No Qt here, so res/ stays plain data.

#include <span>

// The window class of a template row.
enum class ControlKind { Button, Edit, Static, TrackBar, Progress, ListBox, ComboBox, Custom };

struct DialogControlRow {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8; an icon static holds its icon's resource id
    int x, y, w, h;    // dialog units
    unsigned style;
    unsigned exStyle;
};

struct DialogTemplate {
    int id;
    int w, h;  // dialog units
    unsigned style;
    const char* caption;
    std::span<const DialogControlRow> controls;
};

// MulDiv as Windows rounds it: n * num / den to the nearest integer, halves away from zero.
int MulDiv(int n, int num, int den);

// Fixed dialog base units, so layouts never depend on the substitute font's metrics.
inline int DluToPixelsX(int dlu) { return MulDiv(dlu, 6, 4); }
inline int DluToPixelsY(int dlu) { return MulDiv(dlu, 13, 8); }
