#pragma once
// Faults a fresh buffer's pages in before it is filled: the kernel does it in one pass, which
// costs less than meeting each page's first write, above all where several threads fill one
// buffer at once.

#include <cstddef>

// Faults in, for writing, the whole pages inside [data, data + bytes). Only advice: where the
// system cannot (a kernel before 5.14), the pages fault in as they are written.
void PopulateWholePages(void* data, std::size_t bytes);
