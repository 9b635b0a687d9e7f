#include "platform/kit/codecs/tiff/KitTiffBandDecoder.h"

#include <algorithm>

#include "platform/kit/KitError.h"
#include "platform/kit/codecs/jpeg/KitJpegScan.h"

KitTiffBandDecoder::KitTiffBandDecoder(TIFF* tif, TIFFRGBAImage& img, std::uint32_t width, CWorkMeter& meter)
    : m_tif(tif), m_img(img), m_width(width), m_meter(meter)
{
}

void KitTiffBandDecoder::ReadByRows(std::uint32_t bandRows, std::uint32_t rowsPerStrip, std::uint32_t rowsPerBlock)
{
    m_byRows = true;
    m_rowBytes = std::size_t(TIFFScanlineSize64(m_tif));
    m_rows.resize(m_rowBytes * bandRows);
    m_rowsPerStrip = std::max<std::uint32_t>(rowsPerStrip, 1);
    m_rowsPerBlock = std::max<std::uint32_t>(rowsPerBlock, 1);
}

std::vector<std::uint16_t> KitTiffBandDecoder::ConvertedPlanes(const TIFFRGBAImage& img)
{
    const bool grey = img.photometric == PHOTOMETRIC_MINISWHITE || img.photometric == PHOTOMETRIC_MINISBLACK ||
                      img.photometric == PHOTOMETRIC_PALETTE;
    const std::uint16_t colours = grey ? 1 : 3;
    std::vector<std::uint16_t> planes;
    for (std::uint16_t plane = 0; plane < colours; ++plane)
        planes.push_back(plane);
    if (img.alpha)
        planes.push_back(colours);
    return planes;
}

void KitTiffBandDecoder::ReadPlanesByRows(std::uint32_t bandRows, std::vector<TIFF*> planes)
{
    m_byRows = true;
    m_planes = std::move(planes);
    m_planeSamples = ConvertedPlanes(m_img);
    m_rowBytes = std::size_t(TIFFScanlineSize64(m_tif));
    m_rows.resize(m_rowBytes * bandRows * m_planes.size());
}

// Each plane's rows land in their own part of the band; the converter takes one row pointer a
// plane, as libtiff's own reader hands it whole strips.
int KitTiffBandDecoder::DecodePlanes(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows)
{
    if (!m_meter.Charge(std::uint64_t(rows) * (m_rowBytes * m_planes.size() + std::size_t(m_width) * 4)))
        return KitWorkStopError(m_meter.Stop());
    const std::size_t planeBytes = m_rowBytes * rows;
    for (std::size_t i = 0; i < m_planes.size(); ++i) {
        for (std::uint32_t y = 0; y < rows; ++y) {
            std::uint8_t* row = m_rows.data() + i * planeBytes + y * m_rowBytes;
            if (TIFFReadScanline(m_planes[i], row, first + y, m_planeSamples[i]) < 0)
                return KIT_ERR_CORRUPT;
        }
    }
    std::uint8_t* plane[4] = {};
    for (std::size_t i = 0; i < m_planes.size() && i < 4; ++i)
        plane[i] = m_rows.data() + i * planeBytes;
    const bool grey = m_planes.size() == 1 || (m_planes.size() == 2 && m_img.alpha);
    std::uint8_t* alpha = m_img.alpha ? plane[m_planes.size() - 1] : nullptr;
    std::uint8_t* red = plane[0];
    std::uint8_t* green = grey ? red : plane[1];
    std::uint8_t* blue = grey ? red : plane[2];
    m_img.put.separate(&m_img, raster, 0, first, m_width, rows, 0, 0, red, green, blue, alpha);
    return KIT_OK;
}

int KitTiffBandDecoder::Decode(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows)
{
    if (!ChargeAhead())
        return KitWorkStopError(m_meter.Stop());
    if (!m_planes.empty())
        return DecodePlanes(raster, first, rows);
    if (!m_byRows)
        return DecodeWhole(raster, first, rows, 0);
    // The page ends inside a block of subsampled rows, whose samples no row read holds.
    if (rows % m_rowsPerBlock != 0)
        return DecodeWhole(raster, first, rows, (first % m_rowsPerStrip + rows) * std::uint64_t(m_rowBytes));
    // Each row is decoded once, and its RGBA pixels written once.
    if (!m_meter.Charge(std::uint64_t(rows) * (m_rowBytes + std::size_t(m_width) * 4)))
        return KitWorkStopError(m_meter.Stop());
    for (std::uint32_t y = 0; y < rows; ++y) {
        if (TIFFReadScanline(m_tif, m_rows.data() + y * m_rowBytes, first + y, 0) < 0)
            return KIT_ERR_CORRUPT;
    }
    m_img.put.contig(&m_img, raster, 0, first, m_width, rows, 0, 0, m_rows.data());
    return KIT_OK;
}

// libtiff's RGBA reader decodes the band from the start of its strips or tiles; `decoded`
// charges the bytes it decodes beyond the band's own.
int KitTiffBandDecoder::DecodeWhole(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows,
                                    std::uint64_t decoded)
{
    if (!m_meter.Charge(std::uint64_t(rows) * m_width * 4 + decoded))
        return KitWorkStopError(m_meter.Stop());
    m_img.row_offset = int(first);
    m_img.col_offset = 0;
    return TIFFRGBAImageGet(&m_img, raster, m_width, rows) ? KIT_OK : KIT_ERR_CORRUPT;
}

// libtiff's RGBA reader decodes every strip or tile the band touches whole, each plane of
// separate planes apart; visit(chunk, decoded bytes, pixels) is called for each, in order, until
// it returns false.
template <typename Visit>
bool KitTiffBandDecoder::ForEachChunk(std::uint32_t first, std::uint32_t rows, Visit&& visit) const
{
    const bool tiled = TIFFIsTiled(m_tif);
    std::uint32_t chunkWidth = m_width, chunkRows = 1;
    if (tiled) {
        TIFFGetField(m_tif, TIFFTAG_TILEWIDTH, &chunkWidth);
        TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &chunkRows);
    } else {
        TIFFGetFieldDefaulted(m_tif, TIFFTAG_ROWSPERSTRIP, &chunkRows);
    }
    chunkWidth = std::max<std::uint32_t>(chunkWidth, 1);
    chunkRows = std::max<std::uint32_t>(chunkRows, 1);
    const std::uint16_t planes = m_img.isContig ? 1 : std::max<std::uint16_t>(m_img.samplesperpixel, 1);
    const std::uint64_t chunkBytes = std::uint64_t(tiled ? TIFFTileSize64(m_tif) : TIFFStripSize64(m_tif));
    const std::uint64_t chunkPixels = std::uint64_t(chunkWidth) * chunkRows;
    const std::uint32_t across = tiled ? (m_width + chunkWidth - 1) / chunkWidth : 1;
    const std::uint32_t last = first + std::max<std::uint32_t>(rows, 1) - 1;
    for (std::uint32_t row = first / chunkRows * chunkRows; row <= last; row += chunkRows) {
        for (std::uint16_t plane = 0; plane < planes; ++plane)
            for (std::uint32_t column = 0; column < across; ++column) {
                const std::uint32_t chunk = tiled ? TIFFComputeTile(m_tif, column * chunkWidth, row, 0, plane)
                                                  : TIFFComputeStrip(m_tif, row, plane);
                if (!visit(chunk, chunkBytes, chunkPixels))
                    return false;
            }
        if (row > UINT32_MAX - chunkRows)
            break;
    }
    return true;
}

// Before the first band, every strip or tile of the page: decoded whole, each is charged its own
// size (a tile may be far larger than the picture), and a JPEG one its scans, so a page too
// costly is refused before any of it is decoded. Rows read one at a time are charged as read.
bool KitTiffBandDecoder::ChargeAhead()
{
    if (m_chargedAhead)
        return m_meter.Check();
    m_chargedAhead = true;
    return ForEachChunk(0, m_img.height, [this](std::uint32_t chunk, std::uint64_t bytes, std::uint64_t pixels) {
        return (m_byRows || m_meter.Charge(bytes)) && (!m_jpegSource || ChargeJpegScans(chunk, pixels));
    });
}

std::uint64_t KitTiffBandDecoder::BandBytes(std::uint32_t rows) const
{
    std::uint64_t held = std::uint64_t(rows) * m_width * 4;
    if (m_byRows)
        return held + m_rows.size();
    ForEachChunk(0, rows, [&held](std::uint32_t, std::uint64_t bytes, std::uint64_t) {
        held += bytes;
        return true;
    });
    return held;
}

bool KitTiffBandDecoder::ChargeJpegScans(std::uint32_t chunk, std::uint64_t pixels)
{
    const std::uint64_t offset = TIFFGetStrileOffset(m_tif, chunk);
    const std::uint64_t bytes = TIFFGetStrileByteCount(m_tif, chunk);
    KitSource& source = *m_jpegSource;
    if (offset > source.Size() || bytes > source.Size() - offset || !m_meter.Charge(bytes))
        return m_meter.Check();  // a strip outside the file is libtiff's to refuse
    std::vector<std::uint8_t> data(bytes);
    const std::uint64_t resume = source.Position();
    const bool read = source.Seek(offset) && source.Read(data.data(), data.size()) == data.size();
    source.Seek(resume);
    if (!read)
        return m_meter.Check();
    auto stream = KitSource::FromMemory(data.data(), data.size());
    const std::uint64_t enough = m_meter.Budget() / std::max<std::uint64_t>(pixels / 64, 1) + 1;
    return m_meter.Charge(KitJpegScanWork(*stream, enough) * std::max<std::uint64_t>(pixels / 64, 1));
}
