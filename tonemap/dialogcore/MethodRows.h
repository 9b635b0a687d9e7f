#pragma once
// What the six parameter rows of the Tone Mapping dialog show for each method: caption,
// slider range in positions and the factor k (position = trunc(value x k), the edit shows
// position / k), and whether the row is enabled, greyed or hidden; plus the three buttons that
// follow the method. Data only, no Qt.

#include <array>

enum class RowState { Enabled, Off, Hidden };

struct MethodRowSpec {
    const char* caption;  // nullptr: the row keeps its caption
    bool reranged;        // false: the row keeps its slider range and position
    int minPos;
    int maxPos;
    double k;
    RowState state;
};

struct MethodControlSpec {
    int method;
    std::array<MethodRowSpec, 6> rows;
    bool lightMaskMenuEnabled;  // button 1148
    bool vividMenuShown;        // button 1149
    bool lightTunerShown;       // button 1159
};

// nullptr for a method outside -1..5.
const MethodControlSpec* FindMethodControlSpec(int method);
// trunc(value x k), NaN-safe and saturating.
int SliderPosition(double value, double k);
