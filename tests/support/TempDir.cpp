/*
 * Creates and removes a private folder for each test, and reads or writes whole files. The
 * constructor makes a uniquely named folder under the system temporary directory, and the
 * destructor deletes it along with everything in it.
 */
#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "halvora-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so afterwards pattern holds the name of the
    // folder it created.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal through ignored instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

int TempDir::EntryCount() const
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        (void)entry;
        ++count;
    }
    return count;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    // If the file is missing, the stream yields no characters and the result is an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}
