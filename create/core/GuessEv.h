#pragma once
// Guess EV: exposure values for unset pictures from their mean brightness, one EV per 32
// brightness levels against a middle picture of the sorted list.

#include <string>
#include <vector>

class CBitmapImage;

struct GuessEvEntry {
    double ev = 0.0;
    bool evSet = false;  // 0.0 is a real EV, so "set" is a flag of its own
    int brightness = 0;  // 0..255
};

// Mean of (R + G + B) / 765 over all pixels, times 255, truncated; 1-bit and palette pictures
// are expanded first. 0 for an empty picture.
int MeasureBrightness(const CBitmapImage& picture);

// The picture the quick pass measures: a RAW file's thumbnail when it has one, otherwise the
// file itself, reduced to 100 x 100. -1 when nothing could be read (the entry keeps its value).
int MeasureQuick(const std::string& path, const CBitmapImage* rawThumbnail);

// The thorough pass: the picture fitted into a preview of clientWidth x clientHeight less a
// one-pixel border (never enlarged): a RAW file's embedded thumbnail, or its full decode when it
// has none; any other file loaded whole. Nothing is written beside the file. -1 when nothing
// could be read (picture is then empty).
int MeasureThorough(const std::string& path, int clientWidth, int clientHeight, CBitmapImage& picture);

// Index, in the ascending sort, of the picture the others are measured against.
int GuessReferenceIndex(const std::vector<int>& sortedBrightness);

// Sorts the brightnesses, picks the reference and gives every unset entry its guess;
// set entries keep their EV. Needs at least two entries.
void GuessEvs(std::vector<GuessEvEntry>& entries);
