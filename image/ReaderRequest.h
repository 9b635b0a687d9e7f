#pragma once
// What the program asks of a reader process and what comes back, as messages. Pixels and other
// large results stay in the reader until the program takes them (PixelOffer.h, PixelTake.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/BitmapImage.h"
#include "platform/base/FileFailure.h"
#include "platform/base/PixelBuffer.h"

class CPixelOffer;
class CPixelTake;
class CReaderMessage;

enum class ReadKind : std::uint32_t {
    kPicture = 1,       // CBitmapImage::Load
    kExif,              // CBitmapImage::LoadExif
    kRaw16,             // RawDecode16
    kRaw8,              // RawDecode8
    kRawInfo,           // RawReadInfo
    kRawThumbnailJpeg,  // RawThumbnailJpeg
    kThumbnail,         // CThumbnailLoader::Load
    kBurnCpu,           // spends processor time until stopped: for the tests of the limits
    kBurnMemory,        // takes memory until stopped: for the tests of the limits
};

struct ReadRequest {
    ReadKind kind = ReadKind::kPicture;
    std::string name;    // the file as the user knows it
    std::string opened;  // the file the program opened and hands over: name, or its ".krp" preview
    int type = IMAGE_AUTO;
    int page = 0;
    int decodeWidth = 0, decodeHeight = 0;
    int clientWidth = 0, clientHeight = 0;
    bool keepDecoded = false;
    // Limits the reader takes instead of sizing its own (0: sized from the file).
    std::uint32_t cpuSeconds = 0;
    std::uint64_t addressBytes = 0;

    void Write(CReaderMessage& message) const;
    bool Read(CReaderMessage& message);
};

struct ReadReply {
    int code = 0;  // the kit's error code
    FileFailure failure;
    std::int32_t values[8] = {};
    double real = 0.0;
    std::string texts[2];
    std::vector<std::unique_ptr<CBitmapImage>> pictures;
    std::vector<std::pair<PixelBuffer, std::size_t>> blobs;  // bytes and their count
};

// Reader side: the reply with its pictures and the blobs, whose pixels are offered where they lie
// (they must stay until the offer is served).
void WriteReply(ReadReply& reply, const std::vector<std::pair<std::uint8_t*, std::size_t>>& blobs,
                CReaderMessage& message, CPixelOffer& offer);
// Program side: the reply with its pixels taken; false for a reply that does not add up or
// pixels that cannot be had.
bool ReadReplyFrom(CReaderMessage& message, CPixelTake& take, ReadReply& reply);

// The whole picture of a CBitmapImage, described in a message and its pixels in a buffer.
class CPictureTransfer {
public:
    // Reader side: describes the picture and offers its pixels where they lie.
    static void Put(CBitmapImage& picture, CReaderMessage& message, CPixelOffer& offer);
    // Program side: the picture from the message, its pixels taken; false for anything that
    // does not add up.
    static bool Get(CReaderMessage& message, CPixelTake& take, CBitmapImage& picture);
};
