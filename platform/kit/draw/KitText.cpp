/*
 * Lays out and draws UTF-8 text with FreeType into 24-bit pixels, and blends flat colour into
 * rectangles. DecodeUtf8 turns the text into code points. Lay splits them into lines, measures
 * each line's kerned advance to place it horizontally, and works out the block's top and bounding
 * rectangle. KitMeasureText returns only those bounds. KitDrawText walks the same lines again,
 * rendering each glyph and blending its coverage through BlendGlyph inside a clip rectangle. The
 * opacity stored by KitSetTextOpacity is per thread and applies to every later KitDrawText call on
 * that thread.
 */
#include "platform/kit/draw/KitText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/draw/KitFontCache.h"

namespace {

// Thread-local, so one thread's opacity never changes what another thread draws.
thread_local double t_textOpacity = 1.0;
constexpr int kMaxTextSize = 2048;

double ClampOpacity(double opacity)
{
    // NaN fails every comparison, so std::clamp would let it through; it is mapped to 0 instead,
    // which leaves pixels unchanged.
    return std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
}

// UTF-8 to code points; a malformed sequence becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of continuation bytes: 0xxxxxxx gives 0, 110xxxxx gives
        // 1, 1110xxxx gives 2 and 11110xxx gives 3. Anything else, such as a stray continuation
        // byte, gives -1. For example, C3 A9 has lead 0xC3, so extra is 1 and code is 0x03; the
        // next byte then makes (0x03 << 6) | 0x29 = 0xE9.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        // The continuation bytes must all lie inside the string; for a single-byte character the
        // +1 makes this test always true.
        bool valid = extra >= 0 && i + std::size_t(extra) < text.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(valid ? code : U'\uFFFD');
        // A bad sequence consumes only its lead byte, so decoding resynchronises on the very next
        // byte.
        i += valid ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

struct TextLine {
    std::u32string text;
    FT_Pos width = 0;  // 26.6 pixels
    int left = 0;
};

// lineHeight and ascent are whole pixels, top is the y of the first line's top, and bounds covers
// every line.
struct TextLayout {
    std::vector<TextLine> lines;
    int lineHeight = 0;
    int ascent = 0;
    int top = 0;
    KitRect bounds;
};

// Advance of a run of characters in 26.6 pixels, with kerning.
FT_Pos LineWidth(FT_Face face, const std::u32string& text)
{
    FT_Pos width = 0;
    FT_UInt previous = 0;
    for (char32_t c : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        // Kerning applies only between two glyphs that both exist; a missing glyph (index 0)
        // breaks the pair.
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0)
                width += kern.x;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0)
            width += face->glyph->advance.x;
        previous = glyph;
    }
    return width;
}

// Rounds 26.6 fixed point to the nearest pixel: 96 (1.5 px) becomes 128 >> 6 = 2, and 95 becomes
// 1.
int RoundPixels(FT_Pos value)
{
    return int((value + 32) >> 6);
}

TextLayout Lay(FT_Face face, const std::string& text, const KitRect& rect, unsigned format)
{
    TextLayout layout;
    const bool single = (format & KIT_DT_SINGLELINE) != 0;
    TextLine line;
    for (char32_t c : DecodeUtf8(text)) {
        // Carriage returns are dropped, so CR LF breaks a line exactly like LF alone.
        if (c == U'\r')
            continue;
        // In single-line mode a line feed is dropped entirely, not turned into a space.
        if (c == U'\n' && !single) {
            layout.lines.push_back(line);
            line = TextLine{};
        } else if (c != U'\n') {
            line.text.push_back(c);
        }
    }
    // The last line is always kept, so empty text still yields one empty line one lineHeight tall.
    layout.lines.push_back(line);
    // Line height is rounded up, while the ascent is rounded to nearest.
    layout.lineHeight = int((face->size->metrics.height + 63) >> 6);
    layout.ascent = RoundPixels(face->size->metrics.ascender);
    const int blockHeight = layout.lineHeight * int(layout.lines.size());
    layout.top = rect.top;
    // Vertical alignment applies only to single lines; for example, VCENTER with a rect 100 tall
    // and a line height of 20 puts top at rect.top + 40. Multi-line text always starts at
    // rect.top.
    if (single && (format & KIT_DT_BOTTOM))
        layout.top = rect.bottom - layout.lineHeight;
    else if (single && (format & KIT_DT_VCENTER))
        layout.top = rect.top + (rect.Height() - layout.lineHeight) / 2;
    layout.bounds = KitRect{rect.left, layout.top, rect.left, layout.top + blockHeight};
    bool first = true;
    for (TextLine& l : layout.lines) {
        l.width = LineWidth(face, l.text);
        const int width = RoundPixels(l.width);
        // CENTER is tested first, so giving both CENTER and RIGHT centres the text. A line wider
        // than rect starts left of rect.left.
        l.left = (format & KIT_DT_CENTER)  ? rect.left + (rect.Width() - width) / 2
                 : (format & KIT_DT_RIGHT) ? rect.right - width
                                           : rect.left;
        // The first line seeds the horizontal bounds; later lines widen them.
        layout.bounds.left = first ? l.left : std::min(layout.bounds.left, l.left);
        layout.bounds.right = first ? l.left + width : std::max(layout.bounds.right, l.left + width);
        first = false;
    }
    return layout;
}

FT_Face FaceFor(const std::string& family, int size)
{
    // The size is checked before any font lookup; a bad size sets BAD_PARAM, while a face that
    // cannot be found sets UNSUPPORTED.
    if (size <= 0 || size > kMaxTextSize) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return nullptr;
    }
    FT_Face face = KitFontFace(family, size);
    if (!face)
        KitSetLastError(KIT_ERR_UNSUPPORTED);
    return face;
}

std::uint8_t Mix(int old, int ink, double alpha)
{
    // Adding 0.5 before truncating rounds to nearest; for example, old 0, ink 255 and alpha 0.25
    // give 63.75 + 0.5, which becomes 64.
    return std::uint8_t(old * (1.0 - alpha) + ink * alpha + 0.5);
}

struct Target {
    std::uint8_t* pixels;
    std::size_t stride;
    int bytesPerPixel;
    KitRect clip;
    KitColorRef color;
};

// Blends one rendered glyph, its coverage scaled by opacity.
void BlendGlyph(const Target& target, const FT_Bitmap& bitmap, int x0, int y0, double opacity)
{
    const int rows = int(bitmap.rows), columns = int(bitmap.width);
    const int ink[3] = {KitRedOf(target.color), KitGreenOf(target.color), KitBlueOf(target.color)};
    // Rows and columns start at the first one inside the clip and stop at its far edge. Because
    // the clip already lies inside the picture, no write leaves the buffer.
    for (int r = std::max(0, target.clip.top - y0); r < rows && y0 + r < target.clip.bottom; ++r) {
        // The pitch is signed, so the row offset is computed as ptrdiff_t.
        const unsigned char* source = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
        std::uint8_t* row = target.pixels + std::size_t(y0 + r) * target.stride;
        for (int c = std::max(0, target.clip.left - x0); c < columns && x0 + c < target.clip.right; ++c) {
            // Monochrome bitmaps pack eight pixels per byte with the most significant bit first,
            // and each bit becomes coverage 0 or 255. Other modes use one coverage byte per pixel.
            const int coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((source[c >> 3] >> (7 - (c & 7))) & 1) * 255
                                                                         : source[c];
            if (coverage == 0)
                continue;
            const double alpha = coverage / 255.0 * opacity;
            std::uint8_t* p = row + std::size_t(x0 + c) * std::size_t(target.bytesPerPixel);
            for (int k = 0; k < 3; ++k)
                p[k] = Mix(p[k], ink[k], alpha);
        }
    }
}

}  // namespace

void KitSetTextOpacity(double opacity)
{
    t_textOpacity = ClampOpacity(opacity);
}

int KitMeasureText(const std::string& text, const std::string& face, int size, const KitRect& rect, unsigned format,
                   int, KitRect& bounds)
{
    FT_Face ftFace = FaceFor(face, size);
    if (!ftFace)
        return 0;
    // The flags argument is unnamed and ignored, and bounds is written only when the face was
    // found.
    bounds = Lay(ftFace, text, rect, format).bounds;
    return 1;
}

int KitDrawText(std::uint8_t* pixels, int width, int height, std::size_t stride, const std::string& text,
                const std::string& face, int size, int smooth, const KitRect& rect, unsigned format, int,
                KitColorRef color)
{
    // The stride must hold at least 3 bytes for each pixel of the width.
    if (!pixels || width <= 0 || height <= 0 || stride < std::size_t(width) * 3) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    FT_Face ftFace = FaceFor(face, size);
    if (!ftFace)
        return 0;
    const TextLayout layout = Lay(ftFace, text, rect, format);
    // The clip is either rect, or the whole picture when NOCLIP is given, and in both cases it is
    // cut to the picture.
    const KitRect clip = KitClipRect((format & KIT_DT_NOCLIP) ? KitRect{0, 0, width, height} : rect, width, height);
    const Target target{pixels, stride, 3, clip, color};
    const FT_Int32 loadFlags = FT_LOAD_RENDER | (smooth ? 0 : FT_LOAD_MONOCHROME);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        const int baseline = layout.top + int(i) * layout.lineHeight + layout.ascent;
        // The pen stays in 26.6 units, so fractional advances add up without drift; only each
        // glyph's placement is rounded.
        FT_Pos pen = FT_Pos(line.left) * 64;
        FT_UInt previous = 0;
        for (char32_t c : line.text) {
            const FT_UInt glyph = FT_Get_Char_Index(ftFace, c);
            if (previous && glyph && FT_HAS_KERNING(ftFace)) {
                FT_Vector kern;
                if (FT_Get_Kerning(ftFace, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0)
                    pen += kern.x;
            }
            // The previous glyph is recorded before loading, so a glyph that fails to load still
            // kerns against the next one.
            previous = glyph;
            // A glyph that cannot be loaded draws nothing and does not move the pen.
            if (FT_Load_Glyph(ftFace, glyph, loadFlags) != 0)
                continue;
            const FT_GlyphSlot slot = ftFace->glyph;
            // bitmap_top is the height of the bitmap's top row above the baseline, so subtracting
            // it from the baseline gives the row where the bitmap starts.
            BlendGlyph(target, slot->bitmap, RoundPixels(pen) + slot->bitmap_left, baseline - slot->bitmap_top,
                       t_textOpacity);
            pen += slot->advance.x;
        }
    }
    return 1;
}

int KitBlendRect(std::uint8_t* pixels, int width, int height, int bytesPerPixel, std::size_t stride,
                 const KitRect& rect, int, double opacity, KitColorRef color)
{
    // Only the first three bytes of each pixel are mixed; a fourth byte is left as it was.
    if (!pixels || width <= 0 || height <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        stride < std::size_t(width) * std::size_t(bytesPerPixel)) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    const double alpha = ClampOpacity(opacity);
    const int ink[3] = {KitRedOf(color), KitGreenOf(color), KitBlueOf(color)};
    // A rect wholly outside the picture becomes empty, so nothing is drawn and the function still
    // reports success.
    const KitRect area = KitClipRect(rect, width, height);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* p = pixels + std::size_t(y) * stride + std::size_t(area.left) * std::size_t(bytesPerPixel);
        for (int x = area.left; x < area.right; ++x, p += bytesPerPixel)
            for (int k = 0; k < 3; ++k)
                p[k] = Mix(p[k], ink[k], alpha);
    }
    return 1;
}
