#pragma once
// Copies bytes out of a child process's memory into this one's, by the kernel, in one pass. A
// reader process's picture lies in its own huge pages; copying it straight into the program's own
// costs less than sharing pages, which the kernel backs page by page.

#include <cstddef>
#include <cstdint>

// Copies `bytes` bytes at `address` in the child `pid` (not yet reaped, so the id is still that
// child's) into `into`. 0, or the errno: EPERM, EACCES or ENOSYS when this system refuses such
// copies; EFAULT when the child has no such bytes; ESRCH when it is gone.
int CopyChildMemory(int pid, std::uint64_t address, std::uint8_t* into, std::size_t bytes);

// True for an errno that says this system refuses copies from another process altogether.
bool ChildMemoryRefused(int error);
