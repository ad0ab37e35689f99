/*
 * Checks what the log writes to disk: adjacent repeats folded into a count, and a size limit kept
 * by moving older lines into a second file. Each test points a quiet Log at a file in its own
 * directory, feeds it lines, then reads the files back line by line and compares them with what
 * was said.
 */
#include "engine/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumi {
namespace {

namespace fs = std::filesystem;

// The directory name holds the test name and process id, so tests running side by side do not
// share files. SetUp clears it first in case an earlier run left something there.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lumiroad-log-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::vector<std::string> lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    fs::path dir;
};

TEST_F(LogFile, ARepeatedLineIsWrittenOnceWithItsCount) {
    {
        Log log;
        log.setQuiet(true);
        log.openFile(dir / "lumiroad.log");
        // The first b is written and the next two are counted until c arrives. The later a is
        // written again, since only adjacent repeats are folded.
        for (const char* l : {"a", "b", "b", "b", "c", "c", "a", "d", "d"}) log.line(l);
        EXPECT_EQ(log.recent().size(), 9u);  // the lines kept for tests are all there
    }                                        // the last count is written when the log closes
    EXPECT_EQ(lines(dir / "lumiroad.log"),
              (std::vector<std::string>{"a", "b", "(the line above 2 more times)", "c",
                                        "(the line above 1 more time)", "a", "d",
                                        "(the line above 1 more time)"}));
}

TEST_F(LogFile, StaysWithinItsSizeKeepingOneOlderFile) {
    const fs::path file = dir / "lumiroad.log";
    std::ofstream(file) << "from an earlier run\n";
    // Lines from 10 on take 19 bytes with their newline, so five fit and the 40 lines force
    // several changes of file.
    constexpr std::uintmax_t kCap = 100;
    Log log;
    log.setQuiet(true);
    log.openFile(file, kCap);
    std::vector<std::string> said;
    for (int i = 0; i < 40; ++i) {
        said.push_back("line " + std::to_string(i) + " of the run");
        log.line(said.back());
        EXPECT_LE(fs::file_size(file), kCap) << i;
    }
    const fs::path older = dir / "lumiroad.log.1";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_LE(fs::file_size(older), kCap);
    // Exactly the current file and one older one; further files would break the limit on total
    // size.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    // The two files hold the newest lines, oldest first, with nothing lost between them.
    std::vector<std::string> kept = lines(older);
    EXPECT_GE(kept.size(), 3u);  // the older file is a full one, not a sliver
    for (const auto& l : lines(file)) kept.push_back(l);
    ASSERT_FALSE(kept.empty());
    // Keeps the subtraction below from reaching before the start of said.
    ASSERT_LE(kept.size(), said.size());
    EXPECT_EQ(kept,
              std::vector<std::string>(said.end() - static_cast<long>(kept.size()), said.end()));
}

}  // namespace
}  // namespace lumi
