/*
 * Keeps, for each thread, one FreeType library and a map from family name to opened face. A face
 * is looked up through fontconfig and opened only on a family's first request. KitFontFace then
 * sets the requested pixel size on that cached face, so the face's size is whatever the thread's
 * latest call set.
 */
#include "platform/kit/draw/KitFontCache.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>

namespace {

struct FaceDeleter {
    void operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }
};

// FreeType objects are not shared between threads: each thread keeps its own library and faces.
class FontCache {
public:
    FontCache()
    {
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }
    ~FontCache()
    {
        // Faces are released before the library, since they belong to it.
        m_faces.clear();
        if (m_library)
            FT_Done_FreeType(m_library);
    }

    FT_Face Face(const std::string& family)
    {
        // A family that failed to open is stored as null too, so it is not searched for again.
        auto found = m_faces.find(family);
        if (found != m_faces.end())
            return found->second.get();
        FT_Face face = Open(family);
        m_faces.emplace(family, std::unique_ptr<FT_FaceRec_, FaceDeleter>(face));
        return face;
    }

private:
    FT_Face Open(const std::string& family) const
    {
        if (!m_library || !FcInit())
            return nullptr;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern)
            return nullptr;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The index picks a face within a font collection file.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FT_New_Face(m_library, reinterpret_cast<const char*>(file), index, &face) != 0)
                face = nullptr;
        }
        if (match)
            FcPatternDestroy(match);
        return face;
    }

    FT_Library m_library = nullptr;
    std::map<std::string, std::unique_ptr<FT_FaceRec_, FaceDeleter>> m_faces;
};

}  // namespace

FT_Face KitFontFace(const std::string& family, int pixelSize)
{
    thread_local FontCache cache;
    FT_Face face = cache.Face(family);
    // A failure to set the size returns null, though the face stays cached.
    if (face && FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0)
        return nullptr;
    return face;
}
