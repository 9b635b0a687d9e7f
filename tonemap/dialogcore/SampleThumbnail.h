#pragma once
// The size of a sample window's thumbnail: the preview picture's shape fitted into the
// sample's picture control with a 4-pixel margin, width first.

struct SampleThumbSize {
    int width;
    int height;
};

// pictureWidth x pictureHeight into a control of controlWidth x controlHeight; never below 1 x 1.
SampleThumbSize FitThumbnail(int pictureWidth, int pictureHeight, int controlWidth, int controlHeight);
