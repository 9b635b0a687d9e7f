#pragma once
// GraphicsMagick, loaded the first time a file needs it. The library brings dozens of codecs
// with it; linked in, their loading cost every start of the program and of every reader process
// more than reading an ordinary photograph does, and most reads never touch it.

#include <magick/api.h>

struct MagickLibrary {
    decltype(&::InitializeMagick) InitializeMagick;
    decltype(&::SetMagickResourceLimit) SetMagickResourceLimit;
    decltype(&::SetMonitorHandler) SetMonitorHandler;
    decltype(&::GetExceptionInfo) GetExceptionInfo;
    decltype(&::DestroyExceptionInfo) DestroyExceptionInfo;
    decltype(&::CloneImageInfo) CloneImageInfo;
    decltype(&::DestroyImageInfo) DestroyImageInfo;
    decltype(&::CloneString) CloneString;
    decltype(&::BlobToImage) BlobToImage;
    decltype(&::DestroyImage) DestroyImage;
    decltype(&::DispatchImage) DispatchImage;
    decltype(&::AcquireImagePixels) AcquireImagePixels;
    decltype(&::AccessImmutableIndexes) AccessImmutableIndexes;
    decltype(&::PingBlob) PingBlob;
    decltype(&::ConstituteImage) ConstituteImage;
    decltype(&::ImageToBlob) ImageToBlob;
    decltype(&::MagickFree) MagickFree;
};

// The library's functions, loaded once by the first caller; null when it cannot be loaded.
const MagickLibrary* Magick();
