#pragma once
// What a slider, curve or edit notification of the Tone Mapping dialog leads to: a new
// render of the operator, only a refresh of the finishing steps, or nothing yet.

enum class ChangeSource { RowSlider, GammaOrStrength, CurveEditor, Other };
enum class ChangeAction { Nothing, Refresh, QuickRender };

struct RefreshCost {
    bool curveTables;  // Curves, Color Equalizer or Hue Shift is on
    bool resultStale;  // the last result came from a Full or final render
    int filter;
};

// Row sliders render when released (code 8); gamma, strength and curves refresh, while
// dragging (code 5) only in the cheap case.
ChangeAction ActionForChange(ChangeSource source, int code, const RefreshCost& cost);
