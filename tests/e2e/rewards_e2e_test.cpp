#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>

#include "e2e/e2e_support.hpp"

namespace lumi::e2e {
namespace {

using nlohmann::json;

class Rewards : public E2eTest {
protected:
    RunResult inMenu(const std::string& name, const std::string& script) {
        const auto path = writeScript(name, script);
        return runGame("--headless --quiet --scene MainMenu " + dataArgs() + " --script '" +
                       path.string() + "'");
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    json dump(const std::string& name) const {
        std::ifstream in(dir_ / name);
        return json::parse(in, nullptr, false);
    }
    // The text at `path` in a dump-scene file; empty when there is none.
    static std::string textAt(const json& node, const std::string& path) {
        if (node.value("path", "") == path) return node.value("text", "");
        for (const char* key : {"objects", "children"})
            if (node.contains(key))
                for (const auto& c : node[key])
                    if (auto t = textAt(c, path); !t.empty()) return t;
        return {};
    }
};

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

// Two spins from the wheel's own control: each costs a spin and pays, into the wallet, the
// amount the wheel shows it won.
TEST_F(Rewards, AWheelSpinPaysTheSectorShown) {
    const auto r =
        inMenu("wheel.txt",
               "wait-frames 2\n"
               "click Dialogs/Privacy/Box/Accept\n"
               "click Canvas/Home/LuckyWheel\n"
               "wait-frames 2\n"
               "expect-shown WheelHud true\n"
               "expect-text Canvas/Home/LuckyWheel/Badge/Count 5\n"
               "click WheelHud/Side/Spin\n"
               "wait-seconds 6\n"
               "expect-lives 4\n"
               "expect-text WheelHud/Side/Spin/Badge/Count 4\n"
               "dump-prefs " +
                   file("prefs1.json") + "\n" + "dump-scene " + file("scene1.json") + "\n" +
                   "click WheelHud/Side/Spin\n"
                   "wait-seconds 6\n"
                   "expect-lives 3\n"
                   "dump-prefs " +
                   file("prefs2.json") + "\n" + "dump-scene " + file("scene2.json") + "\n" +
                   "click WheelHud/Close\n"
                   "wait-frames 2\n"
                   "expect-text Canvas/Home/LuckyWheel/Badge/Count 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const int first = dump("prefs1.json").value("totalCash", -1);
    const int second = dump("prefs2.json").value("totalCash", -1);
    EXPECT_GT(first, 0);
    EXPECT_EQ(std::to_string(first), textAt(dump("scene1.json"), "WheelHud/Side/Won/Amount"));
    EXPECT_EQ(std::to_string(second - first),
              textAt(dump("scene2.json"), "WheelHud/Side/Won/Amount"));
}

// One claim a calendar day: a second tap the same day, a clock set back, or a second launch
// that day pays nothing; the next day pays the next day's reward.
TEST_F(Rewards, ADailyClaimOncePerDay) {
    // Both launches set their clock to noon of the day the test began, so local midnight never
    // falls between them however long the first one takes.
    const std::time_t began = std::time(nullptr);
    std::tm day{};
    localtime_r(&began, &day);
    day.tm_hour = 12;
    day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    const std::time_t noon = std::mktime(&day);
    const auto atNoon = [noon] {
        return "clock-shift " + std::to_string(noon - std::time(nullptr)) + "\n";
    };
    auto r = inMenu("daily.txt", atNoon() + R"(wait-frames 2
click Dialogs/Privacy/Box/Accept
click Canvas/Home/Daily
wait-frames 2
expect-text Dialogs/Daily/Panel/Box/Status "DAY 1 IS READY"
click Dialogs/Daily/Panel/Box/Claim
wait-frames 2
expect-pref totalCash 250
expect-text Dialogs/Daily/Claimed/Box/Message "You got 250 Cash!"
click Dialogs/Daily/Claimed/Box/Ok
call DailyRewards claim
expect-pref totalCash 250
clock-shift -172800
call DailyRewards claim
expect-pref totalCash 250
)");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = inMenu("again.txt", atNoon() + R"(wait-frames 2
call DailyRewards claim
expect-pref totalCash 250
call DailyRewards open
wait-frames 2
expect-shown Dialogs/Daily/Panel/Box/Day1/Claimed true
expect-shown Dialogs/Daily/Panel/Box/Day2/Claimed false
clock-shift 86400
wait-frames 2
expect-text Dialogs/Daily/Panel/Box/Status "DAY 2 IS READY"
click Dialogs/Daily/Panel/Box/Claim
expect-pref totalCash 750
)");
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// The cash panel's offer through a real advert (a run that starts in the menu has only the
// secondary network, which loads again when asked): watched to the end it pays 5000 once and marks
// the reward paid; skipped it pays nothing.
TEST_F(Rewards, FreeCashFromTheCashPanelPaysOnceWatched) {
    const auto r = inMenu("freecash.txt", R"(wait-seconds 1.5
set-pref int totalCash 0
click Dialogs/Privacy/Box/Accept
click Canvas/TopBar/Wallet/Add
wait-frames 2
expect-shown Dialogs/Cash true
click Dialogs/Cash/Box/Watch
wait-frames 2
expect-ad rewarded secondary
ads-finish skip
expect-ad NONE
expect-pref totalCash 0
call AdsManager LoadRewardedAd
wait-seconds 1.5
click Dialogs/Cash/Box/Watch
wait-frames 2
expect-ad rewarded secondary
ads-finish complete
expect-ad NONE
expect-pref totalCash 5000
expect-pref freecash 20
ads-fill primary off
ads-fill secondary off
click Dialogs/Cash/Box/Watch
wait-seconds 1
expect-ad NONE
expect-pref totalCash 5000
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Out of spins the wheel offers one for a video: watched, it gives a life back and the spin
// button returns in the offer's place.
TEST_F(Rewards, OutOfSpinsTheOfferBuysALifeWithARewardedAdvert) {
    const auto r = inMenu("spinoffer.txt", R"(wait-seconds 1.5
set-pref int livesCount 0
click Dialogs/Privacy/Box/Accept
click Canvas/Home/LuckyWheel
wait-frames 2
expect-lives 0
expect-shown WheelHud/Side/SpinOffer true
click WheelHud/Side/SpinOffer
wait-frames 2
expect-ad rewarded secondary
ads-finish complete
wait-frames 2
expect-lives 1
expect-pref fortunwheeelcoins 20
expect-shown WheelHud/Side/SpinOffer false
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
}  // namespace lumi::e2e
