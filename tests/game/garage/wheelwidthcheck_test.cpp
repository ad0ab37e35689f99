#include <cmath>

#include "engine/ui.hpp"
#include "game/garage/customizedscript.hpp"
#include "game/garage/planeselection.hpp"
#include "game/garage/wheelwidthcheck.hpp"
#include "game/menu/menu_fixture.hpp"
#include "platform/vehicle/car.hpp"
#include "platform/vehicle/livery.hpp"

namespace lumi {
namespace {

// The tuning tab in the real menu: the car tuned is the car on show and the car then driven,
// and one car's slider values never land in another car's keys.
class Tuning : public testing::MenuFixture {
protected:
    wheelwidthcheck& sliders() { return *engine->findFirst<wheelwidthcheck>(true); }
    void openTuning() {
        gui().Guipanels[4]->setShown(true);  // the garage
        gui().customise();
        engine->findFirst<customizedscript>(true)->bodycar(3);
        seconds(0.5);  // the saved values load, then saving starts
    }
    // The lean of the showroom car's front-left wheel, radians; positive tips its top in.
    float lean(int car) {
        const Object& c = *engine->findFirst<planeselection>()->carrchanger[car];
        const Object* wheel = vehicle::findPart(c, vehicle::parts::kWheels[0]);
        return std::asin((wheel->localRotation * kUp).x);
    }
};

TEST_F(Tuning, TunesTheOwnedCarOnShowAndLocksACarNotOwned) {
    struct Case {
        const char* name;
        int onShow;
        int playing;  // "carUnlocked_Permanent" before the tab opens
        int tuned;    // the car whose keys the sliders then hold and write
        bool tunable;
    };
    const Case cases[] = {
        {"the car last played", 0, 0, 0, true},
        {"another owned car becomes the car to play", 2, 0, 2, true},
        {"a car not owned cannot be tuned", 4, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        provideServices();
        prefs().setInt(keys::carUnlock(2), 2);
        prefs().setInt(keys::kCarSelected, c.onShow);
        prefs().setInt(keys::kCarUnlockedPermanent, c.playing);
        for (int car = 0; car < planeselection::kCars; ++car) {
            prefs().setFloat(keys::suspension(car), 0.1f * static_cast<float>(car));
            prefs().setFloat(keys::wheelWidthP(car), 0.2f * static_cast<float>(car));
        }
        enterMenu();
        openTuning();
        EXPECT_EQ(prefs().getInt(keys::kCarUnlockedPermanent), c.tuned);
        Slider& suspension = *sliders().suspension;
        Slider& camber = *sliders().camber;
        EXPECT_EQ(suspension.interactable, c.tunable);
        EXPECT_EQ(sliders().lockednote->activeSelf(), !c.tunable);
        EXPECT_FLOAT_EQ(suspension.value(), 0.1f * static_cast<float>(c.tuned));
        EXPECT_FLOAT_EQ(camber.value(), 0.2f * static_cast<float>(c.tuned));

        suspension.setValue(*engine, -0.6f);
        camber.setValue(*engine, 0.9f);
        frames(2);
        for (int car = 0; car < planeselection::kCars; ++car) {
            SCOPED_TRACE(car);
            const bool moved = car == c.tuned;
            EXPECT_FLOAT_EQ(prefs().getFloat(keys::suspension(car)),
                            moved ? -0.6f : 0.1f * static_cast<float>(car));
            EXPECT_FLOAT_EQ(prefs().getFloat(keys::wheelWidthP(car)),
                            moved ? 0.9f : 0.2f * static_cast<float>(car));
        }
        // The car on show leans its wheels by its own camber only when it is the car tuned.
        frames(40);
        EXPECT_NEAR(lean(c.onShow), c.onShow == c.tuned ? -vehicle::Car::camberAngle(0.9f) : 0.f,
                    1e-4f);
    }
}

// Play pressed while the tab still shows: the values loaded for one car are not written
// into the keys of the car that is played next.
TEST_F(Tuning, ValuesLoadedForOneCarNeverLandInAnothersKeys) {
    prefs().setInt(keys::carUnlock(3), 3);
    prefs().setFloat(keys::suspension(0), 0.5f);
    enterMenu();
    openTuning();
    ASSERT_FLOAT_EQ(sliders().suspension->value(), 0.5f);
    prefs().setInt(keys::kCarUnlockedPermanent, 3);
    frames(5);
    EXPECT_FALSE(prefs().has(keys::suspension(3)));
    EXPECT_FLOAT_EQ(prefs().getFloat(keys::suspension(0)), 0.5f);
}

}  // namespace
}  // namespace lumi
