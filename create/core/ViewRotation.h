#pragma once
// The rotation of the current picture's view crop about the rotation centre, as the search
// compares it and the Align Files work area shows it: a true rotation of the shifted point,
// rounded to the nearest view pixel, so that the Diff view is darkest where the cost is lowest.

#include <cmath>

struct ViewRotation {
    // angle in degrees; the centre in view-buffer coordinates.
    ViewRotation(float angle, float centreX, float centreY)
        : rotate(angle != 0.0f),
          c(std::cos(angle * kPi / 180.0f)),
          s(std::sin(angle * kPi / 180.0f)),
          k1(centreX - c * centreX - s * centreY),
          k2(s * centreX + centreY - c * centreY)
    {
    }

    // The current crop's pixel shown at the shifted position (X, Y).
    void Map(int X, int Y, int& x, int& y) const
    {
        if (!rotate) {
            x = X;
            y = Y;
            return;
        }
        x = int(std::floor(c * float(X) + s * float(Y) + k1 + 0.5f));
        y = int(std::floor(c * float(Y) - s * float(X) + k2 + 0.5f));
    }

    static constexpr float kPi = 3.1415926535f;
    bool rotate;
    float c, s, k1, k2;
};
