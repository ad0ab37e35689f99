// The house adverts through the real game binary: the runner's ad commands, and the adverts
// at the moments the game shows them.

#include <sys/inotify.h>

#include <string>

#include "e2e/e2e_support.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace lumi::e2e {
namespace {

using AdsE2e = E2eTest;

TEST_F(AdsE2e, RunnerFillsFinishesAndExpectsAdverts) {
    const auto r = runScript("ads.txt", R"(ads-fill secondary off
wait-seconds 1.5
expect-ad NONE
expect-ad banner top-left
# the primary serves an interstitial; the secondary, filling nothing, cannot stand in
call AdsManager ShowPrimarySecondary
expect-ad interstitial primary
ads-finish complete
expect-ad NONE
# back to the front within 2 s of it: nothing; more than 2 s later: an app-open advert
focus lost
focus gained
expect-ad NONE
wait-seconds 2.5
focus lost
focus gained
expect-ad app-open
ads-finish complete
ads-fill primary off
ads-fill secondary on
call AdsManager LoadInerstitialAd
wait-seconds 1
call AdsManager ShowPrimarySecondary
wait-frames 1
expect-ad interstitial secondary
ads-finish skip
# a pending reward, paid by a completed rewarded advert of the secondary
set-pref int freecash 10
call AdsManager LoadRewardedAd
wait-seconds 1
call AdsManager RewardedvideoAD
wait-frames 1
expect-ad rewarded secondary
ads-finish complete
expect-pref freecash 20
expect-pref totalCash 5000
expect-ad NONE
# the banner the primary withdrew comes back on its own once the fill does
expect-shown Adverts/Banners/TopLeft false
ads-fill primary on
wait-seconds 10
expect-ad banner top-left
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(AdsE2e, FinishingWithNoAdvertUpIsAnError) {
    const auto r = runScript("none.txt", "wait-frames 2\nads-finish complete\n");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("no advert is on screen"), std::string::npos) << r.output;
    const auto bad = runScript("bad.txt", "expect-ad banner middle\n");
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
}

// Banners and interstitials at the moments the game shows them, and never over a control.
TEST_F(AdsE2e, AdvertsComeAtTheirMomentsAndKeepOffTheControls) {
    const auto r = runScript("moments.txt", R"(wait-seconds 1
# the bootstrap leaves one banner, at the top left
expect-ad banner top-left
expect-shown Adverts/Banners/TopRight false
expect-shown Adverts/Banners/Medium false
load-scene MainMenu
wait-frames 3
click Dialogs/Privacy/Box/Accept
expect-ad banner top-left
check-layout
# the quit confirmation: an interstitial, then the medium banner; "no" hides it
click Canvas/Home/Buttons/Exit
expect-ad interstitial primary
ads-finish complete
expect-ad banner medium
check-layout
click Canvas/Exit/Dialog/Box/No
expect-shown Adverts/Banners/Medium false
# a level: no banner at the start, the top right one 4 s in
set-pref int modeselectionz 1
set-pref int carUnlocked_Permanent 0
play-level 1
wait-frames 2
expect-shown Adverts/Banners/TopLeft false
wait-seconds 4.1
expect-ad banner top-right
check-layout
# the pause: 21 frames on, an interstitial, then the top left and medium banners
click Canvas2/PauseButton
wait-frames 19
expect-ad NONE
wait-frames 2
expect-ad interstitial primary
ads-finish complete
expect-ad banner top-left
expect-ad banner medium
check-layout
click Panels/paused/Box/Card/Resume
expect-shown Adverts/Banners/TopLeft false
expect-shown Adverts/Banners/Medium false
# the result panel: the two banners 21 frames after it comes up
call GameManager levelcomplete
wait-frames 60
expect-ad banner top-left
expect-ad banner medium
check-layout
)");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The game killed at each frame around a grant, and at each write of the save while it
// commits: reopened, the cash and the life always agree with their flags.
TEST_F(AdsE2e, AGrantKilledAtAnyMomentPaysWholeOrNotAtAll) {
    constexpr int kMarks = 4;
    enum class Paid { No, Yes, Either };
    struct Kill {
        int mark;     // killed once this mark is said...
        int changes;  // ...and then this many writes to the save's files have begun
        Paid paid;
    };
    // A kill at a mark finds the game halted there, however slowly the kill comes; a kill at a
    // write lands wherever the game has got to by then.
    const std::vector<Kill> kills = {
        {-1, 0, Paid::No},  // frames before the advert ends
        {0, 0, Paid::No},   // just before it ends
        {1, 0, Paid::Yes},  // the frame that finished it paid and saved
        {2, 0, Paid::Yes},    {3, 0, Paid::Yes},    {4, 0, Paid::Yes},
        {0, 1, Paid::Either}, {0, 2, Paid::Either}, {0, 3, Paid::Either},
        {0, 4, Paid::Either}, {0, 5, Paid::Either}, {0, 6, Paid::Either},
    };
    int paid = 0, unpaid = 0;
    for (const Kill& k : kills) {
        SCOPED_TRACE("mark " + std::to_string(k.mark) + ", change " + std::to_string(k.changes));
        auto mark = [&](int n) {
            return "log mark " + std::to_string(n) + ";\n" +
                   (n == k.mark && k.changes == 0 ? "halt\n" : "");
        };
        std::string text = R"(set-pref int totalCash 1000
set-pref int freecash 10
set-pref int fortunwheeelcoins 10
set-pref int livesCount 2
wait-seconds 1.5
call AdsManager RewardedvideoAD
wait-frames 2
expect-ad rewarded primary
)";
        text += mark(-1) + "wait-frames 30\n" + mark(0) + "ads-finish complete\n";
        for (int n = 1; n <= kMarks; ++n) text += mark(n) + "wait-frames 1\n";
        const auto script = writeScript("grant.txt", text);

        const auto data = dir_ / "data";
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        FolderWatch watch(data, IN_CREATE | IN_MODIFY | IN_MOVED_TO);
        Game game(data, script);
        std::string said;
        const std::string markLine = "script: mark " + std::to_string(k.mark) + ";";
        // Writes count from the moment the mark is said.
        int atMark = -1;
        watch.follow(game, "prefs", said, [&](const std::string& s, int changes) {
            if (atMark < 0 && s.find(markLine) != std::string::npos) atMark = changes;
            return atMark >= 0 && changes - atMark >= k.changes;
        });
        ASSERT_GE(atMark, 0) << said;
        game.kill();

        Log log;
        log.setQuiet(true);
        auto prefs = Prefs::open(data / "prefs.sqlite3", log);
        const bool granted = prefs->getInt("freecash") == 20;
        EXPECT_EQ(prefs->getInt("totalCash"), granted ? 6000 : 1000);
        EXPECT_EQ(prefs->getInt("freecash"), granted ? 20 : 10);
        EXPECT_EQ(prefs->getInt("fortunwheeelcoins"), granted ? 20 : 10);
        EXPECT_EQ(prefs->getInt("livesCount"), granted ? 3 : 2);
        if (k.paid != Paid::Either) {
            EXPECT_EQ(granted, k.paid == Paid::Yes);
        }
        (granted ? paid : unpaid) += 1;
    }
    // The kills fell on both sides of the grant.
    EXPECT_GT(paid, 0);
    EXPECT_GT(unpaid, 0);
}

}  // namespace
}  // namespace lumi::e2e
