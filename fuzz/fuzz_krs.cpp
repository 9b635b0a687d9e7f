// Settings stream reader: arbitrary bytes; whatever it accepts must write back and read again
// to the same bytes.
#include "platform/archive/ToneSettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CArchiveReader reader(std::span(data, size));
    ToneSettings settings;
    if (!ReadToneSettings(reader, settings))
        return 0;
    CArchiveWriter first;
    WriteToneSettings(first, settings);
    CArchiveReader again(first.Bytes());
    ToneSettings reread;
    if (!ReadToneSettings(again, reread))
        std::abort();
    CArchiveWriter second;
    WriteToneSettings(second, reread);
    if (second.Bytes() != first.Bytes())
        std::abort();
    return 0;
}
