// resize IN OUT W H: HDR images (.hdr, .hdri, .krv) through the two-pass HDR resampler,
// other pictures as 24-bit RGB through the "2 Pass Smooth" resampler.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "image/SmoothResampler.h"
#include "platform/base/SizeLimits.h"

namespace {

// Only image.Resize is timed; reading and writing stay outside the timer.
int ResizeHdr(const std::string& in, const std::string& out, int width, int height)
{
    CHdrImage image;
    std::string why;
    if (!BenchReadHdr(in, image, why))
        return BenchFail(in, why);
    // Captured before Resize replaces the dimensions, so the printout can show both sizes.
    const int sourceWidth = image.GetWidth(), sourceHeight = image.GetHeight();
    const BenchTimer timer;
    image.Resize(width, height, false);
    std::printf("resize hdr %dx%d -> %dx%d: %.2f ms\n", sourceWidth, sourceHeight, width, height,
                timer.Milliseconds());
    if (!BenchWriteHdr(out, image, why))
        return BenchFail(out, why);
    return 0;
}

// Separable in two passes. Rows change the width at the source height, into temporary; then
// columns change the height. For 4000x3000 to 800x600, temporary holds 800*3000*3 = 7,200,000
// bytes and result holds 1,440,000 bytes.
int ResizeRgb(const std::string& in, const std::string& out, int width, int height)
{
    CBitmapImage picture;
    std::string why;
    if (!BenchReadRgb24(in, picture, why))
        return BenchFail(in, why);
    const int sourceWidth = picture.GetWidth(), sourceHeight = picture.GetHeight();
    std::vector<std::uint8_t> temporary(std::size_t(width) * sourceHeight * 3);
    std::vector<std::uint8_t> result(std::size_t(width) * height * 3);
    // Both buffers are allocated before the timer, so the time covers the two resampling passes
    // only.
    const BenchTimer timer;
    CSmoothResampler::ResampleRows(picture.GetPixels(), sourceWidth, sourceHeight, temporary.data(), width,
                                   sourceHeight);
    CSmoothResampler::ResampleColumns(temporary.data(), width, sourceHeight, result.data(), width, height);
    std::printf("resize rgb %dx%d -> %dx%d: %.2f ms\n", sourceWidth, sourceHeight, width, height,
                timer.Milliseconds());
    // The resampled bytes are copied into a fresh picture, because Save works on a CBitmapImage,
    // not a raw buffer.
    CBitmapImage resized;
    if (resized.CreateFromRgb24(result.data(), width, height) != 0)
        return BenchFail(out, "out of memory");
    if (const int error = resized.Save(out))
        return BenchFail(out, "cannot write the picture: " + BenchKitReason(error));
    return 0;
}

int RunResize(const BenchArgs& args)
{
    if (args.size() != 4)
        return BenchFail("resize", "expected IN OUT W H");
    // atoi yields 0 for text that is not a number, so all checking of W and H rests on
    // CheckedPixelCount.
    const int width = std::atoi(args[2].c_str()), height = std::atoi(args[3].c_str());
    if (!CheckedPixelCount(width, height))
        return BenchFail("resize", "W and H must be positive and within the picture limits");
    // The input's extension picks the pipeline, and each branch writes OUT in its own way.
    if (BenchIsHdrPath(args[0]))
        return ResizeHdr(args[0], args[1], width, height);
    return ResizeRgb(args[0], args[1], width, height);
}

}  // namespace

HALVORA_BENCH_COMMAND(resize, "IN OUT W H", "resize an HDR image or a 24-bit picture by the two-pass triangle filter, timed",
                      RunResize);
