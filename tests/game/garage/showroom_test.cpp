#include "game/garage/CameraController.hpp"
#include "game/garage/changeangle.hpp"
#include "game/garage/planeselection.hpp"
#include "game/garage/roof_slide.hpp"
#include "game/menu/menu_fixture.hpp"
#include "platform/vehicle/livery.hpp"

namespace lumi {
namespace {

namespace parts = vehicle::parts;

class Showroom : public testing::MenuFixture {
protected:
    Object& car(int i) { return *engine->findFirst<planeselection>()->carrchanger[i]; }
    Object& roof(int i) { return *vehicle::findPart(car(i), parts::kSunroof); }
    Vec3 marker(int i, std::string_view name) {
        return vehicle::findPart(car(i), name)->localPosition;
    }
    CameraController& camera() { return *engine->findFirst<CameraController>(); }
};

// The roof rests closed from the first frame, opens when the camera looks down on the car
// and closes when it looks across again; every car's own markers are its ends.
TEST_F(Showroom, SunroofFollowsTheCameraElevationBetweenTheModelsOwnEnds) {
    for (int c : {0, 3, 4}) {
        SCOPED_TRACE(c);
        makeEngine();
        provideServices();
        prefs().setInt(keys::kCarSelected, c);
        enterMenu();
        const Vec3 closed = marker(c, parts::kSunroofClosed), open = marker(c, parts::kSunroofOpen);
        EXPECT_EQ(roof(c).localPosition, closed);
        seconds(2.0);  // the showroom view is low: the roof stays shut
        EXPECT_EQ(prefs().getString(keys::kSunroofOk), "no");
        EXPECT_EQ(roof(c).localPosition, closed);

        camera().ElevationAngle = CameraController::kSunroofElevation;  // exactly 30 opens
        frames(3);
        EXPECT_EQ(prefs().getString(keys::kSunroofOk), "yes");
        EXPECT_EQ(prefs().getString(keys::kSunroofActive), "done");
        EXPECT_GT(roof(c).localPosition.y, closed.y);
        frames(RoofSlide::kLiftFrames + RoofSlide::kSlideFrames + 2);
        EXPECT_NEAR(glm::length(roof(c).localPosition - open), 0.f, 1e-5f);
        EXPECT_EQ(prefs().getString(keys::kSunroofActive), "no");

        camera().ElevationAngle = 29.f;
        frames(RoofSlide::kLiftFrames + RoofSlide::kSlideFrames + 4);
        EXPECT_NEAR(glm::length(roof(c).localPosition - closed), 0.f, 1e-5f);
        EXPECT_EQ(prefs().getString(keys::kSunroofActive), "no");
    }
}

TEST_F(Showroom, TurntableAlternatesItsPresetsAndHoldsTheSideView) {
    enterMenu();
    auto& stand = *engine->findFirst<changeangle>();
    struct Step {
        const char* key;  // the request raised, or null for none
        float yaw;
        const char* held;
    };
    const Step steps[] = {
        {"changeangle", stand.secondpoint, "second"},
        {"changeangle", stand.firstpoint, "first"},
        {"changeangleTire", stand.thirdpoint, "third"},
        {nullptr, stand.thirdpoint, "third"},  // held until the next request
        {"changeangle", stand.secondpoint, "second"},
    };
    prefs().setString(keys::kChangeAngle, "no");
    prefs().setString(keys::kChangeAngleTire, "no");
    frames(1);
    stand.aa = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.held);
        if (s.key) prefs().setString(s.key, "done");
        frames(1);
        const Vec3 forward = stand.object().localRotation * Vec3(0.f, 0.f, 1.f);
        EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), s.yaw, 0.1f);
        EXPECT_EQ(prefs().getString(keys::kCurrentWork), s.held);
        if (s.key) {
            EXPECT_EQ(prefs().getString(s.key), "no");
        }
    }
}

}  // namespace
}  // namespace lumi
