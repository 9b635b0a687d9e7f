// CHdrImage's files: Radiance RGBE (".hdr", ".hdri") and the PNG-packed ".krv".

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "image/HdrImage.h"
#include "image/RadianceCodec.h"
#include "platform/base/MessageBox.h"
#include "platform/base/FileFailure.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/base/SizeLimits.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/png/KitPng.h"
#include "platform/kit/io/KitSource.h"

namespace {

// Header lines are read whole, however long; the header as a whole stays below this size.
constexpr std::size_t kMaxHeaderBytes = 4u << 20;
// Rows coded together per parallel pass in WriteRadiancePixels; memory holds at most this many
// coded rows at once.
constexpr int kRowsPerWriteBlock = 256;

// What a read its work meter stopped returns: a cancelled one says nothing, nobody wants it.
int StoppedRead(const CWorkMeter& meter)
{
    const int error = KitWorkStopError(meter.Stop());
    // Only a cancelled read stays silent; any other stop reason also shows the reading-error box,
    // but all stops return the meter's translated error.
    if (meter.Stop() != WorkStop::kCancelled)
        AfxMessageBox("HDRI reading error");
    return error;
}

// One whole line with its newline (the last may end at the end of the file). False at the end
// of the file, or when the line would take the header past its budget.
bool ReadHeaderLine(std::FILE* file, std::string& line, std::size_t& budget)
{
    line.clear();
    int ch;
    // The budget is checked before each byte is taken, so a header that reaches the limit fails
    // even in the middle of a line: with a budget of 3, "AB\n" succeeds and leaves 0, and the next
    // byte read then fails.
    while ((ch = getc_unlocked(file)) != EOF) {
        if (budget == 0)
            return false;
        --budget;
        line.push_back(char(ch));
        if (ch == '\n')
            break;
    }
    // Empty only when the end of the file came before any byte, so a final line without a newline
    // still counts.
    return !line.empty();
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsEmptyLine(const std::string& line)
{
    // Only a blank line ends the header; the "\r\n" form accepts files with CRLF line ends.
    return line == "\n" || line == "\r\n";
}

// "KEY=value" with a finite positive value; anything else leaves the setting alone.
bool ParsePositiveSetting(const std::string& line, const char* key, float& value)
{
    float parsed = 0.0f;
    // The key becomes literal text in the scanf format, so "GAMMA=2.2" matches "GAMMA=%g" and
    // reads 2.2.
    const std::string format = std::string(key) + "%g";
    // NaN, infinities, zero and negatives are rejected here, so the header's default stays in
    // place.
    if (std::sscanf(line.c_str(), format.c_str(), &parsed) != 1 || !std::isfinite(parsed) || parsed <= 0.0f)
        return false;
    value = parsed;
    return true;
}

// Reads one decimal size; false when it is missing or outside 1..65535.
bool ParseSide(const char*& cursor, int& side)
{
    char* end = nullptr;
    // errno is cleared first so that ERANGE reflects only this strtol call.
    errno = 0;
    // strtol skips leading whitespace itself, so the space after "-Y" needs no separate handling.
    const long value = std::strtol(cursor, &end, 10);
    if (end == cursor || errno == ERANGE || value <= 0 || value > kMaxImageSide)
        return false;
    side = int(value);
    cursor = end;
    return true;
}

bool ExpectToken(const char*& cursor, const char* token)
{
    // Only spaces and tabs are skipped before the token; other characters make the match fail.
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    if (std::strncmp(cursor, token, std::strlen(token)) != 0)
        return false;
    cursor += std::strlen(token);
    return true;
}

// "-Y height +X width", the only orientation read.
bool ParseResolution(const std::string& line, int& width, int& height)
{
    const char* cursor = line.c_str();
    // Height is read before width, as the line lists them: "-Y 480 +X 640" gives height 480 and
    // width 640. Anything after the width is ignored, and the product must also pass
    // CheckedPixelCount.
    return ExpectToken(cursor, "-Y") && ParseSide(cursor, height) && ExpectToken(cursor, "+X") &&
           ParseSide(cursor, width) && CheckedPixelCount(width, height).has_value();
}

std::string EscapeForPrint(const std::string& text)
{
    std::string out;
    // Bytes are read as unsigned so values from 0x80 up print as two hex digits: '\r' becomes
    // "\x0d" and a quote becomes \".
    for (const unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string RadianceHeaderText(bool runLength, bool writeExposureGamma, float exposure, float gamma, int width,
                               int height)
{
    std::string text = "#?RADIANCE\n# ";
    text += runLength ? "RLE compressed" : "Not RLE compressed";
    text += "\nHDRMAP-ORVALINE\nFORMAT=32-bit_rle_rgbe\n";
    char line[128];
    if (writeExposureGamma) {
        std::snprintf(line, sizeof line, "EXPOSURE=%f\nGAMMA=%f\n", exposure, gamma);
        text += line;
    }
    // The leading "\n" writes the blank line that ends the header, followed by the resolution line
    // in the same form ParseResolution reads.
    std::snprintf(line, sizeof line, "\n-Y %d +X %d\n", height, width);
    text += line;
    return text;
}

}  // namespace

int CHdrImage::ReadRadianceHeader(RadianceHeader& header, std::FILE* file)
{
    // Resetting first clears the flags, so settings from an earlier header never leak into this
    // one.
    header = RadianceHeader();
    std::string line;
    std::size_t budget = kMaxHeaderBytes;
    if (!ReadHeaderLine(file, line, budget))
        return -1;
    // One line before the magic is tolerated; then the second line must start with "#?RADIANCE"
    // (-2 otherwise).
    if (!StartsWith(line, "#?")) {
        if (!ReadHeaderLine(file, line, budget))
            return -1;
        if (!StartsWith(line, "#?RADIANCE"))
            return -2;
    }
    std::string last = line;
    for (;;) {
        if (!ReadHeaderLine(file, line, budget)) {
            // The header ended before its blank line (-3): the last line read is printed escaped,
            // so control bytes stay visible.
            std::printf("\"%s\"\n", EscapeForPrint(last).c_str());
            return -3;
        }
        last = line;
        if (IsEmptyLine(line))
            break;
        // Comments, FORMAT and SOFTWARE lines are skipped without checking their values.
        if (StartsWith(line, "#") || StartsWith(line, "FORMAT=") || StartsWith(line, "SOFTWARE="))
            continue;
        // A line that matches neither key, or whose value is rejected, is ignored and sets no
        // flag.
        if (ParsePositiveSetting(line, "GAMMA=", header.gamma))
            header.flags |= RADIANCE_GAMMA_GIVEN;
        else if (ParsePositiveSetting(line, "EXPOSURE=", header.exposure))
            header.flags |= RADIANCE_EXPOSURE_GIVEN;
    }
    // The resolution line must follow the blank line directly: -4 when it is missing, -5 when it
    // does not parse.
    if (!ReadHeaderLine(file, line, budget))
        return -4;
    if (!ParseResolution(line, header.width, header.height))
        return -5;
    return 0;
}

int CHdrImage::ReadRadiancePixels(std::FILE* file, std::uint8_t* destination, int width, int height)
{
    RadiancePixelStream stream;
    if (const int result = stream.Load(file, width, height))
        return result;
    // A nonzero Load result is passed on unchanged; a failed Decode is reported as kStopped.
    return stream.Decode(destination) ? 0 : RadiancePixelStream::kStopped;
}

int CHdrImage::ReadRadiance(const std::string& path)
{
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        AfxMessageBox("Can't open file:\n" + DescribeFileFailure({LastFileFailure().problem, path, LastFileFailure().error}));
        return -1;
    }
    RadianceHeader header;
    // Header failures return -1 without a message box.
    if (ReadRadianceHeader(header, file) != 0) {
        std::fclose(file);
        return -1;
    }
    // The whole stream is read and checked before the pixel buffer is allocated, and the
    // image changes only once everything succeeded.
    // Its work counted, so that a read nobody wants any more (ReadCancel.h) stops early.
    CWorkMeterScope meter;
    RadiancePixelStream stream;
    int result = 0;
    try {
        // Only bad_alloc is caught here, and the file is closed on every path out of the load.
        result = stream.Load(file, header.width, header.height);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        AfxMessageBox("Not enough memory");
        return KIT_ERR_MEMORY;
    }
    std::fclose(file);
    if (result == RadiancePixelStream::kStopped)
        return StoppedRead(meter.Meter());
    if (result != 0) {
        AfxMessageBox("HDRI reading error");
        return -1;
    }
    // When the stream can hand over its decoded pixels, no separate buffer or decode is needed;
    // otherwise a buffer is allocated and filled by Decode.
    PixelBuffer pixels = stream.TakeFlatPixels();
    if (!pixels) {
        pixels = AllocateRadiancePixels(header.width, header.height);
        if (!pixels) {
            AfxMessageBox("Not enough memory");
            return KIT_ERR_MEMORY;
        }
        if (!stream.Decode(pixels.get()))
            return StoppedRead(meter.Meter());
    }
    if (m_bUseHeaderValues) {
        // Values missing from the header reset to 1.0 and 2.2 rather than keeping what the image
        // held before.
        m_fExposure = (header.flags & RADIANCE_EXPOSURE_GIVEN) ? header.exposure : 1.0f;
        m_fGamma = (header.flags & RADIANCE_GAMMA_GIVEN) ? header.gamma : 2.2f;
    }
    AdoptPixels(std::move(pixels), header.width, header.height);
    return 0;
}

int CHdrImage::WriteRleChannel(CSafeFileWriter& file, const std::uint8_t* bytes, int count)
{
    std::vector<std::uint8_t> coded;
    EncodeRleChannel(bytes, count, coded);
    return file.Write(coded.data(), coded.size()) ? 0 : -1;
}

int CHdrImage::WriteRadiancePixels(CSafeFileWriter& file, const std::uint8_t* pixels, bool runLength, int width,
                                   int height)
{
    const std::size_t rowBytes = std::size_t(width) * 4;
    // Without run length, or for widths where RadianceUsesRunLength says no, all rows go out flat
    // in one write of width * 4 bytes per row.
    if (!runLength || !RadianceUsesRunLength(width))
        return file.Write(pixels, rowBytes * std::size_t(height)) ? 0 : -1;
    // Rows are coded in parallel a block at a time and written in order, so the bytes are
    // the same for any number of threads.
    std::vector<std::vector<std::uint8_t>> coded(kRowsPerWriteBlock);
    for (int first = 0; first < height; first += kRowsPerWriteBlock) {
        // The last block may be partial: a height of 600 gives blocks of 256, 256 and 88 rows.
        const int rows = std::min(kRowsPerWriteBlock, height - first);
#pragma omp parallel
        {
            // Each thread gets its own scratch buffer, reused across the rows it codes.
            std::vector<std::uint8_t> scratch;
#pragma omp for schedule(dynamic, 4)
            for (int r = 0; r < rows; ++r) {
                // clear() keeps each row vector's capacity across blocks.
                coded[r].clear();
                EncodeRleScanline(pixels + std::size_t(first + r) * rowBytes, width, coded[r], scratch);
            }
        }
        // Writing starts only after the parallel region ends, in row order, and stops at the first
        // failed write.
        for (int r = 0; r < rows; ++r)
            if (!file.Write(coded[r].data(), coded[r].size()))
                return -1;
    }
    return 0;
}

int CHdrImage::WriteRadiance(const std::string& path) const
{
    CSafeFileWriter writer;
    if (!writer.Open(path)) {
        AfxMessageBox(WithFileFailure("Can't save the file"));
        return -1;
    }
    const std::string header =
        RadianceHeaderText(m_bWriteRunLength, m_bWriteExposureGamma, m_fWriteExposure, m_fWriteGamma, m_nWidth, m_nHeight);
    // Evaluation short-circuits: an image without data writes only the header, and Commit runs
    // only after every write succeeded; any failure abandons the writer.
    const bool ok = writer.Write(header.data(), header.size()) &&
                    (!HasData() || WriteRadiancePixels(writer, m_pData.get(), m_bWriteRunLength, m_nWidth, m_nHeight) == 0) &&
                    writer.Commit();
    if (!ok) {
        writer.Abandon();
        AfxMessageBox(WithFileFailure("Can't save the file"));
        return -1;
    }
    return 0;
}

int CHdrImage::ReadKrv(const std::string& path)
{
    auto source = KitOpenFileSource(path);
    // An open failure returns the kit's last error without a message box.
    if (!source)
        return KitGetLastError();
    KitPixelBlock block;
    const int error = KitReadPNG(*source, 32, block);
    // The source is closed before the error is examined, so every path releases it.
    KitCloseSource(source);
    if (error == KIT_ERR_MEMORY) {
        AfxMessageBox("Not enough memory");
        return KIT_ERR_MEMORY;
    }
    if (error != KIT_OK)
        return error;
    // The RGBA block is the RGBE pixels byte for byte: take it over without a copy.
    AdoptPixels(std::move(block.pixels), block.width, block.height);
    // The last error is reset so that callers checking it after a success see KIT_OK.
    KitSetLastError(KIT_OK);
    return KIT_OK;
}

bool CHdrImage::WriteKrv(const std::string& path, LinkRule links) const
{
    if (!HasData())
        return false;
    auto destination = KitOpenFileDestination(path, links);
    if (!destination)
        return false;
    // The text list is cleared before and after, so only these two entries go with this write.
    KitClearPngText();
    KitAddPngText("Halvora HDR", "Software", KIT_PNG_TEXT_NONE);
    KitAddPngText("HDR RGBE PNG", "Description", KIT_PNG_TEXT_NONE);
    // The row stride is width * 4 bytes, matching the 32-bit RGBE layout.
    const int error = KitWritePNG(*destination, m_pData.get(), m_nWidth, m_nHeight, std::size_t(m_nWidth) * 4, 32);
    KitClearPngText();
    if (error != KIT_OK) {
        destination.reset();  // abandons the temporary
        return false;
    }
    // Success is reported only when closing the destination succeeds.
    return KitCloseDestination(destination);
}
