#pragma once
// The chain of a TIFF's main directories (its pages), walked by each directory's entry count
// and next offset alone, so that a walk costs a few small reads a page whatever the
// directories hold. Every walk stops at the page it needs and at kKitTiffMaxPages, and a
// directory met twice is a loop.

#include <cstdint>

#include "platform/kit/io/KitSource.h"

inline constexpr int kKitTiffMaxPages = 65535;

// Walks from the first directory until `wanted` directories (at most kKitTiffMaxPages) are
// found or the chain ends; `found` receives how many were. KIT_OK, or KIT_ERR_CORRUPT when
// the header is not a TIFF's or the chain loops or leaves the file before that (found then
// counts the sound directories before the fault).
// lastOffset, when given, receives where the last directory found starts.
int KitWalkTiffDirectories(KitSource& source, int wanted, int& found, std::uint64_t* lastOffset = nullptr);

// Whether libtiff may read the directory at `offset`: the values of its tags, summed, must fit
// in the file. Each value has its own bytes in a genuine file, so tags that claim more share
// one block between them (thousands of tags pointing at one large blob, each of which libtiff
// would read and keep in full). KIT_OK, KIT_ERR_UNSUPPORTED for such a directory,
// KIT_ERR_CORRUPT when the directory is not in the file.
// valueBytes, when given, receives the values' summed size: what libtiff reads for them.
int KitCheckTiffDirectoryValues(KitSource& source, std::uint64_t offset, std::uint64_t* valueBytes = nullptr);

// Bits per pixel of the first page (its BitsPerSample x SamplesPerPixel, each 1 when absent),
// from its directory entries alone: enough to tell a bilevel, an 8-bit and a colour file
// apart without handing the file to libtiff. KIT_OK or KIT_ERR_CORRUPT.
int KitGetTiffFirstPageBits(KitSource& source, int& bitsPerPixel);
