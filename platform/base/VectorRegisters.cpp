/*
 * On x86-64 with GCC-compatible compilers, this code clears and inspects the upper halves of the
 * YMM registers; elsewhere both calls do nothing. The support checks run once and are cached in
 * static locals.
 */
#include "platform/base/VectorRegisters.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>

namespace {
// Bit 2 of the state components in use (XGETBV with ECX = 1): the upper halves of YMM0-15.
constexpr unsigned kUpperHalvesInUse = 1u << 2;

bool HasUpperHalves()
{
    static const bool has = [] {
        __builtin_cpu_init();
        // Without AVX there are no upper halves, and vzeroupper would be an illegal instruction.
        return __builtin_cpu_supports("avx") != 0;  // also asks whether the kernel saves them
    }();
    return has;
}

bool CanReadStateInUse()
{
    static const bool can = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // Both checks must pass before xgetbv with ECX = 1 is executed below.
        return HasUpperHalves() && __get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 2)) != 0;
    }();
    return can;
}

// The target attribute lets this one function use an AVX instruction while the rest is built for
// the baseline set.
__attribute__((target("avx"))) void ZeroUpperHalves() { _mm256_zeroupper(); }
}  // namespace

void ClearUpperVectorRegisters()
{
    if (HasUpperHalves())
        ZeroUpperHalves();
}

std::optional<bool> UpperVectorRegistersInUse()
{
    if (!CanReadStateInUse())
        return std::nullopt;
    unsigned low = 0, high = 0;
    // Only the low word is needed, since kUpperHalvesInUse lies in it.
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1u));
    (void)high;
    return (low & kUpperHalvesInUse) != 0;
}

#else

void ClearUpperVectorRegisters() {}

std::optional<bool> UpperVectorRegistersInUse() { return std::nullopt; }

#endif
