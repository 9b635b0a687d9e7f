/*
 * Loads GraphicsMagick at run time and resolves each function the kit calls into one static table.
 * Magick() runs the load on its first call, and every later call returns the same pointer. If the
 * library or any one of its functions cannot be found, the result is null for the rest of the
 * process.
 */
#include "platform/kit/codecs/magick/MagickLibrary.h"

#include <dlfcn.h>

namespace {
template <class Function>
bool Find(void* library, const char* name, Function& function)
{
    // dlsym gives a plain address; casting it to the member's own pointer type lets the table's
    // functions be called directly.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const MagickLibrary* Load()
{
    // Kept loaded for the life of the process: its functions are held everywhere.
    void* library = ::dlopen(HALVORA_MAGICK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static MagickLibrary found;
    MagickLibrary& m = found;
    // The chain stops at the first name it cannot find, and the table is then never returned.
    const bool complete =
        Find(library, "InitializeMagick", m.InitializeMagick) &&
        Find(library, "SetMagickResourceLimit", m.SetMagickResourceLimit) &&
        Find(library, "SetMonitorHandler", m.SetMonitorHandler) &&
        Find(library, "GetExceptionInfo", m.GetExceptionInfo) &&
        Find(library, "DestroyExceptionInfo", m.DestroyExceptionInfo) &&
        Find(library, "CloneImageInfo", m.CloneImageInfo) &&
        Find(library, "DestroyImageInfo", m.DestroyImageInfo) &&
        Find(library, "CloneString", m.CloneString) &&
        Find(library, "BlobToImage", m.BlobToImage) &&
        Find(library, "DestroyImage", m.DestroyImage) &&
        Find(library, "DispatchImage", m.DispatchImage) &&
        Find(library, "AcquireImagePixels", m.AcquireImagePixels) &&
        Find(library, "AccessImmutableIndexes", m.AccessImmutableIndexes) &&
        Find(library, "PingBlob", m.PingBlob) &&
        Find(library, "ConstituteImage", m.ConstituteImage) &&
        Find(library, "ImageToBlob", m.ImageToBlob) &&
        Find(library, "MagickFree", m.MagickFree);
    return complete ? &found : nullptr;
}
}  // namespace

const MagickLibrary* Magick()
{
    // Set once even when Load gives null, so a failed load is never tried again.
    static const MagickLibrary* const library = Load();
    return library;
}
