// The test programs' main. Each test program is linked with the program's worker waiting
// (cmake/Halvora.cmake), so the suite shows what users get, side by side on a busy machine.

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
