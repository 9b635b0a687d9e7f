#pragma once
// Gives memory back to the system while its buffer stays allocated: for a large buffer whose
// bytes were handed on and will not be read again.

#include <cstddef>

// Releases the whole pages inside [data, data + bytes); whatever shares a page with them stays.
// The released bytes read as zero afterwards.
void ReleaseWholePages(void* data, std::size_t bytes);
