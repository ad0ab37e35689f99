#include "game/garage/changetexturecolor.hpp"
#include "game/garage/planeselection.hpp"
#include "game/menu/menu_fixture.hpp"
#include "scenes/cars.hpp"

namespace lumi {
namespace {

class GaragePage : public testing::MenuFixture {
protected:
    void openGarage() {
        gui().Guipanels[0]->setShown(false);
        gui().Guipanels[4]->setShown(true);
    }
    std::string carName() { return text("Canvas/Garage/CarSelect/CarCard/Name"); }
    std::array<float, 4> bars() {
        std::array<float, 4> v{};
        const char* names[] = {"COMFORT", "BRAKES", "ENGINE", "HANDLING"};
        for (std::size_t i = 0; i < 4; ++i)
            v[i] = at(fmt::format("Canvas/Garage/CarSelect/CarCard/{}", names[i]))
                       .get<Slider>()
                       ->value();
        return v;
    }
};

// The card comes in a moment after the garage opens, names the car on show and fills its
// bars; browsing renames it and fills the bars afresh towards the new car's values.
TEST_F(GaragePage, BrowsingRenamesTheCardAndRefillsItsBars) {
    enterMenu();
    openGarage();
    seconds(1.0);
    EXPECT_FALSE(shown("Canvas/Garage/CarSelect/CarCard"));
    seconds(7.0);  // the slowest bar grows at 0.2 a second
    ASSERT_TRUE(shown("Canvas/Garage/CarSelect/CarCard"));
    EXPECT_EQ(carName(), "HATCHBACK");
    struct Step {
        const char* button;
        int car;
        const char* name;
    };
    const Step steps[] = {{"nextbtn", 1, "SALOON"},
                          {"nextbtn", 2, "PICKUP"},
                          {"prevbtn", 1, "SALOON"},
                          {"prevbtn", 0, "HATCHBACK"},
                          {"prevbtn", 4, "SUV"}};  // wraps round
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        engine->findFirst<planeselection>()->invoke(s.button);
        frames(2);  // the request is read on the next frame
        EXPECT_EQ(carName(), s.name);
        for (float v : bars()) EXPECT_LT(v, 0.1f);  // started again from nothing
        seconds(7.0);
        const auto grown = bars();
        const GarageBars target = garageBars(s.car);
        const float want[] = {target.comfort, target.brakes, target.engine, target.landingGear};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(grown[i], want[i], 0.02f) << i;
    }
}

// The shop's tag blinks cyan, magenta, cyan, two seconds each.
TEST_F(GaragePage, ShopTagBlinksEveryTwoSeconds) {
    enterMenu();
    openGarage();
    frames(1);
    const Image& tag = *at("Canvas/Garage/CarSelect/Customise/NewTag").get<Image>();
    struct Case {
        double at;
        Color colour;
    };
    const Case cases[] = {{0.5, changetexturecolor::kCyan},
                          {2.5, changetexturecolor::kMagenta},
                          {4.5, changetexturecolor::kCyan},
                          {6.5, changetexturecolor::kMagenta}};
    double now = 0.0;
    for (const Case& c : cases) {
        seconds(c.at - now);
        now = c.at;
        EXPECT_EQ(tag.color, c.colour) << c.at;
    }
}

// The not-enough-cash panel and the flag picker are never up when the menu opens.
TEST_F(GaragePage, ShopPopUpsStartHidden) {
    enterMenu();
    frames(1);
    EXPECT_FALSE(shown("Canvas/Garage/BuyPanel"));
    EXPECT_FALSE(shown("Dialogs/FlagPicker"));
}

}  // namespace
}  // namespace lumi
