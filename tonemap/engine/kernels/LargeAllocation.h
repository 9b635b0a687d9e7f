#pragma once
// Whole-picture planes are touched page by page right after they are allocated; asking for
// huge pages first saves most of those page faults (a 24-megapixel plane is 96 MB).

struct FloatPlane;

// FloatPlane::Allocate with the huge-page hint: for planes that are filled right away.
void AllocateLargePlane(FloatPlane& plane, int width, int height);
