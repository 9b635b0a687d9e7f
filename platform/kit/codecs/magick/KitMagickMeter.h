#pragma once
// GraphicsMagick's work counted on the read's work meter (WorkMeter.h). The library reports
// progress many times while it decodes or draws, about once for every row it works through;
// while a KitMagickMeter is alive each report charges the meter one unit a pixel of such a row,
// and once the meter stops (over its budget, or cancelled) the report fails, which stops the
// library's work in hand. Reports may come from the library's own threads, so the meter is
// reached through one slot for the whole program: meters are taken one at a time.

#include <cstdint>
#include <mutex>

class CWorkMeter;

class KitMagickMeter {
public:
    // rowPixels: the width of the picture being read, charged for every progress report.
    KitMagickMeter(CWorkMeter& meter, std::uint64_t rowPixels);
    ~KitMagickMeter();
    KitMagickMeter(const KitMagickMeter&) = delete;
    KitMagickMeter& operator=(const KitMagickMeter&) = delete;

    // Puts the progress monitor in place; once, before the library's first use.
    static void InstallMonitor();

private:
    std::unique_lock<std::mutex> m_lock;
};
