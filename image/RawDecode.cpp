#include "image/RawDecode.h"

#include <libraw/libraw.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <algorithm>

#include "image/RawExposureBias.h"
#include "image/ReaderDoor.h"
#include "platform/base/GrantedFile.h"
#include "platform/base/PixelBuffer.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/base/SizeLimits.h"

namespace {

// LibRaw's quality codes.
enum RawInterpolation : int { RAW_BILINEAR = 0, RAW_VNG = 1, RAW_PPG = 2, RAW_AHD = 3 };

struct RawDeleter {
    void operator()(LibRaw* raw) const
    {
        raw->recycle();
        delete raw;
    }
};
using RawHandle = std::unique_ptr<LibRaw, RawDeleter>;

struct MemImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using MemImage = std::unique_ptr<libraw_processed_image_t, MemImageDeleter>;

// Camera white balance, no automatic white balance or brightening, highlights clipped,
// linear sRGB at 16 bits per sample; the file's own orientation.
void SetDecodeOptions(LibRaw& raw)
{
    libraw_output_params_t& p = raw.imgdata.params;
    p.use_auto_wb = 0;
    p.use_camera_wb = 1;
    p.highlight = 0;
    p.four_color_rgb = 0;
    p.output_color = 1;
    p.output_bps = 16;
    p.gamm[0] = 1.0;
    p.gamm[1] = 1.0;
    p.no_auto_bright = 1;
    p.half_size = 0;
    p.user_flip = -1;
}

// Decoders that decode a stream cut short (or tiles that all point at one short stream) to the
// full size the file claims, and the most samples each can honestly hold in a bit of the file:
// lossless JPEG and uncompressed data code every sample in one bit at least, lossy JPEG and
// Deflate at least a bit in 64 samples. A file too small for its raw picture is refused before
// that work (a 21 KB DNG claiming 10000 x 10000 took 28 s and 1.5 GB).
bool RawFitsFile(LibRaw& raw, const std::string& path)
{
    static const struct {
        const char* decoder;
        std::uint64_t samplesPerBit;
    } kDense[] = {{"lossless_", 1}, {"packed_dng", 1}, {"unpacked_load_raw", 1}, {"lossy_dng", 64}, {"deflate_dng", 64}};
    libraw_decoder_info_t decoder{};
    struct stat status{};
    if (raw.get_decoder_info(&decoder) != LIBRAW_SUCCESS || !decoder.decoder_name || stat(path.c_str(), &status) != 0)
        return true;
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    for (const auto& dense : kDense)
        if (std::strstr(decoder.decoder_name, dense.decoder))
            return std::uint64_t(s.raw_width) * s.raw_height <= std::uint64_t(status.st_size) * 8 * dense.samplesPerBit;
    return true;
}

// Opens and identifies the file; null (with the reason on standard error) when that fails.
RawHandle OpenRaw(const std::string& path)
{
    RawHandle raw(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    if (!raw)
        return nullptr;
    SetDecodeOptions(*raw);
    // LibRaw opens the path itself and would wait forever on a FIFO.
    if (!IsReadableRegularFile(path)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    if (raw->open_file(OpenablePath(path).c_str()) != LIBRAW_SUCCESS)
        return nullptr;
    const libraw_image_sizes_t& s = raw->imgdata.sizes;
    if (!CheckedPixelCount(s.raw_width, s.raw_height) || !CheckedPixelCount(s.width, s.height) ||
        !RawFitsFile(*raw, path))
        return nullptr;
    return raw;
}

int Quality(LibRaw& raw)
{
    return raw.is_fuji_rotated() ? 1 : 2;
}

// LibRaw's own parallel sections lose to their thread start-up and to a busy machine: one
// thread decodes a 24-megapixel file faster than eight do under load. Restored on exit.
class SingleThreadScope {
public:
#ifdef _OPENMP
    SingleThreadScope() : m_threads(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~SingleThreadScope() { omp_set_num_threads(m_threads); }

private:
    int m_threads;
#endif
};

// A pixel buffer's storage as 16-bit samples (its allocation is aligned for them).
RawSamples16 AsSamples(PixelBuffer bytes)
{
    return RawSamples16(reinterpret_cast<std::uint16_t*>(bytes.release()));
}

// Decodes with the given interpolation into 16-bit RGB in output orientation, straight into
// a buffer of ours; null when decoding fails.
RawSamples16 Process(LibRaw& raw, int interpolation, int& width, int& height)
{
    raw.imgdata.params.user_qual = interpolation;
    const SingleThreadScope singleThread;
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return nullptr;
    int w = 0, h = 0, colors = 0, bits = 0;
    raw.get_mem_image_format(&w, &h, &colors, &bits);
    if (colors != 3 || bits != 16 || !CheckedPixelCount(w, h))
        return nullptr;
    RawSamples16 rgb = AsSamples(AllocatePixelBuffer(std::size_t(w) * h * 3 * sizeof(std::uint16_t)));
    if (!rgb)
        return nullptr;
    if (raw.copy_mem_image(rgb.get(), w * 3 * int(sizeof(std::uint16_t)), 0) != LIBRAW_SUCCESS)
        return nullptr;
    width = w;
    height = h;
    return rgb;
}

// Thumbnail bytes as a file: a JPEG as stored, a bitmap as a binary PPM.
std::string ThumbnailFile(const libraw_processed_image_t& thumb)
{
    std::string bytes;
    if (thumb.type == LIBRAW_IMAGE_BITMAP)
        bytes = "P6\n" + std::to_string(thumb.width) + " " + std::to_string(thumb.height) + "\n255\n";
    bytes.append(reinterpret_cast<const char*>(thumb.data), thumb.data_size);
    return bytes;
}

// Writes a file that must not exist yet; a link or an existing file is left alone.
bool WriteNewFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const bool ok = ::close(fd) == 0 && written == bytes.size();
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// The embedded thumbnail as LibRaw hands it out; null without one.
MemImage UnpackThumbnail(LibRaw& raw)
{
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return nullptr;
    int error = 0;
    return MemImage(raw.dcraw_make_mem_thumb(&error));
}

MemImage UnpackThumbnail(const std::string& path)
{
    const RawHandle raw = OpenRaw(path);
    return raw ? UnpackThumbnail(*raw) : nullptr;
}

void WriteThumbnailBeside(LibRaw& raw, const std::string& path)
{
    const MemImage thumb = UnpackThumbnail(raw);
    if (!thumb)
        return;
    const bool jpeg = thumb->type == LIBRAW_IMAGE_JPEG;
    WriteNewFile(RawThumbnailPath(path, jpeg ? ".jpg" : ".ppm"), ThumbnailFile(*thumb));
}

}  // namespace

void RawCopyRgb8(const std::uint16_t* source, std::size_t count, std::uint8_t* destination)
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = source[i] < 16384 ? std::uint8_t(source[i] >> 6) : std::uint8_t(255);
}

std::string RawThumbnailPath(const std::string& path, const std::string& extension)
{
    const auto slash = path.find_last_of('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.find_last_of('.');
    const auto stemEnd = (dot == std::string::npos || dot < nameStart) ? path.size() : dot;
    return path.substr(0, stemEnd) + ".thumb" + extension;
}

namespace {

RawSamples16 RawDecode16Here(const std::string& path, int& width, int& height)
{
    RawHandle raw = OpenRaw(path);
    if (!raw)
        return nullptr;
    const int quality = Quality(*raw);
    std::fprintf(stderr, "dcraw: quality: %d\n", quality);
    return Process(*raw, quality == 1 || raw->imgdata.idata.colors > 3 ? RAW_VNG : RAW_PPG, width, height);
}

PixelBuffer RawDecode8Here(const std::string& path, int& width, int& height)
{
    RawHandle raw = OpenRaw(path);
    if (!raw)
        return nullptr;
    WriteThumbnailBeside(*raw, path);
    const int quality = Quality(*raw);
    int interpolation = RAW_AHD;
    if (raw->imgdata.idata.filters) {
        std::fprintf(stderr, "dcraw: using filters\n");
        if (quality == 1 || raw->imgdata.idata.colors > 3) {
            std::fprintf(stderr, "dcraw: VNG, aka -q 2\n");
            interpolation = RAW_VNG;
        } else {
            std::fprintf(stderr, "dcraw: AHD, aka -q 3\n");
        }
    }
    int w = 0, h = 0;
    const auto rgb16 = Process(*raw, interpolation, w, h);
    if (!rgb16)
        return nullptr;
    const std::size_t count = std::size_t(w) * h * 3;
    PixelBuffer rgb = AllocatePixelBuffer(count);
    if (!rgb)
        return nullptr;
    RawCopyRgb8(rgb16.get(), count, rgb.get());
    width = w;
    height = h;
    return rgb;
}

float RawReadInfoHere(const std::string& path, char* make, char* model, bool* found)
{
    if (found)
        *found = false;
    RawHandle raw = OpenRaw(path);
    if (!raw)
        return 0.0f;
    std::FILE* file = OpenRegularFile(path);
    if (!file)
        return 0.0f;
    const float bias = ReadRawExposureBias(file, raw->imgdata.idata.make, found);
    std::fclose(file);
    std::snprintf(make, 64, "%s", raw->imgdata.idata.make);
    std::snprintf(model, 64, "%s", raw->imgdata.idata.model);
    return bias;
}

std::vector<std::uint8_t> RawThumbnailJpegHere(const std::string& path)
{
    const MemImage thumb = UnpackThumbnail(path);
    if (!thumb || thumb->type != LIBRAW_IMAGE_JPEG)
        return {};
    return std::vector<std::uint8_t>(thumb->data, thumb->data + thumb->data_size);
}

// Runs a RAW read in a reader process; the reply, or null after a failure.
ReadReply ReadRawOutside(ReadKind kind, const std::string& path)
{
    ReadRequest request;
    request.kind = kind;
    request.name = path;
    return CReaderDoor::Read(request, path);
}

// The picture of `kind` read in a reader process: its samples' bytes, or null.
PixelBuffer DecodeOutside(ReadKind kind, std::size_t bytesPerSample, const std::string& path, int& width, int& height)
{
    ReadReply reply = ReadRawOutside(kind, path);
    const int w = reply.values[0], h = reply.values[1];
    if (reply.code != 0 || reply.blobs.size() != 1 || !reply.blobs[0].first || !CheckedPixelCount(w, h) ||
        reply.blobs[0].second != std::size_t(w) * std::size_t(h) * 3 * bytesPerSample)
        return nullptr;
    width = w, height = h;
    return std::move(reply.blobs[0].first);
}

}  // namespace

RawSamples16 RawDecode16(const std::string& path, int& width, int& height)
{
    return DecodesHere() ? RawDecode16Here(path, width, height)
                         : AsSamples(DecodeOutside(ReadKind::kRaw16, sizeof(std::uint16_t), path, width, height));
}

PixelBuffer RawDecode8(const std::string& path, int& width, int& height)
{
    return DecodesHere() ? RawDecode8Here(path, width, height)
                         : DecodeOutside(ReadKind::kRaw8, 1, path, width, height);
}

float RawReadInfo(const std::string& path, char* make, char* model, bool* found)
{
    if (DecodesHere())
        return RawReadInfoHere(path, make, model, found);
    if (found)
        *found = false;
    const ReadReply reply = ReadRawOutside(ReadKind::kRawInfo, path);
    if (reply.code != 0 || (reply.texts[0].empty() && reply.texts[1].empty() && reply.values[0] == 0))
        return 0.0f;
    std::snprintf(make, 64, "%s", reply.texts[0].c_str());
    std::snprintf(model, 64, "%s", reply.texts[1].c_str());
    if (found)
        *found = reply.values[0] != 0;
    return float(reply.real);
}

std::vector<std::uint8_t> RawThumbnailJpeg(const std::string& path)
{
    if (DecodesHere())
        return RawThumbnailJpegHere(path);
    const ReadReply reply = ReadRawOutside(ReadKind::kRawThumbnailJpeg, path);
    if (reply.code != 0 || reply.blobs.size() != 1 || !reply.blobs[0].first)
        return {};
    const std::uint8_t* data = reply.blobs[0].first.get();
    return std::vector<std::uint8_t>(data, data + reply.blobs[0].second);
}

bool RawPictureSize(const std::string& path, int& width, int& height)
{
    const RawHandle raw = OpenRaw(path);
    if (!raw)
        return false;
    const libraw_image_sizes_t& s = raw->imgdata.sizes;
    width = std::max<int>(s.raw_width, s.width);
    height = std::max<int>(s.raw_height, s.height);
    return true;
}

int RawExtractThumb(const std::string& path, const std::string& outputPath)
{
    if (!DecodesHere()) {
        // The file is written here: a reader writes nothing.
        const std::vector<std::uint8_t> jpeg = RawThumbnailJpeg(path);
        return !jpeg.empty() && WriteFileSafely(outputPath, jpeg.data(), jpeg.size()) ? 1 : 0;
    }
    const MemImage thumb = UnpackThumbnail(path);
    if (!thumb)
        return 0;
    if (thumb->type != LIBRAW_IMAGE_JPEG)
        return 3;
    return WriteFileSafely(outputPath, thumb->data, thumb->data_size) ? 1 : 0;
}
