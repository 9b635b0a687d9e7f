/*
 * Finds the exposure bias in a RAW file by walking its metadata through a FileReader that bounds
 * every read by the file's size. ReadRawExposureBias first tries the file as a CIFF heap and, when
 * that header does not match, as a TIFF at offset 0. Parser holds the byte order, the bias found
 * so far, and the count and set of directories visited, all shared by every recursive step. Caps
 * on depth, directory count and entries per directory make looping or huge offset chains end early
 * with whatever was found.
 */
#include "image/RawExposureBias.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>

namespace {

// Nesting depth, total directories (TIFF and CIFF share one counter) and entries per directory
// that the parser follows; past any of them it stops quietly.
constexpr int kMaxDepth = 4;
constexpr int kMaxDirectories = 64;
constexpr unsigned kMaxEntries = 1024;

class FileReader {
public:
    // The size comes from seeking to the end; if that fails or the file is empty it stays 0, and
    // every later Read then fails.
    explicit FileReader(std::FILE* file) : m_file(file)
    {
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            m_size = end > 0 ? std::uint64_t(end) : 0;
        }
    }
    std::uint64_t Size() const { return m_size; }
    // A range past the end is refused before seeking; comparing length with size - offset keeps
    // offset + length from overflowing.
    bool Read(std::uint64_t offset, void* buffer, std::size_t length) const
    {
        return offset <= m_size && length <= m_size - offset && std::fseek(m_file, long(offset), SEEK_SET) == 0 &&
               std::fread(buffer, 1, length, m_file) == length;
    }

private:
    std::FILE* m_file;
    std::uint64_t m_size = 0;
};

struct Parser {
    Parser(const FileReader& fileReader, bool isCanon) : reader(fileReader), canon(isCanon) {}

    const FileReader& reader;
    bool canon;
    bool bigEndian = false;
    float bias = 0.0f;
    bool found = false;  // a recorded 0 is a real bias
    int directories = 0;
    std::set<std::uint64_t> visited;

    // Builds a 1..4 byte value in the file's byte order: big-endian takes the bytes reversed, so
    // 01 02 read big-endian gives 0x0102, little-endian 0x0201.
    std::uint32_t Value(const std::uint8_t* p, int bytes) const
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint32_t(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
        return v;
    }
    bool ReadValue(std::uint64_t offset, int bytes, std::uint32_t& value) const
    {
        std::uint8_t b[4];
        if (!reader.Read(offset, b, std::size_t(bytes)))
            return false;
        value = Value(b, bytes);
        return true;
    }

    // The entry's value field is an offset from base to two 32-bit words, read as signed numerator
    // and denominator: -2/3 gives about -0.67 EV. It replaces any earlier bias; a zero denominator
    // leaves the bias as it was.
    void ExposureTag(std::uint64_t base, const std::uint8_t* entry)
    {
        std::uint32_t numerator = 0, denominator = 0;
        const std::uint64_t at = base + Value(entry + 8, 4);
        if (ReadValue(at, 4, numerator) && ReadValue(at + 4, 4, denominator) && std::int32_t(denominator) != 0)
            bias = float(double(std::int32_t(numerator)) / double(std::int32_t(denominator))), found = true;
    }

    // Canon maker note: an IFD whose offsets count from the TIFF base.
    void CanonMakerNote(std::uint64_t base, std::uint64_t offset)
    {
        std::uint32_t count = 0;
        if (!ReadValue(offset, 2, count) || count > kMaxEntries)
            return;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t entry[12];
            if (!reader.Read(offset + 2 + 12 * std::uint64_t(i), entry, 12))
                return;
            const std::uint32_t tag = Value(entry, 2), length = Value(entry + 4, 4);
            // Only tag 4 with a length from 27 to 34 is the shot record used here.
            if (tag != 4 || length <= 26 || length >= 35)
                continue;
            std::uint32_t word = 0;
            const std::uint64_t record = base + Value(entry + 8, 4);
            // Word 17 of the record, read as a signed 16-bit value, counts thirty-seconds of an EV
            // (-64 gives -2). It is used only while no bias has been set and only when nonzero.
            if (ReadValue(record + 17 * 2, 2, word) && bias == 0.0f && word != 0)
                bias = float(std::int16_t(std::uint16_t(word))) / 32.0f, found = true;
        }
    }

    void Directory(std::uint64_t base, std::uint64_t offset, int depth)
    {
        // Follows the chain of next-directory offsets; the visited set stops a chain that loops
        // back, and every directory, nested ones too, counts against kMaxDirectories.
        while (offset && depth <= kMaxDepth && ++directories <= kMaxDirectories && visited.insert(offset).second) {
            std::uint32_t count = 0;
            if (!ReadValue(offset, 2, count) || count > kMaxEntries)
                return;
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint8_t entry[12];
                if (!reader.Read(offset + 2 + 12 * std::uint64_t(i), entry, 12))
                    return;
                Entry(base, entry, depth);
            }
            std::uint32_t next = 0;
            // The next-directory offset sits right after the count 12-byte entries and, like every
            // offset here, counts from base; 0 ends the chain.
            if (!ReadValue(offset + 2 + 12 * std::uint64_t(count), 4, next))
                return;
            offset = next ? base + next : 0;
        }
    }

    void Entry(std::uint64_t base, const std::uint8_t* entry, int depth)
    {
        const std::uint32_t tag = Value(entry, 2), type = Value(entry + 2, 2), count = Value(entry + 4, 4);
        const std::uint32_t value = Value(entry + 8, 4);
        switch (tag) {
        case 37380:  // ExposureBiasValue, read as a signed rational whatever its declared type
            ExposureTag(base, entry);
            break;
        case 0x8769:  // EXIF directory
            Directory(base, base + value, depth + 1);
            break;
        case 0x014A:  // SubIFDs
            if (count == 1) {
                Directory(base, base + value, depth + 1);
            } else {
                // Several SubIFD offsets are stored at value and are read only when typed LONG
                // (4), at most 16 of them; a single one sits in the value field itself.
                for (std::uint32_t i = 0; i < count && i < 16 && type == 4; ++i) {
                    std::uint32_t sub = 0;
                    if (ReadValue(base + value + 4 * std::uint64_t(i), 4, sub))
                        Directory(base, base + sub, depth + 1);
                }
            }
            break;
        case 0x927C:  // MakerNote
            if (canon)
                CanonMakerNote(base, base + value);
            break;
        default:
            break;
        }
    }

    bool Tiff(std::uint64_t base)
    {
        std::uint8_t header[8];
        // A TIFF header starts II or MM; bytes 4..7 give the first directory's offset from base.
        // The byte order must be set before that offset is decoded.
        if (!reader.Read(base, header, 8) || header[0] != header[1] || (header[0] != 'I' && header[0] != 'M'))
            return false;
        bigEndian = header[0] == 'M';
        Directory(base, base + Value(header + 4, 4), 0);
        return true;
    }

    // CIFF heap: the last four bytes of a block locate its table of 10-byte records.
    void CiffHeap(std::uint64_t offset, std::uint64_t length, int depth)
    {
        // The block's last four bytes give the table's offset within the block, and the table
        // starts with a 2-byte record count.
        if (depth > kMaxDepth || length < 6 || ++directories > kMaxDirectories)
            return;
        std::uint32_t table = 0, count = 0;
        if (!ReadValue(offset + length - 4, 4, table) || table > length - 2 || !ReadValue(offset + table, 2, count) ||
            count > kMaxEntries)
            return;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t record[10];
            if (!reader.Read(offset + table + 2 + 10 * std::uint64_t(i), record, 10))
                return;
            const std::uint32_t type = Value(record, 2), size = Value(record + 2, 4), at = Value(record + 6, 4);
            // Type 0x5814 keeps its float in the record's size field and replaces any earlier
            // bias; types 0x28xx and 0x30xx are nested heaps.
            if (type == 0x5814) {
                float value = 0;
                std::memcpy(&value, &size, 4);  // the value sits in the record itself
                bias = value;
                found = true;
            } else if ((type >> 8) == 0x28 || (type >> 8) == 0x30) {
                // at and size count from this block; summed in 64 bits, so a nested heap is
                // followed only when it lies wholly inside.
                if (std::uint64_t(at) + size <= length)
                    CiffHeap(offset + at, size, depth + 1);
            }
        }
    }

    bool Ciff()
    {
        std::uint8_t header[14];
        // A CIFF file starts II, a 4-byte heap start, then HEAPCCDR at byte 6; it is always
        // little-endian, and the heap runs to the end of the file.
        if (!reader.Read(0, header, 14) || header[0] != 'I' || header[1] != 'I' || std::memcmp(header + 6, "HEAPCCDR", 8) != 0)
            return false;
        bigEndian = false;
        const std::uint32_t start = Value(header + 2, 4);
        if (start < reader.Size())
            CiffHeap(start, reader.Size() - start, 0);
        return true;
    }
};

// True for exactly the five letters of "Canon" in any case.
bool IsCanon(const std::string& make)
{
    if (make.size() != 5)
        return false;
    for (std::size_t i = 0; i < 5; ++i)
        if (std::toupper(static_cast<unsigned char>(make[i])) != "CANON"[i])
            return false;
    return true;
}

}  // namespace

// The file position is left wherever the last read put it; 0 is returned when no bias was found.
float ReadRawExposureBias(std::FILE* file, const std::string& make, bool* found)
{
    const FileReader reader(file);
    Parser parser(reader, IsCanon(make));
    if (!parser.Ciff())
        parser.Tiff(0);
    if (found)
        *found = parser.found;
    return parser.bias;
}
