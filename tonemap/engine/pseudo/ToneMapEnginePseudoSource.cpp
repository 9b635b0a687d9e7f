#include "platform/base/SizeLimits.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <algorithm>
#include <new>

namespace {
template <typename T>
bool CopyPicture(const T* rgb, int width, int height, std::unique_ptr<T[]>& copy)
{
    const auto count = CheckedPixelCount(width, height);
    if (!rgb || !count)
        return false;
    const std::size_t pixels = *count;
    std::unique_ptr<T[]> fresh(new (std::nothrow) T[pixels * 3]);
    if (!fresh)
        return false;
    std::copy(rgb, rgb + pixels * 3, fresh.get());
    copy = std::move(fresh);
    return true;
}
}  // namespace

bool CToneMapEngine::SetPseudoSource8(const std::uint8_t* rgb, int width, int height)
{
    std::unique_ptr<std::uint8_t[]> copy;
    if (!CopyPicture(rgb, width, height, copy))
        return false;
    ClearPseudoSource();
    m_pseudoCopy8 = std::move(copy);
    m_pPseudoSource8 = m_pseudoCopy8.get();
    m_nPseudoWidth = width;
    m_nPseudoHeight = height;
    return true;
}

bool CToneMapEngine::SetPseudoSource16(const std::uint16_t* rgb, int width, int height)
{
    std::unique_ptr<std::uint16_t[]> copy;
    if (!CopyPicture(rgb, width, height, copy))
        return false;
    ClearPseudoSource();
    m_pseudoCopy16 = std::move(copy);
    m_pPseudoSource16 = m_pseudoCopy16.get();
    m_nPseudoWidth = width;
    m_nPseudoHeight = height;
    return true;
}

void CToneMapEngine::ClearPseudoSource()
{
    m_pseudoCopy8.reset();
    m_pseudoCopy16.reset();
    m_pPseudoSource8 = nullptr;
    m_pPseudoSource16 = nullptr;
    m_nPseudoWidth = 0;
    m_nPseudoHeight = 0;
}
