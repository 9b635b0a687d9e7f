#pragma once
// Frees big buffers without holding up the window. Handing hundreds of megabytes back to the
// system takes a while (every page is unmapped), so where a window waits on the thread the pages
// go back in bands by time with a pulse between; the emptied buffer then frees at once.
// Elsewhere the buffer is simply freed.

#include <cstddef>
#include <vector>

// Returns the whole pages inside [data, data + bytes) to the system in pulse bands; their
// contents read as zero afterwards. Does nothing where no bands are wanted or the block is small.
void ReturnPagesInBands(void* data, std::size_t bytes);

// Empties the vector and frees its storage, its pages first returned in bands.
template <class T>
void ReleaseInBands(std::vector<T>& buffer)
{
    ReturnPagesInBands(buffer.data(), buffer.capacity() * sizeof(T));
    std::vector<T>().swap(buffer);
}
