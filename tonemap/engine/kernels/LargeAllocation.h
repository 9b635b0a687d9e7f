#pragma once
// Whole-picture buffers are touched page by page right after they are allocated; asking for
// huge pages first saves most of those page faults (a 24-megapixel plane is 96 MB).

#include <cstddef>

// A hint only: does nothing where the system has no such advice.
void PreferHugePages(void* data, std::size_t bytes);

struct FloatPlane;

// FloatPlane::Allocate with the huge-page hint: for planes that are filled right away.
void AllocateLargePlane(FloatPlane& plane, int width, int height);
