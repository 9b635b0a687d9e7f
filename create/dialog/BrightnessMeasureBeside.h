#pragma once
// Guess EV's measuring of every picture, beside the window: the pictures are read on a worker
// (each in its reader process), the window paints meanwhile, and a progress window's Cancel ends
// the running read at once.

#include "image/BitmapImage.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

struct MeasuredPictures {
    std::vector<int> brightness;                          // one a picture; -1: it could not be read
    std::vector<std::unique_ptr<CBitmapImage>> pictures;  // what measure kept of each
};

// Runs measure(i, picture) for i = 0 .. count - 1 on a worker; measure must touch nothing of the
// window's. The progress window belongs to owner's window. False, `out` untouched, when the
// user cancelled or memory ran out.
bool MeasureBrightnessBeside(const QString& title, std::size_t count,
                             std::function<int(std::size_t, CBitmapImage&)> measure, QWidget* owner,
                             MeasuredPictures& out);
