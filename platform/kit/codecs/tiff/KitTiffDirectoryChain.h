#pragma once
// The chain of a TIFF's main directories (its pages), walked by each directory's entry count
// and next offset alone, so that a walk costs a few small reads a page whatever the
// directories hold. Every walk stops at the page it needs and at kKitTiffMaxPages, and a
// directory met twice is a loop.

#include "platform/kit/io/KitSource.h"

inline constexpr int kKitTiffMaxPages = 65535;

// Walks from the first directory until `wanted` directories (at most kKitTiffMaxPages) are
// found or the chain ends; `found` receives how many were. KIT_OK, or KIT_ERR_CORRUPT when
// the header is not a TIFF's or the chain loops or leaves the file before that (found then
// counts the sound directories before the fault).
int KitWalkTiffDirectories(KitSource& source, int wanted, int& found);
