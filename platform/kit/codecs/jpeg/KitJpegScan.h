#pragma once
// Walks a JPEG's marker structure without decoding, to learn how many bytes of
// entropy-coded data (the only bytes that describe pixels) the file holds.

#include <cstdint>

#include "platform/kit/io/KitSource.h"

// Bytes inside the scans (a stuffed 0xFF00 counts once), 0 when the data does not start with
// SOI or holds no scan; counting stops once it reaches enough. The source is left where it was.
std::uint64_t KitJpegEntropyCodedBytes(KitSource& source, std::uint64_t enough = UINT64_MAX);

// Coefficients the scans of one JPEG stream decode for each pixel, summed over its scans in
// 64ths: each scan adds its components times its spectral band (64 for a whole block), so a
// baseline colour stream gives 3 x 64 and a stream of many refinement scans far more.
// Counting stops once it reaches enough; the source is left where it was.
std::uint64_t KitJpegScanWork(KitSource& source, std::uint64_t enough = UINT64_MAX);
