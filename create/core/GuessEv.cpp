/*
 * Guesses EVs from brightness. A picture is measured by a quick 100 x 100 pass or by a thorough
 * pass fitted into the preview, and both convert to 24-bit and end in MeasureBrightness. GuessEvs
 * sorts all the brightnesses and takes a reference from GuessReferenceIndex. Each unset entry then
 * gets its difference from the reference divided by 32, as stops truncated to hundredths.
 */
#include "create/core/GuessEv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/BitmapImage.h"
#include "image/RawDecode.h"
#include "image/ThumbnailLoader.h"

namespace {
constexpr int kQuickSide = 100;
constexpr int kLevelsPerEv = 32;
constexpr int kMiddleGrey = 128;

// Even counts up to 12 compare the two middle pictures; the original list stops there.
bool ComparesMiddlePair(int count) { return count % 2 == 0 && count >= 2 && count <= 12; }
}  // namespace

int MeasureBrightness(const CBitmapImage& picture)
{
    CBitmapImage expanded;
    const CBitmapImage* rgb = picture.As24Bit(expanded);
    if (!rgb)
        return 0;
    const std::size_t count = std::size_t(rgb->GetWidth()) * std::size_t(rgb->GetHeight());
    if (!rgb->HasPixels() || count == 0)
        return 0;
    const std::uint8_t* p = rgb->GetPixels();
    // Sums of bytes are exact in integers; one division at the end.
    std::uint64_t sum = 0;
    // Three bytes per pixel, so count * 3 values are summed.
    for (std::size_t i = 0; i < count * 3; ++i)
        sum += p[i];
    // Dividing by 765, then multiplying by 255, gives the mean byte value; an all-white picture
    // gives 255.
    const double mean = double(sum) / 765.0 / double(count);
    return int(mean * 255.0);
}

namespace {
bool ToRgb24(CBitmapImage& picture)
{
    // A 24-bit picture is used as it is; any other depth is expanded and the expanded pixels
    // replace the picture's. Either call failing gives false.
    if (picture.GetBits() == 24)
        return true;
    CBitmapImage expanded;
    return picture.ExpandTo24(expanded) == 0 && picture.TakePixels(expanded) == 0;
}
}  // namespace

int MeasureQuick(const std::string& path, const CBitmapImage* rawThumbnail)
{
    CBitmapImage picture;
    // A RAW thumbnail with pixels is copied, and the file is then not read; otherwise the file
    // itself is loaded.
    const bool loaded = rawThumbnail && rawThumbnail->HasPixels() ? picture.CopyFrom(*rawThumbnail) == 0
                                                                   : picture.Load(path) == 0 && picture.HasPixels();
    // The resize is always to 100 x 100, whatever the picture's aspect.
    if (!loaded || !ToRgb24(picture) || picture.Resize(kQuickSide, kQuickSide, 0) != 0)
        return -1;
    return MeasureBrightness(picture);
}

namespace {

// The RAW decoder's own picture, without the thumbnail file RawDecode8 leaves beside it.
bool DecodeRaw8(const std::string& path, CBitmapImage& picture)
{
    int width = 0, height = 0;
    const auto rgb16 = RawDecode16(path, width, height);
    if (!rgb16 || picture.Create(width, height, 24) != 0)
        return false;
    // Three values per pixel are narrowed from the 16-bit decode into the 24-bit picture.
    RawCopyRgb8(rgb16.get(), std::size_t(width) * std::size_t(height) * 3, picture.GetPixels());
    return true;
}

bool FitIntoBox(CBitmapImage& picture, int boxWidth, int boxHeight)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    // Pictures already inside the box are left alone and never enlarged.
    if (width <= boxWidth && height <= boxHeight)
        return true;
    // The larger ratio makes both sides fit: 400 x 200 into 100 x 100 gives a ratio of 4 and a
    // result of 100 x 50. max(1, ...) keeps a thin side from reaching 0.
    const double ratio = std::max(double(width) / boxWidth, double(height) / boxHeight);
    return picture.Resize(std::max(1, int(width / ratio)), std::max(1, int(height / ratio)), 0) == 0;
}
}  // namespace

int MeasureThorough(const std::string& path, int clientWidth, int clientHeight, CBitmapImage& picture)
{
    picture.Free();
    // A client area of 102 x 82 gives a 100 x 80 box; the box is at least 1 x 1.
    const int boxWidth = std::max(1, clientWidth - 2), boxHeight = std::max(1, clientHeight - 2);
    bool loaded = false;
    if (CBitmapImage::IsRawExtension(path)) {
        CThumbnailLoader loader;
        // Only a THUMB_PICTURE result counts; anything else falls back to the full decode.
        loaded = loader.Load(path, clientWidth, clientHeight, picture) == CThumbnailLoader::THUMB_PICTURE;
        if (!loaded) {
            picture.Free();
            loaded = DecodeRaw8(path, picture);
        }
    } else {
        loaded = picture.Load(path) == 0 && picture.HasPixels();
    }
    if (!loaded || !ToRgb24(picture) || !FitIntoBox(picture, boxWidth, boxHeight)) {
        picture.Free();
        return -1;
    }
    return MeasureBrightness(picture);
}

int GuessReferenceIndex(const std::vector<int>& sortedBrightness)
{
    const int count = int(sortedBrightness.size());
    // r is count / 2 - 0.1, truncated. Count 3 gives 1, the middle; count 4 gives 1, the lower of
    // the middle pair; count 1 gives 0.
    const int r = int(count / 2.0 - 0.1);
    if (!ComparesMiddlePair(count))
        return r;
    // For sorted {40, 100, 150, 220}, r is 1; 100 is 28 from 128 and 150 is 22, so index 2 wins.
    const int below = std::abs(sortedBrightness[std::size_t(r)] - kMiddleGrey);
    const int above = std::abs(sortedBrightness[std::size_t(r) + 1] - kMiddleGrey);
    return below < above ? r : r + 1;  // a tie goes to the brighter one
}

void GuessEvs(std::vector<GuessEvEntry>& entries)
{
    // Fewer than two entries are left unchanged.
    if (entries.size() < 2)
        return;
    std::vector<int> sorted;
    for (const GuessEvEntry& entry : entries)
        sorted.push_back(entry.brightness);
    std::sort(sorted.begin(), sorted.end());
    // This is the reference's brightness value, not its index.
    const int reference = sorted[std::size_t(GuessReferenceIndex(sorted))];
    for (GuessEvEntry& entry : entries) {
        // Set entries keep their EV, but their brightness still took part in the sort.
        if (entry.evSet)
            continue;
        const float stops = float(entry.brightness - reference) / float(kLevelsPerEv);
        // Brightness 100 against reference 136 gives -1.125 stops, truncated toward zero to -1.12.
        entry.ev = double(int(std::trunc(stops * 100.0f))) / 100.0;
        entry.evSet = true;
    }
}
