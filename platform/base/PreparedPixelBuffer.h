#pragma once
// A picture's storage made ready while another process still decodes the picture: allocated at
// the size foreseen and its pages faulted in a step at a time, so that taking the pixels later
// is a plain copy. A fresh page costs more than the copy into it (it is cleared first, and on a
// virtual machine the host backs it then), and faulting pages in while the decode runs takes that
// cost off the wait. Only the first kMaxReady bytes are made ready: the rest of a very large
// picture is not held twice while it decodes.

#include <cstddef>

#include "platform/base/PixelBuffer.h"

class CPreparedPixelBuffer {
public:
    static constexpr std::size_t kMaxReady = std::size_t(128) << 20;

    // Room for `capacity` bytes, of which the first `ready` (at most kMaxReady) are to be made
    // ready. Once only: false when already begun or out of memory.
    bool Begin(std::size_t capacity, std::size_t ready);
    // Makes the next few megabytes ready; false once there is nothing left to do.
    bool PrepareSome();
    // The storage for a picture of `bytes` bytes, when it holds them without much to spare (null
    // otherwise, and the storage is given back); `readyBytes` receives how many of them are ready.
    PixelBuffer Claim(std::size_t bytes, std::size_t& readyBytes);

private:
    PixelBuffer m_buffer;
    std::size_t m_nCapacity = 0;
    std::size_t m_nReadyTarget = 0;
    std::size_t m_nReady = 0;
    bool m_bBegun = false;
};
