#pragma once
// The program's own toolbar pictures: drawn in the classic sixteen colours, then recoloured into
// the program's palette as the toolbars take them.

#include <QIcon>
#include <QImage>

#include <span>

struct ToolbarColorMapping {
    QRgb source;
    QRgb target;
};

// Classic colour -> the program's colour, in the order they are tried.
std::span<const ToolbarColorMapping> ToolbarColorMap();

// Replaces every opaque pixel whose colour is a source of the map by that entry's target; the
// first matching entry wins, so a replaced pixel is never replaced again. Pixels in the
// transparent colour, and fully transparent pixels, are left as they are.
void RecolorToolbarImage(QImage& image, QRgb transparentColor);

// Whether the command has a picture of its own (the toolbars' commands do).
bool HasToolbarPicture(int commandId);
// The recoloured picture of a command; a plain square for commands without one of their own.
QIcon ToolbarIcon(int commandId);
