#pragma once
// Decodes a TIFF page into RGBA rows a band at a time, in the file's own row order, charging
// the read's work meter for each band before it is decoded. Strips of contiguous samples are
// read a row at a time however tall a strip is; other pages go through libtiff's RGBA reader
// a band of whole strips or tiles at a time.

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/WorkMeter.h"
#include "platform/kit/io/KitSource.h"

class KitTiffBandDecoder {
public:
    // img: begun on tif and asked for the file's own orientation (nothing flipped).
    KitTiffBandDecoder(TIFF* tif, TIFFRGBAImage& img, std::uint32_t width, CWorkMeter& meter);

    // Reads rows one at a time into bands of up to `bandRows` rows. rowsPerBlock: the rows of
    // one block of subsampled YCbCr samples (1 for other pages), which divides bandRows; the
    // RGBA converter takes whole blocks.
    void ReadByRows(std::uint32_t bandRows, std::uint32_t rowsPerStrip, std::uint32_t rowsPerBlock);

    // JPEG strips read by rows: libtiff bounds the scans of each strip alone, so the scans of
    // every strip are counted from `source` before it is decoded.
    void CountJpegScans(KitSource& source) { m_jpegSource = &source; }

    // Fills raster (width x rows) with `rows` rows from `first` on; a kit error code.
    int Decode(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows);

private:
    int DecodeWhole(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows, std::uint64_t decoded);
    bool ChargeJpegStrip(std::uint32_t strip);

    TIFF* m_tif;
    TIFFRGBAImage& m_img;
    std::uint32_t m_width;
    CWorkMeter& m_meter;
    bool m_byRows = false;
    std::size_t m_rowBytes = 0;
    std::vector<std::uint8_t> m_rows;
    KitSource* m_jpegSource = nullptr;
    std::uint32_t m_rowsPerStrip = 1;
    std::uint32_t m_rowsPerBlock = 1;
};
