// Every test program starts as the program does: its worker threads wait the program's way, so
// the suite shows what users get, side by side on a busy machine.

#include <gtest/gtest.h>

#include "platform/base/WorkerWaiting.h"

int main(int argc, char** argv)
{
    EnsureOwnWorkerWaiting(argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
