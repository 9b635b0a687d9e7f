#pragma once
// GraphicsMagick's work counted on the read's own work meter (WorkMeter.h). The library reports
// progress many times while it decodes or draws, about once for every row it works through;
// while a KitMagickMeter is alive each report for its read charges the meter one unit a pixel of
// such a row, and once the meter stops (over its budget, or cancelled) the report fails, which
// stops the library's work in hand.
//
// Reports also come from the library's own worker threads, and the monitor is one for the whole
// program, so a report finds its read by the picture's name, which the library puts in the text
// of every report about the picture; a report that names no picture (the metafile parser's)
// comes from the reading thread and goes to that thread's read. Reads on several threads so
// never wait on each other.

#include <atomic>
#include <cstdint>
#include <string>

class CWorkMeter;

class KitMagickMeter {
public:
    explicit KitMagickMeter(CWorkMeter& meter);
    ~KitMagickMeter();
    KitMagickMeter(const KitMagickMeter&) = delete;
    KitMagickMeter& operator=(const KitMagickMeter&) = delete;

    // The name the read must give its picture (the image info's file name, without the coder's
    // prefix) for reports about it to reach this meter.
    const std::string& PictureName() const { return m_name; }
    // rowPixels: the width of the picture being read, charged for every progress report (one
    // until the size is known).
    void ChargeRowsOf(std::uint64_t rowPixels);

    // Puts the progress monitor in place; once, before the library's first use.
    static void InstallMonitor();
    // Charges one report of the given text to the read it belongs to; false once that read must
    // stop. A report of no read in progress passes.
    static bool ChargeReport(const char* text);

private:

    CWorkMeter& m_meter;
    std::atomic<std::uint64_t> m_unitsPerReport{1};
    std::uint64_t m_id;
    std::string m_name;
    KitMagickMeter* m_outerOnThread;
};
