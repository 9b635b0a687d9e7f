// halvora-bench nrpreview: the noise-reduction dialog's preview without simulation: the
// N x N crop of an HDR image (display mapping, gamma 1.0) or of an ordinary picture
// (--pseudo), noise-reduced with the amount scaled to the source's width, split with --compare.

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/NoiseReductionPreview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Caps the crop side so the 8-bit crop buffer stays at most 4096 * 4096 * 3 = 50,331,648 bytes.
constexpr int kMaxCropSide = 4096;

// An unset x or y means that coordinate of the crop origin comes from the centred crop. amount is
// the dialog-level value before scaling to the source width.
struct NrRequest {
    std::string in, out;
    int size = 0;
    std::optional<int> x, y;
    double amount = 7.5;
    bool compare = false;
    bool pseudo = false;
};

// Flags and valued options may appear anywhere. An option's value is always the next argument,
// even if it looks like an option. Other arguments beginning with "--" are rejected, and the rest
// are positional.
bool Parse(const BenchArgs& args, NrRequest& r, std::string& error)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--compare" || a == "--pseudo") {
            (a == "--compare" ? r.compare : r.pseudo) = true;
            continue;
        }
        if (a == "--size" || a == "--x" || a == "--y" || a == "--amount") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            const std::string& v = args[++i];
            int n = 0;
            if (a == "--amount") {
                if (!BenchParseNumber(v, r.amount) || r.amount < 0 || r.amount > 60) {
                    error = "--amount takes 0..60";
                    return false;
                }
            } else if (!BenchParseInt(v, n) || n < -1000000 || n > 1000000) {
                error = "bad value for " + a + ": " + v;
                return false;
            } else if (a == "--size") {
                r.size = n;
            } else {
                (a == "--x" ? r.x : r.y) = n;
            }
            continue;
        }
        if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        }
        positional.push_back(a);
    }
    // Exactly IN and OUT must be given, and --size must lie in 1..kMaxCropSide.
    if (positional.size() != 2 || r.size < 1 || r.size > kMaxCropSide) {
        error = "expected IN OUT --size N (1.." + std::to_string(kMaxCropSide) + ")";
        return false;
    }
    r.in = positional[0];
    r.out = positional[1];
    return true;
}

int RunNrPreview(const BenchArgs& args)
{
    NrRequest r;
    std::string why;
    if (!Parse(args, r, why))
        return BenchFail("nrpreview", why);
    CToneMapEngine engine;
    CHdrImage hdr;
    CBitmapImage picture;
    int width = 0, height = 0;
    // With --pseudo the input is read as an ordinary 24-bit picture; otherwise it is read as an
    // HDR image.
    if (r.pseudo) {
        if (!BenchReadRgb24(r.in, picture, why))
            return BenchFail(r.in, why);
        width = picture.GetWidth();
        height = picture.GetHeight();
    } else {
        if (!BenchReadHdr(r.in, hdr, why))
            return BenchFail(r.in, why);
        width = hdr.GetWidth();
        height = hdr.GetHeight();
    }
    const CropOrigin centred = CenteredCrop(width, height, r.size, r.size);
    // --x and --y override the centred origin independently, so giving only --x keeps the centred
    // y.
    const int x = r.x.value_or(centred.x), y = r.y.value_or(centred.y);
    std::vector<std::uint8_t> crop(std::size_t(r.size) * std::size_t(r.size) * 3);
    if (r.pseudo) {
        CopyCrop8(picture.GetPixels(), width, height, r.size, r.size, x, y, crop.data());
    } else {
        CHdrImage part;
        part.CropFrom(hdr, r.size, r.size, x, y);
        // The HDR crop is mapped to 8-bit display values with gamma 1.0 straight into crop.
        engine.MapForDisplay(crop.data(), &part, 1.0f);
    }
    // The amount is scaled by the whole source's width, not the crop's, and the printed integer is
    // the value actually used.
    const int amount = PreviewDenoiseAmount(r.amount, width);
    // The denoise works on a copy, so crop stays unchanged as the "before" half for --compare.
    std::vector<std::uint8_t> reduced = crop;
    engine.WaveletDenoise(reduced.data(), r.size, r.size, amount);
    if (r.compare)
        ComposeBeforeAfter(reduced.data(), r.size, r.size, crop.data());
    CBitmapImage result;
    // CreateFromRgb24 returns nonzero on failure.
    if (result.CreateFromRgb24(reduced.data(), r.size, r.size) != 0)
        return BenchFail("nrpreview", "not enough memory");
    if (const int code = result.Save(r.out))
        return BenchFail(r.out, "cannot write the picture: " + BenchKitReason(code));
    std::printf("crop %d %d amount %d\n", x, y, amount);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(nrpreview, "IN OUT --size N [--x X] [--y Y] [--amount A] [--compare] [--pseudo]",
                      "the noise-reduction dialog's preview of a crop, written by OUT's extension", RunNrPreview);
