#pragma once
// The limits a reader process puts on itself before it decodes, sized from the header of the
// file: address space for the picture it will deliver (1.5 times the 24-bit picture), what the
// format's library needs for an ordinary file of that size and a fixed allowance; processor
// time a generous multiple of an ordinary read of that many pixels. The kernel keeps them: a
// file that asks for more than any ordinary file of its size is stopped wherever the work hides.

#include <cstdint>

struct ReadRequest;

struct ReaderLimits {
    std::uint32_t cpuSeconds = 0;  // the kernel's limit, in whole seconds
    std::uint64_t addressBytes = 0;  // 0: no limit (a sanitized build reserves its own space)
    // Finer than whole seconds, and so sooner: a timer on the process's processor clock stops
    // the reader here (0: at cpuSeconds).
    std::uint32_t cpuMilliseconds = 0;
};

// The limits for the request, reading no more than the file's header.
ReaderLimits SizeReaderLimits(const ReadRequest& request);
// Sets them on this process: soft and hard alike, so nothing it runs can raise them again. Over
// its processor time the reader ends by SIGXCPU whatever library runs, and leaves no core file.
void ApplyReaderLimits(const ReaderLimits& limits);
