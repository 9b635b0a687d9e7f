#pragma once
// Advice to the kernel on a large buffer's pages. Only the whole pages inside the buffer are
// named: whatever shares a page with the bytes around it is left alone.

#include <cstddef>

// Gives memory back to the system while its buffer stays allocated: for bytes that were handed
// on and will not be read again. The released bytes read as zero afterwards.
void ReleaseWholePages(void* data, std::size_t bytes);

// Faults a fresh buffer's pages in, for writing, before it is filled: the kernel does it in one
// pass, which costs less than meeting each page's first write, above all where several threads
// fill one buffer at once. Only advice: where the system cannot (a kernel before 5.14), the pages
// fault in as they are written.
void PopulateWholePages(void* data, std::size_t bytes);
