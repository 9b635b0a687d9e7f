#pragma once
// Puts a fuzz input behind a file path, in memory, so readers that take paths can be fuzzed.

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInputFile {
public:
    FuzzInputFile(const std::uint8_t* data, std::size_t size);
    ~FuzzInputFile();
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// Silences the message boxes the readers show on bad input.
void SilenceMessageBoxes();
