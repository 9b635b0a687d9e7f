#pragma once
// Bytes handed to another process in an anonymous memory file, for systems that refuse copies
// straight from another process's memory (ChildMemory.h). The writer seals the file against any
// change of size or content before it passes the descriptor on; the receiver checks the seals
// and the size, then copies the bytes into memory of its own.

#include <cstddef>
#include <cstdint>
#include <functional>

// A sealed memory file holding a copy of `bytes` bytes of source; the source's whole pages are
// given back to the system as they are copied, so the bytes are never held twice and the source
// must not be read afterwards. -1 when that fails.
int MoveIntoSealedMemoryFile(std::uint8_t* source, std::size_t bytes);

// Copies a sealed memory file of exactly `bytes` bytes into `into`; false, reading nothing,
// when the file is not sealed or its size differs. The copy goes in parts; when afterEachPart is
// given and returns false after a part, the copy stops there and gives false.
bool CopySealedMemoryFile(int fd, std::uint8_t* into, std::size_t bytes,
                          const std::function<bool()>& afterEachPart = {});
