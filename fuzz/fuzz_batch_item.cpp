// Batch item reader and the panel's thumbnail reader: arbitrary bytes as a ".bc<N>" file.
#include "fuzz/FuzzInput.h"
#include "image/BitmapImage.h"
#include "tonemap/batch/BatchItemFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceMessageBoxes();
    FuzzInputFile input(data, size);
    BatchItemRecord record;
    std::string reason;
    if (ReadBatchItemFile(input.Path(), record, reason) &&
        record.thumb.size() != std::size_t(record.thumbWidth) * record.thumbHeight * 3)
        std::abort();
    CBitmapImage thumbnail;
    ReadBatchItemThumbnail(input.Path(), thumbnail);
    return 0;
}
