#pragma once
// What the program asks of a reader process and what comes back, as messages. Pixels and other
// large results travel in sealed shared memory (SharedBuffer.h), one descriptor each.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/BitmapImage.h"
#include "platform/base/FileFailure.h"
#include "platform/base/PixelBuffer.h"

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

// Reader side: the reply with its pictures and the blobs (moved into sealed buffers, so their
// sources must not be read afterwards); the descriptors to send join fds. False when no buffer
// can be made.
bool WriteReply(ReadReply& reply, const std::vector<std::pair<std::uint8_t*, std::size_t>>& blobs,
                CReaderMessage& message, std::vector<int>& fds);
// Program side: false for a reply that does not add up.
bool ReadReplyFrom(CReaderMessage& message, const std::vector<int>& fds, ReadReply& reply);

// The whole picture of a CBitmapImage, described in a message and its pixels in a buffer.
class CPictureTransfer {
public:
    // Reader side: moves the pixels into a new sealed buffer whose descriptor joins fds (the
    // caller closes them after sending). False when no buffer can be made.
    static bool Put(CBitmapImage& picture, CReaderMessage& message, std::vector<int>& fds);
    // Program side: the picture from the message and the next descriptor; false for anything
    // that does not add up.
    static bool Get(CReaderMessage& message, const std::vector<int>& fds, std::size_t& nextFd, CBitmapImage& picture);
};
