#pragma once
// Reads the byte layout of the archive streams of the original program (".krs" settings,
// snapshots, batch items): little-endian integers, IEEE floats and doubles, and strings with
// the archive's length prefix. Bounded by the bytes it was given; the first failure sticks, so
// a caller may read a whole group and test Failed() once. Nothing throws.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Longest string any stream of the program holds (a file path).
inline constexpr std::size_t kMaxArchiveString = 4096;

class CArchiveReader {
public:
    explicit CArchiveReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // Each returns false (and leaves value alone) once the stream failed or ends too early.
    bool ReadByte(std::uint8_t& value);
    bool ReadInt32(std::int32_t& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);
    // count bytes as they stand, into out.
    bool ReadBytes(std::uint8_t* out, std::size_t count);
    // The archive's string form; a length above maxLength or beyond the bytes left fails
    // before anything is allocated.
    bool ReadString(std::string& value, std::size_t maxLength = kMaxArchiveString);
    bool Skip(std::size_t count);
    // Marks the stream failed with a reason of the caller's (validation).
    void Fail(const char* reason);

    bool Failed() const { return m_error != nullptr; }
    // Why the stream failed; "" while it has not.
    const char* Error() const { return m_error ? m_error : ""; }
    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_bytes.size() - m_position; }

private:
    // The next count bytes, or null (and the stream failed) when fewer remain.
    const std::uint8_t* Take(std::size_t count);

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
    const char* m_error = nullptr;
};
