// The Orton glow of the Orton filters: the picture screened with itself, multiplied by a
// blurred copy of the screened picture, for brighter midtones with a soft glow.

#include <algorithm>
#include <memory>
#include <new>

#include "image/ImageFilters.h"
#include "tonemap/engine/finishing/FinishingSteps.h"

namespace {

// Screen, blur, multiply; white is the value of full scale. Products are formed in 64 bits.
template <typename T>
void OrtonGlow(T* rgb, int width, int height, float size, std::uint64_t white,
               void (*blur)(T*, int, int, double, int))
{
    const std::size_t values = std::size_t(width) * std::size_t(height) * 3;
    std::unique_ptr<T[]> blurred(new (std::nothrow) T[values]);
    if (!blurred)
        return;  // no memory for the copy: no glow, the picture stays
#pragma omp parallel for schedule(static)
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(values); ++i) {
        const std::uint64_t inverse = white - rgb[i];
        rgb[i] = T(white - inverse * inverse / white);
        blurred[i] = rgb[i];
    }
    blur(blurred.get(), width, height, double(size), 3);
#pragma omp parallel for schedule(static)
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(values); ++i)
        rgb[i] = T(std::uint64_t(rgb[i]) * blurred[i] / white);
}

}  // namespace

bool HasOrtonGlow(int filter)
{
    return (filter >= 4 && filter <= 7) || (filter >= 9 && filter <= 11) || filter == 13;
}

void ApplyOrtonGlow8(std::uint8_t* rgb, int width, int height, float size)
{
    OrtonGlow<std::uint8_t>(rgb, width, height, size, 255, &CImageFilters::GaussBlur8);
}

void ApplyOrtonGlow16(std::uint16_t* rgb, int width, int height, float size)
{
    OrtonGlow<std::uint16_t>(rgb, width, height, size, 65535, &CImageFilters::GaussBlur16);
}
