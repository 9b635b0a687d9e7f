// read IN TIMES [here]: loads IN TIMES times in one process, as the program opens pictures one
// after another (a reader kept started ahead, a pause between them, not timed, as a user's), and
// prints the median load time. With "here" the picture is decoded in this process instead: the
// cost without the reader.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"
#include "image/ReaderDoor.h"
#include "platform/base/ReaderProcess.h"

namespace {

int RunRead(const BenchArgs& args)
{
    int times = 0;
    if (args.size() < 2 || args.size() > 3 || !BenchParseInt(args[1], times) || times < 1 ||
        (args.size() == 3 && args[2] != "here"))
        return BenchFail("read", "expected IN TIMES [here]");
    const bool here = args.size() == 3;
    std::optional<CDecodeHereScope> decodeHere;
    if (here)
        decodeHere.emplace();
    else
        CReaderProcess::KeepOneAhead();
    std::vector<double> ms;
    int width = 0, height = 0;
    for (int i = 0; i < times; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CBitmapImage picture;
        const BenchTimer timer;
        if (const int error = picture.Load(args[0], IMAGE_AUTO))
            return BenchFail(args[0], "cannot load the picture: " + BenchKitReason(error));
        ms.push_back(timer.Milliseconds());
        width = picture.GetWidth(), height = picture.GetHeight();
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("read %dx%d %s: median %.2f ms, first %.2f ms, %d times\n", width, height, here ? "here" : "reader",
                ms[ms.size() / 2], first, times);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(read, "IN TIMES [here]", "load a picture TIMES times in one process (here: without the reader)", RunRead);
