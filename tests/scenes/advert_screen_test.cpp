/*
 * Checks that a banner already in its corner gives way within one frame when a button's place or
 * visibility changes. Each case builds a fresh engine with the house ads, the advert screen and a
 * canvas, lets the banner settle, applies its change and compares screen rectangles.
 */
#include "scenes/advert_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/engine.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/ads/house_primary_ads.hpp"
#include "scenes/ui_kit.hpp"

namespace lumi {
namespace {

constexpr float kDt = 1.f / 60.f;

// Allows 1 unit of slack, so rectangles that merely touch do not count: a right edge at 100
// against a left edge at 99.5 is no overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.min.x + 1.f < b.max.x && b.min.x + 1.f < a.max.x && a.min.y + 1.f < b.max.y &&
           b.min.y + 1.f < a.max.y;
}

// A banner placed clear of the controls keeps clear of one that comes into its corner after
// the banner found its place: moved there, or shown there, it is seen the next frame.
TEST(AdvertScreen, ABannerMakesRoomForAControlMovedOrShownUnderIt) {
    struct Case {
        const char* what;
        bool hiddenAtFirst;
        std::function<void(Object& button)> change;
    };
    const auto toCorner = [](Object& b) {
        UiRect& r = *b.get<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = Vec2(0.f);
        r.position = Vec2(0.f);
    };
    // The last row moves only the parent, so the button's own UiRect stays unchanged while its
    // place on screen shifts.
    const Case cases[] = {
        {"moved into the corner", false, toCorner},
        {"shown in the corner", true, [](Object& b) { b.setShown(true); }},
        {"its parent moved it there", false,
         [](Object& b) { b.parent()->get<UiRect>()->position = Vec2(-760.f, -470.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        log.setQuiet(true);
        Engine engine(log, nullptr);
        AdRules rules;
        // Well under the 0.5 s run below, so the banner has loaded by the first check.
        rules.primary.latencySeconds = 0.1f;
        HouseAds& house = engine.addService(std::make_unique<HouseAds>(engine, rules));
        auto& ads = engine.addService(std::make_unique<HousePrimaryAds>(house, log));
        addAdvertScreen(engine);
        Object& canvas = ui::canvas(engine.persistentScene(), "Canvas");
        Object& group = ui::group(canvas, "Group", ui::at(Vec2(0.5f), Vec2(0.f), Vec2(600.f)));
        Object& button =
            ui::button(group, "Button", ui::at(Vec2(0.5f), Vec2(0.f), Vec2(300.f, 120.f)), "GO")
                .object;
        if (c.hiddenAtFirst) {  // waiting in the corner
            toCorner(button);
            button.setShown(false);
        }
        ads.load(ads.createBanner("unit", BannerSize::Standard, BannerPosition::TopLeft));
        engine.runSeconds(0.5, kDt);
        Object& banner = *engine.find("Adverts/Banners/TopLeft");
        const Vec2 screen = engine.screenSize();
        ASSERT_TRUE(banner.shown());
        EXPECT_EQ(UiLayout::screenRect(banner, screen).min, Vec2(0.f));  // in its corner

        c.change(button);
        engine.frame(kDt);
        // Must be asserted, as a banner that simply hid itself would also pass the overlap check.
        ASSERT_TRUE(banner.shown());  // there is room beside the button
        EXPECT_FALSE(
            overlaps(UiLayout::screenRect(banner, screen), UiLayout::screenRect(button, screen)));
    }
}

}  // namespace
}  // namespace lumi
