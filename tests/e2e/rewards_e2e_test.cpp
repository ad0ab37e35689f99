#include "e2e/e2e_support.hpp"

namespace lumi::e2e {
namespace {

class Rewards : public E2eTest {};

// Lives kept in the save come back with the wall clock the runner moves, never from a clock
// moved back, and never past the maximum; a second launch finds them where the first left.
TEST_F(Rewards, LivesFollowTheShiftedClockAcrossLaunches) {
    auto r = runScript("spend.txt", R"(expect-lives 5
set-pref int livesCount 0
expect-lives 0
clock-shift 599
expect-lives 0
clock-shift 1
expect-lives 1
clock-shift -86400
expect-lives 1
clock-shift 86400
expect-lives 1
clock-shift 600
expect-lives 2
)");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = runScript("later.txt", R"(expect-lives 2
clock-shift 100000
expect-lives 5
)");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = runScript("wrong.txt", "expect-lives 4\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("expected 4 lives, actual 5"), std::string::npos) << r.output;
    for (const char* line : {"expect-lives -1", "expect-lives 100", "clock-shift soon"}) {
        r = runScript("malformed.txt", std::string(line) + "\n");
        EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.output;
    }
}

}  // namespace
}  // namespace lumi::e2e
