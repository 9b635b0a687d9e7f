#pragma once
// GraphicsMagick's work counted on the read's own work meter (WorkMeter.h). The library reports
// progress a fixed number of times a pass (about a hundred, whatever the picture's height), each
// report giving how far the pass has come out of its whole span; while a KitMagickMeter is alive
// each report for its read charges the meter the share of the picture's pixels the pass covered
// since its previous report, so every pass costs the picture once, and once the meter stops
// (over its budget, or cancelled) the report fails, which stops the library's work in hand.
//
// Reports also come from the library's own worker threads, and the monitor is one for the whole
// program, so a report finds its read by the picture's name, which the library puts in the text
// of every report about the picture; a report that names no picture (the metafile parser's)
// comes from the reading thread and goes to that thread's read. Reads on several threads so
// never wait on each other.

#include <cstdint>
#include <mutex>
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
    // pixels: the picture being read, charged once for every pass the library reports (one
    // unit a pass until the size is known).
    void ChargePassesOf(std::uint64_t pixels);

    // Puts the progress monitor in place; once, before the library's first use.
    static void InstallMonitor();
    // Charges one report of the given text, `done` out of `span`, to the read it belongs to;
    // false once that read must stop. A report of no read in progress passes.
    static bool ChargeReport(const char* text, std::uint64_t done, std::uint64_t span);

private:
    bool Charge(const char* text, std::uint64_t done, std::uint64_t span);

    CWorkMeter& m_meter;
    std::uint64_t m_id;
    std::string m_name;
    KitMagickMeter* m_outerOnThread;
    // The pass being reported: its text and span, and how far it had come.
    std::mutex m_passMutex;
    std::uint64_t m_pixels = 1;
    std::string m_passText;
    std::uint64_t m_passSpan = 0;
    std::uint64_t m_passDone = 0;
};
