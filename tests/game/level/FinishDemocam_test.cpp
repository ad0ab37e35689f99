/*
 * Checks the camera that takes over when a level ends: it waits for a stored outcome, starts from
 * the chase camera's place, then circles and closes in on the body last touched while that body
 * flashes. The small scene holds a chase camera, an end camera that starts disabled, and a cone of
 * two parts. A test sets the static pointofcontact and then the outcome, and the camera picks both
 * up in the next frame.
 */
#include "game/level/FinishDemocam.hpp"

#include "game/level/Failecomplete_check.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/chase_camera.hpp"

namespace lumi {
namespace {

constexpr Color kRed{1.f, 0.f, 0.f, 1.f};
constexpr Color kGreen{0.f, 1.f, 0.f, 1.f};
constexpr Color kOrange{1.f, 0.5f, 0.1f, 1.f};

void buildEndShot(Scene& s) {
    Object& chase = s.create("Chase");
    // With the cone at the origin this is about 20.4 away (the root of 16 + 400), which leaves the
    // camera a long approach to make.
    chase.localPosition = {0.f, 4.f, -20.f};
    chase.add<Camera>();
    chase.add<vehicle::ChaseCamera>();
    Object& end = s.create("End");
    end.add<Camera>().enabled = false;
    end.add<FinishDemocam>().endcam = &chase;
    Object& cone = s.create("Cone");
    cone.tag = "hurdle";
    auto mat = std::make_shared<Material>();
    // No mesh is needed, because only the material colour is read. Two child renderers show
    // whether the flash reaches the whole body.
    cone.addChild("Base").add<MeshRenderer>(nullptr, mat);
    cone.addChild("Top").add<MeshRenderer>(nullptr, mat);
}

class EndCamera : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        load("End", buildEndShot);
        frames(1);
    }
    Object& at(const char* name) { return *engine->find(name); }
    Color coneColor(const char* part = "Cone/Base") {
        return at(part).get<MeshRenderer>()->material().color("_Color");
    }
};

TEST_F(EndCamera, WaitsForTheOutcomeThenTakesOverFromTheChaseCamera) {
    frames(10);
    EXPECT_FALSE(at("End").get<Camera>()->enabled);
    EXPECT_TRUE(at("Chase").get<vehicle::ChaseCamera>()->enabled());

    // The target is set before the outcome, so it is already there in the frame that reacts to it.
    Failecomplete_check::pointofcontact = &at("Cone");
    prefs().setString(keys::kOutcome, "failed");
    frames(1);
    EXPECT_FALSE(at("Chase").get<vehicle::ChaseCamera>()->enabled());
    EXPECT_TRUE(at("End").get<Camera>()->enabled);
    EXPECT_EQ(at("End").position(), at("Chase").position());
    EXPECT_EQ(coneColor(), kRed);
    EXPECT_EQ(coneColor("Cone/Top"), kRed);  // the whole body

    // It closes in and rises while 8.5 or more away, circling all the while.
    const Vec3 first = at("End").position();
    // At 0.05 a frame, 60 frames cover at most 3.0; the checks below accept 2.4 to 3.0. From 20.4
    // the camera is still well outside the distance where it stops closing in.
    frames(60);
    const Vec3 later = at("End").position();
    const Vec3 cone = at("Cone").position();
    const float closer = glm::distance(first, cone) - glm::distance(later, cone);
    EXPECT_GT(closer, 60 * FinishDemocam::kApproachStep * 0.8f);  // 0.05 a frame, less the rise
    EXPECT_LT(closer, 60 * FinishDemocam::kApproachStep);
    EXPECT_GT(later.y, first.y);
    EXPECT_NE(later.x, first.x);  // orbiting about the vertical through the cone
    const Vec3 toCone = glm::normalize(at("Cone").position() - later);
    // A dot product above 0.999 means the view is within about 2.6 degrees of the cone.
    EXPECT_GT(glm::dot(at("End").forward(), toCone), 0.999f);
    seconds(60.0);
    const float d = glm::distance(at("End").position(), at("Cone").position());
    // The last approach step may carry the camera up to 0.05 past the limit, hence the 0.06.
    EXPECT_GE(d, FinishDemocam::kNearest - 0.06f);
    EXPECT_LT(d, FinishDemocam::kNearest + 0.5f);
}

// An obstacle that was hit flashes red; the bay of a win, green; between flashes each part
// of the body shows its own colour again.
TEST_F(EndCamera, TheBodyFlashesTheOutcomesColour) {
    struct Beat {
        double after;  // seconds more
        bool flashing;
    };
    // The waits add up to 0.9, 1.1, 1.9, 2.1, 2.4 and 2.6 s. The samples sit on both sides of each
    // change: off between 0.9 and 1.1, on between 1.9 and 2.1, off again between 2.4 and 2.6.
    const Beat beats[] = {{0.9, true}, {0.2, false}, {0.8, false},
                          {0.2, true}, {0.3, true},  {0.2, false}};
    for (auto [outcome, flash] : {std::pair{"failed", kRed}, std::pair{"completed", kGreen}}) {
        SCOPED_TRACE(outcome);
        load(outcome, buildEndShot);
        // The top gets its own colour before the outcome is set, so restoring one common colour to
        // both parts would fail.
        at("Cone/Top").get<MeshRenderer>()->material().setColor("_Color", kOrange);
        frames(1);
        // Read before the flash begins; afterwards the current colour could be the flash itself.
        const Color base = coneColor();
        Failecomplete_check::pointofcontact = &at("Cone");
        prefs().setString(keys::kOutcome, outcome);
        frames(1);
        for (const auto& b : beats) {
            seconds(b.after);
            EXPECT_EQ(coneColor(), b.flashing ? flash : base) << engine->clock().time();
            EXPECT_EQ(coneColor("Cone/Top"), b.flashing ? flash : kOrange);
        }
    }
}

}  // namespace
}  // namespace lumi
