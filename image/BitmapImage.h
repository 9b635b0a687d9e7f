#pragma once
// The ordinary raster picture: 1-, 8- or 24-bit pixels with a palette, the file's resolution
// and type, the save options and the exposure bias of a JPEG's metadata. Pixel work and file
// formats go through the imaging kit. Rows are unpadded, top row first, 24-bit rows R, G, B.
// Results are the kit's error codes: 0 success, 1 out of memory (Create), 2 empty path,
// 5 missing pixels, a bad argument or an unrecognised file type.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/PixelBuffer.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/kit/KitColor.h"
#include "platform/kit/codecs/KitImageInfo.h"

class KitCanvas;
class KitSource;

enum ImageFileType : int {
    IMAGE_JPEG = 0,
    IMAGE_JPEG_GREY = 1,
    IMAGE_BMP = 2,
    IMAGE_BMP_8 = 3,
    IMAGE_PCX = 4,
    IMAGE_PCX_8 = 5,
    IMAGE_PNG = 6,
    IMAGE_PNG_8 = 7,
    IMAGE_TIFF = 8,
    IMAGE_TIFF_8 = 9,
    IMAGE_TGA = 10,
    IMAGE_TGA_8 = 11,
    IMAGE_WMF = 12,
    IMAGE_EMF = 13,
    IMAGE_PSD = 14,
    IMAGE_PSD_8 = 15,
    IMAGE_WBMP = 16,
    IMAGE_TIFF_1 = 17,
    IMAGE_PNG_1 = 18,
    IMAGE_BMP_1 = 19,
    IMAGE_PCD = 20,
    IMAGE_AUTO = 21,  // detect on load, take from the extension on save
};

struct BitmapSize {
    int width = 0;
    int height = 0;
};

// Resolution unit codes of the image (not of any file format).
enum BitmapResolutionUnit : int { RES_UNIT_NONE = 1, RES_UNIT_INCH = 2, RES_UNIT_CM = 3 };

class CBitmapImage {
public:
    CBitmapImage();
    virtual ~CBitmapImage();
    CBitmapImage(const CBitmapImage&) = delete;
    CBitmapImage& operator=(const CBitmapImage&) = delete;

    // Releases the pixels; width, height, bits and palette count become 0.
    virtual void Free();

    bool HasPixels() const { return bool(m_pPixels); }
    std::uint8_t* GetPixels() { return m_pPixels.get(); }
    const std::uint8_t* GetPixels() const { return m_pPixels.get(); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBits() const { return m_nBits; }
    int GetRowBytes() const;
    static std::size_t GetBufferSize(int width, int height, int bits);

    const KitRgbQuad* GetPalette() const { return m_palette; }
    KitRgbQuad* GetPalette() { return m_palette; }
    int GetPaletteCount() const { return m_nPaletteCount; }
    void SetPaletteCount(int count) { m_nPaletteCount = count; }

    int GetFileType() const { return m_nFileType; }
    void SetFileType(int type) { m_nFileType = type; }
    const std::string& GetPath() const { return m_strPath; }
    int GetTiffPage() const { return m_nTiffPage; }
    KitResolution GetResolution() const { return {m_nResX, m_nResY, m_nResUnit}; }
    void SetResolution(int x, int y, int unit);
    KitResolution GetSaveResolutionSetting() const { return {m_nSaveResX, m_nSaveResY, m_nSaveResUnit}; }
    void SetSaveResolution(int x, int y, int unit);

    // Save options.
    int m_nWbmpThreshold = 128;
    bool m_bProgressiveJpeg = false;
    int m_nTiffCompression = 1;
    bool m_bFullChroma = true;
    int m_nJpegQuality = 75;

    // Creation and copies.
    int Create(int width, int height, int bits);
    int CreateFromSize(const BitmapSize& size, int bits) { return Create(size.width, size.height, bits); }
    int CreateFromRgb24(const std::uint8_t* rgb, int width, int height);
    int AttachPixels(PixelBuffer pixels, int width, int height, int bits, int paletteCount,
                     const KitRgbQuad* palette);
    int CopyFrom(const CBitmapImage& source);
    int TakePixels(CBitmapImage& source);
    int ExpandTo24(CBitmapImage& destination) const;
    // This picture when it has 24 bits, else its expansion into scratch; null when that fails.
    const CBitmapImage* As24Bit(CBitmapImage& scratch) const;
    int ToIndexed8(CBitmapImage& destination) const;

    // Pixel work.
    int Resample(const CBitmapImage& source, int width, int height, int mode);
    int Resize(const BitmapSize& size, int mode) { return Resize(size.width, size.height, mode); }
    int Resize(int width, int height, int mode);
    int Fill(KitColorRef color);
    int Draw(KitCanvas& canvas, int x, int y) const;

    // Files. Load and LoadExif read in a reader process (ReaderDoor.h) unless decoding here.
    int Load(const std::string& path, int type = IMAGE_AUTO, int tiffPage = 0);
    int ReadFromSource(KitSource& source, int type, int tiffPage);
    int Save(const std::string& path, int type = IMAGE_AUTO, LinkRule links = LinkRule::kFollow);
    bool LoadExif(const std::string& path);
    void ReadExif(KitSource& source);
    void ReadResolution(KitSource& source, int type, const KitImageInfo& readHeader);
    void GetSaveResolution(int type, KitResolution& resolution) const;
    void ApplyDecodeScale(int fileWidth, int fileHeight) const;
    int ToWbmpLevels(CBitmapImage& destination, int threshold) const;

    // Takes over a picture just loaded, whole: pixels, path, resolutions, EXIF and sizes.
    void AdoptLoaded(CBitmapImage& loaded);

    void SetDecodeSize(int width, int height);
    BitmapSize GetFullScaleSize() const { return {m_nFullWidth, m_nFullHeight}; }
    const std::vector<std::uint8_t>& GetExifBlock() const { return m_exifBlock; }
    double GetExposureBias() const { return m_dExposureBias; }
    const std::string& GetExposureBiasText() const { return m_strExposureBias; }

    static bool IsRawExtension(const std::string& path);

private:
    friend class CPictureTransfer;  // hands a picture over from a reader process whole

    int DecodeFrom(KitSource& source, int type, int tiffPage);
    int LoadOutside(const std::string& path, int type, int tiffPage);
    bool LoadExifOutside(const std::string& path);
    int ReadJpeg(KitSource& source, int bits, struct KitPixelBlock& block);
    int RenderMetafile(const std::string& path, int type);
    // The size square pixels need after a read of the given type; false when they are square.
    bool SquarePixelSize(int type, int& width, int& height) const;
    void CorrectTiffAspect(int width, int height);
    int WriteFile(class KitDestination& destination, int type, const CBitmapImage& pixels) const;
    void CopyDescriptionFrom(const CBitmapImage& source);

    int m_nResX = 300;
    int m_nResY = 300;
    int m_nResUnit = RES_UNIT_NONE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBits = 0;
    int m_nPaletteCount = 0;
    KitRgbQuad m_palette[kKitPaletteSize] = {};
    int m_nFileType = IMAGE_AUTO;
    std::string m_strPath;
    int m_nTiffPage = 0;
    PixelBuffer m_pPixels;
    int m_nSaveResX = 300;
    int m_nSaveResY = 300;
    int m_nSaveResUnit = RES_UNIT_NONE;
    std::vector<std::uint8_t> m_exifBlock;
    std::string m_strExposureBias;
    double m_dExposureBias = 0.0;
    int m_nDecodeWidth = 0;
    int m_nDecodeHeight = 0;
    int m_nFullWidth = 0;
    int m_nFullHeight = 0;
};

// File type of a picture file by its content, IMAGE_AUTO when it cannot be opened or is not recognised.
int DetectFileType(const std::string& path);
int DetectSourceType(KitSource& source, const std::string& path);
// The picture's size from the header of a file of that type, without decoding; false when the
// header is unreadable. Types without a header (metafiles, Photo CD) give true and a zero size.
bool ProbePictureSize(const std::string& path, int type, int& width, int& height,
                      KitResolution* resolution = nullptr);
// The size of the picture a read delivers from a file of that type whose header tells width x
// height: larger than the header's when a TIFF's pixels are not square and are made square.
void DeliveredPictureSize(int type, KitResolution resolution, int& width, int& height);
// File type named by the path's extension, IMAGE_AUTO for none or an unknown one.
int FileTypeFromExtension(const std::string& path);
