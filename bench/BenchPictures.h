#pragma once
// Reading and writing the pictures the kernel benchmarks work on, and a wall-clock timer.

#include <chrono>
#include <string>

class CHdrImage;
class CBitmapImage;

// Reads .hdr, .hdri or .krv; on failure returns false with the reason.
bool BenchReadHdr(const std::string& path, CHdrImage& image, std::string& why);
// Writes by the extension (.hdr, .hdri or .krv).
bool BenchWriteHdr(const std::string& path, const CHdrImage& image, std::string& why);
// Reads any picture the raster image reads, as 24-bit RGB.
bool BenchReadRgb24(const std::string& path, CBitmapImage& picture, std::string& why);
bool BenchIsHdrPath(const std::string& path);

class BenchTimer {
public:
    BenchTimer() : m_start(std::chrono::steady_clock::now()) {}
    double Milliseconds() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
