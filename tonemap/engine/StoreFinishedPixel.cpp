// The last per-pixel finishing steps, for operators that put a step of their own between
// the x 255 and the colour operations.

#include "tonemap/engine/FinishingMath.h"
#include "tonemap/engine/ToneMapEngine.h"

void CToneMapEngine::StoreFinishedPixel(float r, float g, float b, const FinishingArgs& args, int x, int y, int width,
                                        int height, std::uint8_t* out8, std::uint16_t* out16)
{
    if (HasColorOperations(args))
        ApplyColorOperations(&r, &g, &b, args.curves, args.equalizer, args.hueShift, args.filter, args.kelvinIndex, x,
                             y, width, height);
    if (out16) {
        out16[0] = StoreWord(r);
        out16[1] = StoreWord(g);
        out16[2] = StoreWord(b);
    }
    out8[0] = StoreByte(r);
    out8[1] = StoreByte(g);
    out8[2] = StoreByte(b);
}
