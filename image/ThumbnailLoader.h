#pragma once
// A small picture of any file the program can read, fitted into a control's inner area:
// HDR files (".hdr", ".hdri"), compressed HDR files (their ".krp" preview when it exists),
// camera RAW files (their embedded JPEG thumbnail) and ordinary pictures (reduced JPEG
// decoding). A file that was merely selected must never cost more than a bounded amount:
// headers are probed before anything is decoded, and pictures too large to decode cheaply get
// the "No Thumbnail" pattern instead.

#include "image/BitmapImage.h"

#include <cstddef>
#include <string>

class CHdrImage;

// The picture a thumbnail was fitted from, reduced to at most kKeptSide a side, with the size
// and resolution the file reported: enough to fit the thumbnail again at another size without
// reading the file.
struct DecodedThumbnail {
    static constexpr int kKeptSide = 512;
    CBitmapImage picture;
    BitmapSize loadedSize;
    KitResolution loadedResolution;
};

class CThumbnailLoader {
public:
    enum Outcome {
        THUMB_NOTHING,       // the file name has no extension: nothing to show
        THUMB_PICTURE,       // the file's own picture
        THUMB_NO_THUMBNAIL,  // a file type without pictures: the pattern
        THUMB_FAILED,        // a picture that could not be read: the pattern as well
    };

    // Pictures decoded at full size for a thumbnail (HDR files, non-JPEG rasters) stay
    // under this many pixels; 2^26 keeps one transient buffer near 256 MB at worst.
    static constexpr std::size_t kMaxDecodedPixels = std::size_t(1) << 26;

    // Loads the thumbnail of path into out, fitted into the control's client area of
    // clientWidth x clientHeight less a one-pixel border, in a reader process (ReaderDoor.h)
    // unless decoding here. out is emptied first.
    Outcome Load(const std::string& path, int clientWidth, int clientHeight, CBitmapImage& out);

    // Makes Load also leave the picture it fitted the thumbnail from in keep (null: nothing kept).
    void KeepDecoded(DecodedThumbnail* keep) { m_pKeep = keep; }
    // The thumbnail fitted from a picture decoded before, as Load gives it: THUMB_PICTURE, or
    // THUMB_FAILED without the memory for it.
    Outcome LoadDecoded(const DecodedThumbnail& decoded, int clientWidth, int clientHeight, CBitmapImage& out);

    // The file Load reads for path: the ".krp" preview beside a ".krv" file when it exists.
    static std::string SourceOf(const std::string& path);

    // Size and resolution of the picture as loaded, before fitting (0 without one).
    BitmapSize GetLoadedSize() const { return m_loadedSize; }
    KitResolution GetLoadedResolution() const { return m_loadedResolution; }

    // The last Load failed because its reader process was lost (it could not start, or was
    // stopped from outside): the file itself is not known to be at fault.
    bool LostItsReader() const { return m_bReaderLost; }

    // The 100 x 100 stand-in picture shown with "No Thumbnail".
    static int MakeNoThumbnailPattern(CBitmapImage& out);
    // What Load gives for a picture that cannot be read, without reading anything: the pattern
    // fitted as Load fits it, and THUMB_FAILED.
    Outcome LoadFailed(int clientWidth, int clientHeight, CBitmapImage& out);

private:
    // Load run in a reader process (ReaderDoor.h).
    Outcome LoadOutside(const std::string& path, int clientWidth, int clientHeight, CBitmapImage& out);
    Outcome Finish(Outcome outcome, int clientWidth, int clientHeight, CBitmapImage& out);
    bool LoadHdr(const std::string& path, int clientWidth, CBitmapImage& out);
    bool LoadKrv(const std::string& path, int clientWidth, int clientHeight, CBitmapImage& out);
    bool LoadRawThumbnail(const std::string& path, int clientWidth, int clientHeight, CBitmapImage& out);
    bool LoadRaster(const std::string& path, int type, int clientWidth, int clientHeight, CBitmapImage& out);
    static bool RenderHdrPreview(const CHdrImage& hdr, int clientWidth, CBitmapImage& out);
    static bool FitInto(CBitmapImage& picture, int clientWidth, int clientHeight);
    // The picture fitted into the area in fitted; fitted stays empty where it fits already.
    static bool FitCopy(const CBitmapImage& picture, int clientWidth, int clientHeight, CBitmapImage& fitted);

    void Keep(const CBitmapImage& picture);

    BitmapSize m_loadedSize;
    KitResolution m_loadedResolution;
    DecodedThumbnail* m_pKeep = nullptr;
    bool m_bReaderLost = false;
};
