#include "platform/kit/codecs/jpeg/KitJpeg.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/base/ProgressPulse.h"
#include "platform/base/SizeLimits.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/KitFinalRows.h"
#include "platform/kit/codecs/jpeg/KitJpegScan.h"

namespace {

constexpr std::size_t kIoBufferSize = 64 * 1024;
// Every 8x8 block of Huffman-coded data costs at least two bits per component in a baseline
// scan and one in a progressive file's first scan, so a file cannot describe more than 512
// pixels per byte of entropy-coded data (marker padding describes none). A header promising
// more than twice that is hostile or truncated beyond use: refuse before allocating.
constexpr std::uint64_t kMaxPixelsPerByte = 1024;
// libjpeg's whole-image buffers (progressive and multi-scan files) stay below this. It is a cap,
// not an allocation: such a file needs all its coefficients held at once, two bytes each, beside
// the picture delivered (at 4:4:4, 6 bytes a pixel plus the 3 of the picture), and nothing else
// of that size is held.
constexpr long kMaxDecoderMemory = 1L << 30;
// What starting a scan costs beside its blocks: reading its header and tables.
constexpr std::uint64_t kScanUnits = 4096;

thread_local int t_readScale = 1;
thread_local std::vector<KitJpegMarker> t_readMarkers;
thread_local std::vector<KitJpegMarker> t_writeMarkers;
thread_local bool t_customSampling = false;
thread_local int t_samplingH[3] = {1, 1, 1};
thread_local int t_samplingV[3] = {1, 1, 1};

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void SilentOutput(j_common_ptr) {}

// A file that ends early or whose scan stops short is damaged: decoding on would give a
// picture partly made up by the decoder.
void EmitMessage(j_common_ptr cinfo, int level)
{
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        ErrorExit(cinfo);
    if (level < 0)
        ++cinfo->err->num_warnings;
}

void InitErrorManager(ErrorManager& manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ErrorExit;
    manager.pub.output_message = SilentOutput;
}

// Source manager over a KitSource.
struct SourceManager {
    jpeg_source_mgr pub;
    KitSource* source;
    JOCTET* buffer;
};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* manager = reinterpret_cast<SourceManager*>(cinfo->src);
    std::size_t got = manager->source->Read(manager->buffer, kIoBufferSize);
    if (got == 0) {
        // The file ended early: the warning is an error here (see EmitMessage).
        WARNMS(cinfo, JWRN_JPEG_EOF);
        manager->buffer[0] = 0xFF;
        manager->buffer[1] = JPEG_EOI;
        got = 2;
    }
    manager->pub.next_input_byte = manager->buffer;
    manager->pub.bytes_in_buffer = got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = cinfo->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    if (count > 0) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= std::size_t(count);
    }
}

void TermSource(j_decompress_ptr) {}

void AttachSource(j_decompress_ptr cinfo, SourceManager& manager, KitSource& source, JOCTET* buffer)
{
    manager.source = &source;
    manager.buffer = buffer;
    manager.pub.init_source = InitSource;
    manager.pub.fill_input_buffer = FillInputBuffer;
    manager.pub.skip_input_data = SkipInputData;
    manager.pub.resync_to_restart = jpeg_resync_to_restart;
    manager.pub.term_source = TermSource;
    manager.pub.bytes_in_buffer = 0;
    manager.pub.next_input_byte = nullptr;
    cinfo->src = &manager.pub;
}

// Destination manager over a KitDestination.
struct DestinationManager {
    jpeg_destination_mgr pub;
    KitDestination* destination;
    JOCTET* buffer;
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* manager = reinterpret_cast<DestinationManager*>(cinfo->dest);
    manager->pub.next_output_byte = manager->buffer;
    manager->pub.free_in_buffer = kIoBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* manager = reinterpret_cast<DestinationManager*>(cinfo->dest);
    if (!manager->destination->Write(manager->buffer, kIoBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* manager = reinterpret_cast<DestinationManager*>(cinfo->dest);
    const std::size_t used = kIoBufferSize - manager->pub.free_in_buffer;
    if (used && !manager->destination->Write(manager->buffer, used))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Adobe CMYK/YCCK files store inverted ink values; both become RGB by multiplying by K.
void CmykRowToRgb(const JSAMPLE* cmyk, std::uint8_t* out, int width, int bitsPerPixel, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
        }
        const int r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        if (bitsPerPixel == 24) {
            *out++ = std::uint8_t(r);
            *out++ = std::uint8_t(g);
            *out++ = std::uint8_t(b);
        } else {
            *out++ = std::uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
        }
    }
}

struct ReadState {
    jpeg_decompress_struct* cinfo;
    ErrorManager* errors;
    SourceManager* sourceManager;
    JOCTET* ioBuffer;
    KitSource* source;
    int bitsPerPixel;
    int scale;
    bool headerOnly;
    KitImageInfo* info;
    KitPixelBlock* block;
    std::uint64_t start;  // where the JPEG data begins in source
    int error;
    CWorkMeter* meter;
    bool keepMarkers;     // APPn and COM markers before the first scan are kept
    int chargedScan;      // the scan whose rows were charged last, and how far
    JDIMENSION chargedRows;
    std::uint64_t rowUnits;  // coefficients in one iMCU row of that scan
};

ReadState& StateOf(j_decompress_ptr cinfo)
{
    return *static_cast<ReadState*>(cinfo->client_data);
}

// Stops the decoder when the read's meter says so.
void Charge(j_decompress_ptr cinfo, std::uint64_t units)
{
    ReadState& state = StateOf(cinfo);
    if (!state.meter->Charge(units)) {
        state.error = KitWorkStopError(state.meter->Stop());
        std::longjmp(state.errors->jump, 1);
    }
}

// Coefficients one iMCU row of the current scan decodes: a progressive scan's blocks hold
// only its spectral band, and each block of the band is visited even when nothing is coded.
std::uint64_t ScanRowUnits(const jpeg_decompress_struct& cinfo)
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.comps_in_scan; ++i)
        blocks += std::uint64_t(cinfo.cur_comp_info[i]->width_in_blocks) * cinfo.cur_comp_info[i]->v_samp_factor;
    const int band = cinfo.progressive_mode ? std::clamp(cinfo.Se - cinfo.Ss + 1, 1, DCTSIZE2) : DCTSIZE2;
    return blocks * std::uint64_t(band);
}

// libjpeg's progress hook, called before each iMCU row is read: charges the rows read since
// the last call (scans x blocks), and each scan's start, so that a file of thousands of scans
// is refused after the work a few ordinary scans would do, at any decoding scale.
void MonitorProgress(j_common_ptr common)
{
    const auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
    ReadState& state = StateOf(cinfo);
    std::uint64_t units = 0;
    if (cinfo->input_scan_number != state.chargedScan) {
        if (state.chargedScan > 0 && cinfo->total_iMCU_rows > state.chargedRows)
            units += (cinfo->total_iMCU_rows - state.chargedRows) * state.rowUnits;  // the last scan's tail
        units += kScanUnits;
        state.chargedScan = cinfo->input_scan_number;
        state.chargedRows = 0;
        state.rowUnits = ScanRowUnits(*cinfo);
    }
    const JDIMENSION rows = std::min(cinfo->input_iMCU_row, cinfo->total_iMCU_rows);
    if (rows > state.chargedRows) {
        units += (rows - state.chargedRows) * state.rowUnits;
        state.chargedRows = rows;
    }
    Charge(cinfo, units);
}

int NextMarkerByte(j_decompress_ptr cinfo)
{
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0)
        src->fill_input_buffer(cinfo);  // ours always delivers, ending a short file with EOI
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

// What libjpeg itself reads from an APP0 (JFIF density) or APP14 (Adobe transform) segment.
void ExamineAppSegment(j_decompress_ptr cinfo, const KitJpegMarker& marker)
{
    const std::uint8_t* payload = marker.data.data() + 4;
    const std::size_t size = marker.data.size() - 4;
    if (marker.code == JPEG_APP0 && size >= 14 && std::memcmp(payload, "JFIF", 5) == 0) {
        cinfo->saw_JFIF_marker = TRUE;
        cinfo->JFIF_major_version = payload[5];
        cinfo->JFIF_minor_version = payload[6];
        cinfo->density_unit = payload[7];
        cinfo->X_density = UINT16(payload[8] << 8 | payload[9]);
        cinfo->Y_density = UINT16(payload[10] << 8 | payload[11]);
    } else if (marker.code == JPEG_APP0 + 14 && size >= 12 && std::memcmp(payload, "Adobe", 5) == 0) {
        cinfo->saw_Adobe_marker = TRUE;
        cinfo->Adobe_transform = payload[11];
    }
}

// Reads an APPn or COM segment straight into the kept markers, once, charging its bytes: a
// file of hundreds of megabytes of markers is refused rather than copied twice.
boolean KeepMarker(j_decompress_ptr cinfo)
{
    ReadState& state = StateOf(cinfo);
    KitJpegMarker marker;
    marker.code = cinfo->unread_marker;
    const int high = NextMarkerByte(cinfo), low = NextMarkerByte(cinfo);
    const std::size_t length = std::size_t(high << 8 | low);
    if (length < 2)
        ERREXIT(cinfo, JERR_BAD_LENGTH);
    Charge(cinfo, length + 2);
    marker.data.resize(length + 2);
    marker.data[0] = 0xFF;
    marker.data[1] = std::uint8_t(marker.code);
    marker.data[2] = std::uint8_t(high);
    marker.data[3] = std::uint8_t(low);
    for (std::size_t at = 4; at < marker.data.size();) {
        jpeg_source_mgr* src = cinfo->src;
        if (src->bytes_in_buffer == 0)
            src->fill_input_buffer(cinfo);
        const std::size_t chunk = std::min(src->bytes_in_buffer, marker.data.size() - at);
        std::memcpy(marker.data.data() + at, src->next_input_byte, chunk);
        src->next_input_byte += chunk;
        src->bytes_in_buffer -= chunk;
        at += chunk;
    }
    ExamineAppSegment(cinfo, marker);
    if (state.keepMarkers)
        t_readMarkers.push_back(std::move(marker));
    return TRUE;
}

bool IsCmyk(const jpeg_decompress_struct& cinfo)
{
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Whether the file holds enough entropy-coded data for the header's size. Counted only as far
// as needed, from the start of the data; the source is left where the decoder had it.
bool HasDataForPixels(KitSource& source, std::uint64_t start, std::uint64_t pixels)
{
    const std::uint64_t resume = source.Position();
    const std::uint64_t needed = std::max<std::uint64_t>(1, (pixels + kMaxPixelsPerByte - 1) / kMaxPixelsPerByte);
    const bool enough = source.Seek(start) && KitJpegEntropyCodedBytes(source, needed) >= needed;
    return source.Seek(resume) && enough;
}

// Whether libjpeg stopped because its whole-image buffers (a progressive or multi-scan file's
// coefficients) would pass kMaxDecoderMemory: the picture is too large, not damaged.
bool OutOfDecoderMemory(const jpeg_decompress_struct& cinfo)
{
    const int code = cinfo.err->msg_code;
    return code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
}

// Only plain data lives in this frame, so a longjmp from libjpeg leaves nothing to destroy.
void DecodeJpeg(ReadState& state)
{
    jpeg_decompress_struct& cinfo = *state.cinfo;
    if (setjmp(state.errors->jump)) {
        if (state.error == KIT_OK)
            state.error = OutOfDecoderMemory(cinfo) ? KIT_ERR_TOO_LARGE : KIT_ERR_CORRUPT;
        return;
    }
    AttachSource(&cinfo, *state.sourceManager, *state.source, state.ioBuffer);
    if (!state.headerOnly) {
        for (int marker = JPEG_APP0; marker <= JPEG_APP0 + 15; ++marker)
            jpeg_set_marker_processor(&cinfo, marker, KeepMarker);
        jpeg_set_marker_processor(&cinfo, JPEG_COM, KeepMarker);
    }
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        state.error = KIT_ERR_CORRUPT;
        return;
    }
    if (!CheckedPixelCount(cinfo.image_width, cinfo.image_height)) {
        state.error = KIT_ERR_TOO_LARGE;
        return;
    }
    if (state.headerOnly) {
        KitImageInfo& info = *state.info;
        info.width = int(cinfo.image_width);
        info.height = int(cinfo.image_height);
        info.bitsPerPixel = cinfo.num_components == 1 ? 8 : 24;
        info.resolution = {cinfo.X_density, cinfo.Y_density, cinfo.density_unit};
        return;
    }
    state.keepMarkers = false;
    const std::uint64_t pixels = std::uint64_t(cinfo.image_width) * cinfo.image_height;
    state.meter->AllowPicture(std::size_t(pixels));  // the file's picture, also when scaled down
    if (!HasDataForPixels(*state.source, state.start, pixels)) {
        state.error = KIT_ERR_CORRUPT;
        return;
    }
    const bool cmyk = IsCmyk(cinfo);
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else
        cinfo.out_color_space = state.bitsPerPixel == 8 ? JCS_GRAYSCALE : JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(state.scale);
    jpeg_start_decompress(&cinfo);
    if (!state.block->Allocate(int(cinfo.output_width), int(cinfo.output_height), state.bitsPerPixel)) {
        state.error = KIT_ERR_MEMORY;
        return;
    }
    const std::size_t rowBytes = state.block->RowBytes();
    JSAMPARRAY cmykRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                           cinfo.output_width * 4, 1)
                              : nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* out = state.block->pixels.get() + std::size_t(cinfo.output_scanline) * rowBytes;
        if (cmyk) {
            jpeg_read_scanlines(&cinfo, cmykRow, 1);
            CmykRowToRgb(cmykRow[0], out, int(cinfo.output_width), state.bitsPerPixel, cinfo.saw_Adobe_marker);
            KitReportFinalRows(*state.block, std::size_t(cinfo.output_scanline) * rowBytes);
            continue;
        }
        JSAMPROW rows[16];
        const int batch = int(std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline));
        for (int i = 0; i < batch; ++i)
            rows[i] = out + std::size_t(i) * rowBytes;
        jpeg_read_scanlines(&cinfo, rows, JDIMENSION(batch));
        KitReportFinalRows(*state.block, std::size_t(cinfo.output_scanline) * rowBytes);
    }
    jpeg_finish_decompress(&cinfo);
}

int RunDecode(KitSource& source, int bitsPerPixel, KitImageInfo* info, KitPixelBlock* block)
{
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    InitErrorManager(errors);
    errors.pub.emit_message = EmitMessage;
    cinfo.err = &errors.pub;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    SourceManager sourceManager{};
    std::vector<JOCTET> ioBuffer(kIoBufferSize);
    CWorkMeterScope meter;
    ReadState state{&cinfo, &errors, &sourceManager, ioBuffer.data(), &source, bitsPerPixel,
                    t_readScale, info != nullptr, info, block, source.Position(), KIT_OK,
                    &meter.Meter(), true, 0, 0, 0};
    cinfo.client_data = &state;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = MonitorProgress;
    if (!state.headerOnly)
        cinfo.progress = &progress;
    if (!state.headerOnly)
        t_readMarkers.clear();
    DecodeJpeg(state);
    jpeg_destroy_decompress(&cinfo);
    return state.error;
}

struct WriteState {
    jpeg_compress_struct* cinfo;
    ErrorManager* errors;
    DestinationManager* destinationManager;
    const std::uint8_t* pixels;
    int width, height, bitsPerPixel;
    const KitJpegWriteOptions* options;
};

std::uint16_t Density(int value)
{
    return std::uint16_t(std::clamp(value, 1, 65535));
}

bool EncodeJpeg(WriteState& state)
{
    jpeg_compress_struct& cinfo = *state.cinfo;
    if (setjmp(state.errors->jump))
        return false;
    cinfo.dest = &state.destinationManager->pub;
    cinfo.image_width = JDIMENSION(state.width);
    cinfo.image_height = JDIMENSION(state.height);
    const bool grey = state.bitsPerPixel == 8;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(state.options->quality, 1, 100), TRUE);
    if (!grey && t_customSampling) {
        for (int c = 0; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = t_samplingH[c];
            cinfo.comp_info[c].v_samp_factor = t_samplingV[c];
        }
    }
    if (state.options->progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.write_JFIF_header = TRUE;
    const KitResolution& density = state.options->density;
    cinfo.density_unit = UINT8(density.unit >= 0 && density.unit <= 2 ? density.unit : 0);
    cinfo.X_density = Density(density.x);
    cinfo.Y_density = Density(density.y);
    jpeg_start_compress(&cinfo, TRUE);
    for (const KitJpegMarker& marker : t_writeMarkers)
        jpeg_write_marker(&cinfo, marker.code, marker.data.data(), unsigned(marker.data.size()));
    const std::size_t rowBytes = std::size_t(state.width) * (grey ? 1 : 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(state.pixels + std::size_t(cinfo.next_scanline) * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
        ProgressPulse();
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

int KitGetJpegInfo(KitSource& source, KitImageInfo& info)
{
    info = KitImageInfo();
    return KitFail(RunDecode(source, 24, &info, nullptr));
}

void KitSetJpegReadScale(int denominator)
{
    t_readScale = (denominator == 2 || denominator == 4 || denominator == 8) ? denominator : 1;
}

int KitReadJPEG(KitSource& source, int bitsPerPixel, KitPixelBlock& block)
{
    block.Release();
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return KitFail(KIT_ERR_BAD_PARAM);
    const int error = RunDecode(source, bitsPerPixel, nullptr, &block);
    if (error != KIT_OK)
        block.Release();
    return KitFail(error);
}

const std::vector<KitJpegMarker>& KitGetJpegMarkers()
{
    return t_readMarkers;
}

void KitClearJpegMarkers()
{
    t_readMarkers.clear();
}

void KitClearJpegWriteMarkers()
{
    t_writeMarkers.clear();
}

void KitAddJpegWriteMarker(int code, const std::uint8_t* payload, std::size_t size)
{
    if (size > 65533)
        size = 65533;
    KitJpegMarker marker;
    marker.code = code;
    marker.data.assign(payload, payload + size);
    t_writeMarkers.push_back(std::move(marker));
}

void KitSetJpegSamplingFactors(const int* horizontal, const int* vertical)
{
    t_customSampling = horizontal && vertical;
    for (int c = 0; c < 3 && t_customSampling; ++c) {
        t_samplingH[c] = std::clamp(horizontal[c], 1, 4);
        t_samplingV[c] = std::clamp(vertical[c], 1, 4);
    }
}

int KitWriteJPEG(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                 int bitsPerPixel, const KitJpegWriteOptions& options)
{
    if (!pixels || !CheckedPixelCount(width, height) || (bitsPerPixel != 8 && bitsPerPixel != 24))
        return KitFail(KIT_ERR_BAD_PARAM);
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    InitErrorManager(errors);
    cinfo.err = &errors.pub;
    jpeg_create_compress(&cinfo);
    std::vector<JOCTET> ioBuffer(kIoBufferSize);
    DestinationManager manager{};
    manager.destination = &destination;
    manager.buffer = ioBuffer.data();
    manager.pub.init_destination = InitDestination;
    manager.pub.empty_output_buffer = EmptyOutputBuffer;
    manager.pub.term_destination = TermDestination;
    WriteState state{&cinfo, &errors, &manager, pixels, width, height, bitsPerPixel, &options};
    const bool ok = EncodeJpeg(state);
    jpeg_destroy_compress(&cinfo);
    return KitFail(ok ? KIT_OK : KIT_ERR_WRITE);
}
