#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <iterator>

namespace {

// Threads the GL driver let go of at teardown may still be on their way out when the process
// ends, and the leak checker, which stops every thread at exit, can fall over one that is half
// gone. Give them the moment they need: until only this thread is left, or a bounded while.
void letExitingThreadsFinish() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::error_code error;
        const std::filesystem::directory_iterator tasks("/proc/self/task", error);
        if (error || std::distance(tasks, std::filesystem::directory_iterator{}) <= 1) return;
        sched_yield();
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    letExitingThreadsFinish();
    return result;
}
