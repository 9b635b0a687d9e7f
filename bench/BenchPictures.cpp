/*
 * Wraps the HDR and raster image classes for the bench commands. Each reader and writer picks the
 * format from the path's extension, or lets the raster image detect it, and reports failure as
 * false with a one-line reason in why instead of an error code. BenchReadRgb24 also turns a
 * picture of any other depth into 24-bit RGB, so the kernels all see one pixel layout.
 */
#include "bench/BenchPictures.h"

#include "bench/BenchCommand.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"

// True only for the three extensions that BenchReadHdr and BenchWriteHdr accept, so a caller can
// route a path before reading it.
bool BenchIsHdrPath(const std::string& path)
{
    const std::string ext = BenchExtension(path);
    return ext == "hdr" || ext == "hdri" || ext == "krv";
}

bool BenchReadHdr(const std::string& path, CHdrImage& image, std::string& why)
{
    const std::string ext = BenchExtension(path);
    if (ext == "krv") {
        // ReadKrv returns zero on success; any other code is turned into text by BenchKitReason.
        if (const int error = image.ReadKrv(path)) {
            why = "cannot read .krv file: " + BenchKitReason(error);
            return false;
        }
        return true;
    }
    if (ext != "hdr" && ext != "hdri") {
        why = "unknown HDR extension (expected .hdr, .hdri or .krv)";
        return false;
    }
    if (image.ReadRadiance(path) != 0) {
        why = "not a readable Radiance file";
        return false;
    }
    return true;
}

bool BenchWriteHdr(const std::string& path, const CHdrImage& image, std::string& why)
{
    const std::string ext = BenchExtension(path);
    // A .krv path writes through WriteKrv's bool, and .hdr or .hdri through WriteRadiance's
    // zero-on-success code. Any other extension counts as not written.
    const bool written = ext == "krv" ? image.WriteKrv(path)
                         : (ext == "hdr" || ext == "hdri") ? image.WriteRadiance(path) == 0
                                                           : false;
    // An unknown extension gets its own reason; a known one that failed takes its text from
    // BenchWriteReason.
    if (!written)
        why = ext == "krv" || ext == "hdr" || ext == "hdri" ? BenchWriteReason() : "unknown HDR extension";
    return written;
}

bool BenchReadRgb24(const std::string& path, CBitmapImage& picture, std::string& why)
{
    if (const int error = picture.Load(path)) {
        why = "cannot read the picture: " + BenchKitReason(error);
        return false;
    }
    // Any depth other than 24 is expanded into a temporary image, whose pixels then replace the
    // caller's picture.
    if (picture.GetBits() != 24) {
        CBitmapImage expanded;
        if (const int error = picture.ExpandTo24(expanded)) {
            why = "cannot expand to 24 bits: " + BenchKitReason(error);
            return false;
        }
        picture.TakePixels(expanded);
    }
    return true;
}
