#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // The software rasteriser draws on the calling thread: no worker threads are starting or
    // stopping when the leak checker stops the world at exit, which it cannot always survive.
    // The games the end-to-end tests start inherit it. An explicit setting is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
