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

int KitTiffBandDecoder::Decode(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows)
{
    if (!m_byRows)
        return DecodeWhole(raster, first, rows, 0);
    // The page ends inside a block of subsampled rows, whose samples no row read holds.
    if (rows % m_rowsPerBlock != 0)
        return DecodeWhole(raster, first, rows, (first % m_rowsPerStrip + rows) * std::uint64_t(m_rowBytes));
    // Each row is decoded once, and its RGBA pixels written once.
    if (!m_meter.Charge(std::uint64_t(rows) * (m_rowBytes + std::size_t(m_width) * 4)))
        return KitWorkStopError(m_meter.Stop());
    for (std::uint32_t y = 0; y < rows; ++y) {
        if (m_jpegSource && (first + y) % m_rowsPerStrip == 0 && !ChargeJpegStrip((first + y) / m_rowsPerStrip))
            return KitWorkStopError(m_meter.Stop());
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

bool KitTiffBandDecoder::ChargeJpegStrip(std::uint32_t strip)
{
    const std::uint64_t offset = TIFFGetStrileOffset(m_tif, strip);
    const std::uint64_t bytes = TIFFGetStrileByteCount(m_tif, strip);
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
    const std::uint64_t pixels = std::uint64_t(m_rowsPerStrip) * m_width;
    const std::uint64_t enough = m_meter.Budget() / std::max<std::uint64_t>(pixels / 64, 1) + 1;
    return m_meter.Charge(KitJpegScanWork(*stream, enough) * std::max<std::uint64_t>(pixels / 64, 1));
}
