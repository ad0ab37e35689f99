#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // No shader cache on disk: test processes running side by side write to the same cache,
    // and the leak checker at exit falls over now and then while they do (seen again and
    // again on a busy machine, never without the cache). The games the end-to-end tests start
    // inherit it. An explicit setting is kept.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
