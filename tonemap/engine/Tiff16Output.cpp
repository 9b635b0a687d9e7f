// The engine's 16-bit save: the writer itself is free of engine state.

#include "tonemap/engine/Tiff16Writer.h"
#include "tonemap/engine/ToneMapEngine.h"

bool CToneMapEngine::WriteTiff16(const std::string& path, const std::uint16_t* pixels, int width, int height)
{
    // Without a picture the 16-bit request stays for the next render.
    if (!pixels)
        return false;
    CWaitCursorScope wait(Host());
    m_bWant16Bit = 0;
    return ::WriteTiff16(path, pixels, width, height);
}
