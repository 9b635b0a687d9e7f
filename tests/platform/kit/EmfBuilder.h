/*
 * Assembles an enhanced metafile in memory: Add and Record each encode one record as little-endian
 * 32-bit words and keep it. Bytes may be called at any point and more than once. It writes the
 * 88-byte header, then the kept records, then a fixed closing record of 20 bytes, reading the size
 * and record count from the builder at that moment.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Builds enhanced metafiles record by record. The picture is sized by its device bounds
// (the frame is left empty), so one logical unit is one pixel in the default mapping.
class EmfBuilder {
public:
    EmfBuilder(int width, int height) : m_width(width), m_height(height) {}

    EmfBuilder& Add(std::uint32_t type, std::initializer_list<std::int32_t> fields)
    {
        Record(type, std::vector<std::int32_t>(fields));
        return *this;
    }
    EmfBuilder& Record(std::uint32_t type, const std::vector<std::int32_t>& fields,
                       const std::vector<std::uint8_t>& tail = {})
    {
        std::vector<std::uint8_t> record;
        Put(record, type);
        // The size counts the type and size words, the fields and the tail as given, with no
        // padding, so four fields and no tail make 24 bytes.
        Put(record, std::uint32_t(8 + 4 * fields.size() + tail.size()));
        for (std::int32_t v : fields)
            Put(record, std::uint32_t(v));
        record.insert(record.end(), tail.begin(), tail.end());
        m_records.push_back(record);
        return *this;
    }

    std::vector<std::uint8_t> Bytes(std::uint16_t handles = 8) const
    {
        std::vector<std::uint8_t> out;
        Put(out, 1u);
        Put(out, 88u);
        // Bounds are inclusive: a width of 1000 gives 0 to 999.
        for (std::int32_t v : {0, 0, m_width - 1, m_height - 1, 0, 0, -1, -1})  // bounds, empty frame
            Put(out, std::uint32_t(v));
        Put(out, 0x464D4520u);
        Put(out, 0x10000u);
        Put(out, 0u);  // bytes (unused)
        // The count includes the header and the closing record, so three added records give 5.
        Put(out, std::uint32_t(m_records.size() + 2));
        out.push_back(std::uint8_t(handles));
        out.push_back(std::uint8_t(handles >> 8));
        out.insert(out.end(), 2, 0);
        for (std::uint32_t v : {0u, 0u, 0u, 1920u, 1440u, 508u, 381u})
            Put(out, v);
        for (const auto& record : m_records)
            out.insert(out.end(), record.begin(), record.end());
        for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u})
            Put(out, v);
        return out;
    }

    // Least significant byte first: 88 becomes 58 00 00 00.
    static void Put(std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }

private:
    int m_width, m_height;
    std::vector<std::vector<std::uint8_t>> m_records;
};
