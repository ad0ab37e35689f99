// The house adverts through the real game binary: the runner's ad commands, and the adverts
// at the moments the game shows them.

#include "e2e/e2e_support.hpp"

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

}  // namespace
}  // namespace lumi::e2e
