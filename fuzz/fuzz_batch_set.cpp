// Batch set reader: arbitrary bytes as a ".batch" file; an accepted picture set holds exactly
// the pixels its size names.
#include "fuzz/FuzzInput.h"
#include "tonemap/batch/BatchSetFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceMessageBoxes();
    FuzzInputFile input(data, size);
    BatchSetRecord record;
    std::string reason;
    if (!ReadBatchSetFile(input.Path(), record, reason))
        return 0;
    const std::size_t expected =
        record.mode == kBatchSetPicture ? std::size_t(record.width) * record.height * (record.is16Bit ? 6 : 3) : 0;
    if (record.pixels.size() != expected || record.pixels.size() > size)
        std::abort();
    return 0;
}
