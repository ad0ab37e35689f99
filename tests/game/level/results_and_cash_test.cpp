/*
 * Drives the level's cash display and end-of-level rewards in one small scene built by hand. A
 * test files values in the preferences or raises a static flag, runs frames, then reads back
 * texts, visibility and the preferences. The fixture loads the scene before a test body runs, with
 * the completion panel, the bursts and the alert hidden, so a test chooses when they start. Its
 * helpers turn frames into lists of displayed numbers and counts of flying coins.
 */
#include <limits>
#include <string>
#include <vector>

#include "engine/copy_pool.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/Instatiatecash.hpp"
#include "game/level/Instatiatecashseatbelt.hpp"
#include "game/level/LIFEALERT.hpp"
#include "game/level/Star_Count.hpp"
#include "game/level/cashnew.hpp"
#include "game/level/currentcashgameplay.hpp"
#include "game/level/finaltotalcash.hpp"
#include "game/level/level_rig.hpp"
#include "game/level/movecash.hpp"
#include "game/state/saved.hpp"

namespace lumi {
namespace {

// A result screen: the level's cash counter, a completion panel with its total and star
// group, three coin bursts for stars and three for the seatbelt, and an alert image.
void buildResults(Scene& s) {
    buildSharedInstances(s);
    Object& canvas = s.create("Canvas");
    canvas.add<Canvas>();
    Object& cash = canvas.addChild("Cash");
    cash.add<UiRect>();
    cash.add<Text>();
    cash.add<currentcashgameplay>();

    Object& panel = canvas.addChild("Completed");
    panel.setShown(false);
    Object& total = panel.addChild("Total");
    total.add<UiRect>();
    total.add<Text>();
    total.add<finaltotalcash>();
    Object& stars = panel.addChild("Stars");
    stars.add<Star_Count>();
    for (const char* n : {"None", "One", "Two", "Three"}) stars.addChild(n);

    Object& templates = s.create("Templates");
    templates.setShown(false);
    Object& coin = templates.addChild("Coin");
    coin.add<UiRect>(Vec2(0.f, 1.f), Vec2(0.f), Vec2(40.f));
    coin.add<Image>();
    coin.add<movecash>();

    Object& layer = canvas.addChild("Coins");
    layer.add<UiRect>(UiRect::stretch());
    // Makes three hidden emitters side by side, at x 900, 940 and 980, sharing the one coin
    // template. The layer keeps them; the returned pointers only let the caller wire them up.
    auto bursts = [&](const char* name) {
        std::vector<Object*> out;
        for (int i = 0; i < 3; ++i) {
            Object& b = layer.addChild(std::string(name) + std::to_string(i));
            b.add<UiRect>(Vec2(0.f, 1.f), Vec2(900.f + 40.f * i, -500.f), Vec2(10.f));
            b.add<cashnew>().cashonn = &coin;
            b.setShown(false);
            out.push_back(&b);
        }
        return out;
    };
    auto star = bursts("StarBurst");
    auto& a = canvas.add<Instatiatecash>();
    a.cashbuh = star[0];
    a.cashbuh1 = star[1];
    a.cashbuh2 = star[2];
    auto belt = bursts("BeltBurst");
    // As in the level: the coins of three bursts, made ahead.
    auto& pool = layer.add<CopyPool>();
    // The original is named before fill, which makes copies of it. The pool holds three bursts'
    // worth although there are six bursts, since a test sets off the star set or the belt set, not
    // both.
    pool.original = &coin;
    pool.fill(3 * cashnew::kMostInFlight);
    auto& b = canvas.add<Instatiatecashseatbelt>();
    b.cashbuh = belt[0];
    b.cashbuh1 = belt[1];
    b.cashbuh2 = belt[2];

    Object& alert = canvas.addChild("Alert");
    alert.add<UiRect>();
    alert.add<Image>(Color(1.f, 0.f, 0.f, 1.f));
    // At speed 2 the alpha falls from 1 to 0 in half a second. The image starts red so that a test
    // can see it turn white.
    alert.add<LIFEALERT>().FadeOutSpeed = 2.f;
    alert.setShown(false);
}

class ResultsAndCash : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        prefs().setInt(keys::kModeSelection, 1);
        prefs().setInt(keys::kTimerCheck, 7);
        load("Results", buildResults);
        frames(1);
    }
    Object& at(const std::string& path) { return *engine->find("Canvas/" + path); }
    std::string text(const std::string& path) { return at(path).get<Text>()->text; }
    // The values a counter shows, frame by frame, until it has settled for two frames.
    std::vector<int> countUp(const std::string& path, int maxFrames = 200) {
        std::vector<int> seen;
        for (int i = 0; i < maxFrames; ++i) {
            frames(1);
            const int v = std::stoi(text(path));
            if (seen.size() >= 2 && seen.back() == v && seen[seen.size() - 2] == v) break;
            // A number held over several frames is stored once: 40, 80, 80, 120 gives {40, 80,
            // 120}.
            if (seen.empty() || seen.back() != v) seen.push_back(v);
        }
        return seen;
    }
    int coins() {
        int n = 0;
        // The layer also holds the burst objects, hence the name test; coins resting in the pool
        // are hidden, hence shown().
        for (const auto& o : at("Coins").children()) n += o->name == "Coin" && o->shown();
        return n;
    }
};

// Includes the end value when a step lands on it: steps(40, 600, 40) has 15 entries, the last
// being 600. The step must be positive, or the loop has no proper end.
std::vector<int> steps(int from, int to, int by) {
    std::vector<int> out;
    for (int v = from; v <= to; v += by) out.push_back(v);
    return out;
}

TEST_F(ResultsAndCash, LevelCounterCountsUpToTheLevelsCash) {
    struct Case {
        int cash;
        int step;
    };
    for (const Case c : {Case{600, 40}, Case{200, 20}, Case{120, 20}}) {
        load("Results", buildResults);
        prefs().setInt(keys::kCurrentCash, c.cash);
        frames(1);
        EXPECT_EQ(text("Cash"), std::to_string(c.step)) << c.cash;
        EXPECT_EQ(prefs().getString(keys::kCoinSound), "s_on");
        auto seen = countUp("Cash");
        // The frame before countUp has already shown the first step, so it is put back in front
        // before comparing.
        seen.insert(seen.begin(), c.step);
        EXPECT_EQ(seen, steps(c.step, c.cash, c.step)) << c.cash;
        EXPECT_EQ(prefs().getString(keys::kCoinSound), "s_off");
    }
}

TEST_F(ResultsAndCash, LevelCounterReReadsItsTargetAtMostOnceASecond) {
    prefs().setInt(keys::kCurrentCash, 200);
    frames(1);
    prefs().setInt(keys::kCurrentCash, 400);  // a star while it counts
    // Ten steps of 20 reach 200 well inside these frames, yet the text stays there because the new
    // 400 has not been read. The further second brings that read.
    frames(30);
    EXPECT_EQ(text("Cash"), "200");
    seconds(1.0);
    countUp("Cash");
    EXPECT_EQ(text("Cash"), "400");
}

TEST_F(ResultsAndCash, CompletionTotalCreditsOnceAfterItsWaitAndCountsTheWallet) {
    // The completion step's 500 is in the wallet already.
    prefs().setInt(keys::kTotalCash, 4700);
    prefs().setInt(keys::kCurrentCash, 400);
    at("Completed").setShown(true);
    seconds(1.45);
    EXPECT_EQ(prefs().getInt(keys::kTotalCash), 4700);
    std::vector<int> seen;
    for (int i = 0; i < 15; ++i) {
        frames(1);
        const std::string t = text("Completed/Total");
        if (t.empty()) continue;  // still waiting
        const int v = std::stoi(t);
        if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
    // The wallet goes from 4700 to 5600, and stepFor(5600) is 900. Six steps give 5400, still
    // short, so a seventh shows 6300 before the number is set to 5600.
    std::vector<int> want = steps(900, 6300, 900);  // passes the target for one frame
    want.push_back(5600);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(prefs().getInt(keys::kTotalCash), 5600);
    EXPECT_EQ(prefs().getString(keys::kCoinSound), "s_off");

    // Shown again, it credits nothing more.
    at("Completed").setShown(false);
    at("Completed").setShown(true);
    seconds(3.0);
    EXPECT_EQ(prefs().getInt(keys::kTotalCash), 5600);
}

// A wallet at the edge of an int (an edited save) fills up to the most cash; nothing wraps.
TEST_F(ResultsAndCash, CompletionTotalSaturatesAtTheMostCash) {
    prefs().setInt(keys::kTotalCash, std::numeric_limits<int>::max());
    prefs().setInt(keys::kCurrentCash, std::numeric_limits<int>::max());
    at("Completed").setShown(true);
    seconds(3.0);
    EXPECT_EQ(prefs().getInt(keys::kTotalCash), saved::kMaxCash);
    seconds(20.0);  // the counter steps a million a frame
    EXPECT_EQ(text("Completed/Total"), std::to_string(saved::kMaxCash));
}

// Needs no scene, as stepFor is static. The pairs 1,000 and 1,001, 5,000 and 5,001, 20,000 and
// 20,001 show that a band includes its upper end.
TEST(FinalTotalSteps, StepGrowsWithTheTarget) {
    struct Case {
        int target, step;
    };
    const Case cases[] = {
        {1, 80},
        {1'000, 80},
        {1'001, 500},
        {5'000, 500},
        {5'001, 900},
        {20'000, 900},
        {20'001, 2'000},
        {50'001, 5'000},
        {100'001, 10'000},
        {200'001, 40'000},
        {500'001, 50'000},
        {1'000'001, 100'000},
        {5'000'001, 500'000},
        {10'000'000, 500'000},
        {50'000'000, 1'000'000},  // past the table: still counts
    };
    for (const auto& c : cases) EXPECT_EQ(finaltotalcash::stepFor(c.target), c.step) << c.target;
}

TEST_F(ResultsAndCash, StarGroupShowsOnlyThePictureOfTheCount) {
    at("Completed").setShown(true);
    struct Case {
        int stars;  // -1: no key
        const char* picture;
    };
    const Case cases[] = {{-1, "None"}, {0, "None"},  {1, "One"},
                          {2, "Two"},   {3, "Three"}, {7, "None"}};
    // The case without a key has to come first: once a count is filed, the key stays for the rest
    // of the loop. A count of 7 shows the same picture as no stars.
    for (const auto& c : cases) {
        if (c.stars >= 0) prefs().setInt(keys::starCount(1, 7), c.stars);
        frames(1);
        for (const char* n : {"None", "One", "Two", "Three"})
            EXPECT_EQ(at(std::string("Completed/Stars/") + n).shown(), std::string(n) == c.picture)
                << c.stars;
    }
}

TEST_F(ResultsAndCash, CoinBurstsFlyCoinsForTwoSeconds) {
    Failecomplete_check::cashonkro = true;
    frames(1);
    EXPECT_FALSE(Failecomplete_check::cashonkro);  // consumed
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(at("Coins/StarBurst" + std::to_string(i)).shown());
    EXPECT_FALSE(at("Coins/BeltBurst0").shown());
    seconds(1.0);
    const int early = coins();
    // One second of the three beats makes about 17 to 19 coins a burst, and none has reached its
    // 1.5 s end, so 15 leaves room for frame timing.
    EXPECT_GT(early, 3 * 15);
    // Every coin drifts towards the left edge and upwards (the newest have not moved yet).
    int moved = 0;
    for (const auto& o : at("Coins").children()) {
        if (o->name != "Coin" || !o->shown()) continue;
        const Vec2 p = o->get<UiRect>()->position;
        // 980 is where the rightmost burst stands, 900 + 2 * 40. Smaller y is higher, so a coin
        // below -520 has risen more than 20 units.
        EXPECT_LE(p.x, 900.f + 80.f);
        EXPECT_LE(p.y, -500.f);
        moved += p.y < -520.f;
    }
    EXPECT_GT(moved, early / 2);
    // This makes 2.1 s, past the bursts' two seconds. A coin sent at the very end lives 1.5 s
    // more, so the later 1.6 s empties the layer.
    seconds(1.1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(at("Coins/StarBurst" + std::to_string(i)).shown());
    seconds(1.6);
    EXPECT_EQ(coins(), 0);  // each coin is gone 1.5 s after it came
}

TEST_F(ResultsAndCash, EachBurstSendsCoinsOnThreeBeats) {
    GameManager::cashonkro_seatbelt = true;
    frames(1);
    // 1.44 s falls between the beats at 1.4 and 1.5 s, and the tolerance of 3 allows one coin
    // either way for each burst.
    seconds(1.44);
    // Before the first coin goes: 0.1 s beats from 0.1 s (14), 0.2 s beats from 0.2 s (7)
    // and from 0.3 s (6), for each of the three bursts.
    EXPECT_NEAR(coins(), 3 * 27, 3);
}

TEST_F(ResultsAndCash, TwoStarsWithinASecondGiveTwoRoundsOfBursts) {
    Failecomplete_check::cashonkro = true;
    frames(1);
    // The second signal comes while the first round still runs and starts the two seconds again.
    // The bursts then last until about 2.9 s, so they are still shown at 2.4 s and hidden at 3.0
    // s.
    seconds(0.9);
    Failecomplete_check::cashonkro = true;
    frames(1);
    seconds(1.5);  // the first round alone would be over by now
    EXPECT_TRUE(at("Coins/StarBurst0").shown());
    seconds(0.6);
    EXPECT_FALSE(at("Coins/StarBurst0").shown());
    // Even the restarted beats never had more coins out than were made ahead.
    EXPECT_EQ(at("Coins").get<CopyPool>()->size(), 3 * cashnew::kMostInFlight);
}

TEST_F(ResultsAndCash, SeatbeltSignalShowsItsOwnBursts) {
    GameManager::cashonkro_seatbelt = true;
    frames(1);
    EXPECT_FALSE(GameManager::cashonkro_seatbelt);
    EXPECT_TRUE(at("Coins/BeltBurst2").shown());
    EXPECT_FALSE(at("Coins/StarBurst0").shown());
}

TEST_F(ResultsAndCash, AlertFadesOnceAndStaysSwitchedOff) {
    Object& alert = at("Alert");
    auto* img = alert.get<Image>();
    alert.setShown(true);
    frames(2);
    EXPECT_GT(img->color.a, 0.9f);
    EXPECT_EQ(img->color.r, 1.f);
    EXPECT_EQ(img->color.g, 1.f);  // white, fading
    seconds(0.25);
    EXPECT_NEAR(img->color.a, 0.5f, 0.05f);
    seconds(0.5);
    EXPECT_EQ(img->color.a, 0.f);
    EXPECT_TRUE(alert.get<LIFEALERT>()->imageSwitchedOff());
    alert.setShown(false);
    alert.setShown(true);
    // Looks at each frame, since a fade that started again would be bright at first and could be
    // over before a single later look.
    for (int i = 0; i < 20; ++i) {
        frames(1);
        EXPECT_EQ(img->color.a, 0.f);
    }
}

}  // namespace
}  // namespace lumi
