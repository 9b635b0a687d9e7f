#pragma once
// Decodes a TIFF page into RGBA rows a band at a time, in the file's own row order, charging
// the read's work meter for each band before it is decoded. Strips of contiguous samples are
// read a row at a time however tall a strip is; other pages go through libtiff's RGBA reader
// a band of whole strips or tiles at a time, each strip or tile charged its own decoded size.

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
    // Separate planes read a row at a time, each plane through its own handle on the page (one
    // decoder each, so a plane in one strip is decoded once, a band at a time): planes[i] reads
    // the i-th plane the RGBA converter takes (colour, then alpha).
    void ReadPlanesByRows(std::uint32_t bandRows, std::vector<TIFF*> planes);
    // The planes, by their sample numbers in the file, that the RGBA converter takes.
    static std::vector<std::uint16_t> ConvertedPlanes(const TIFFRGBAImage& img);

    // JPEG strips or tiles: libtiff bounds the scans of each alone, so the scans of every
    // strip or tile are counted from `source` before it is decoded.
    void CountJpegScans(KitSource& source) { m_jpegSource = &source; }

    // The bytes a band of `rows` rows holds while it is decoded: its RGBA rows and what libtiff
    // decodes for them (whole strips or tiles, or the rows read one at a time).
    std::uint64_t BandBytes(std::uint32_t rows) const;

    // Fills raster (width x rows) with `rows` rows from `first` on; a kit error code.
    int Decode(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows);

private:
    int DecodePlanes(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows);
    int DecodeWhole(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows, std::uint64_t decoded);
    template <typename Visit>
    bool ForEachChunk(std::uint32_t first, std::uint32_t rows, Visit&& visit) const;
    bool ChargeAhead();
    bool ChargeJpegScans(std::uint32_t chunk, std::uint64_t pixels);

    TIFF* m_tif;
    TIFFRGBAImage& m_img;
    std::uint32_t m_width;
    CWorkMeter& m_meter;
    bool m_byRows = false;
    std::size_t m_rowBytes = 0;
    std::vector<std::uint8_t> m_rows;
    std::vector<TIFF*> m_planes;
    std::vector<std::uint16_t> m_planeSamples;
    KitSource* m_jpegSource = nullptr;
    bool m_chargedAhead = false;
    std::uint32_t m_rowsPerStrip = 1;
    std::uint32_t m_rowsPerBlock = 1;
};
