/*
 * Builds small scenes in a real engine, advances them in frames of 0.02 s, and checks what the
 * physics world reports: notices, ray and sphere hits, collider footprints and the poses bodies
 * end in. The fixture's load() registers and loads a scene and runs one frame, so tests look
 * objects up and set velocities after it, then call steps(). Recorder scripts append their notices
 * to the fixture's shared list as listener, event and other object, and only() picks out one
 * listener's part by prefix. Many queries are made between frames, to see whether changes to
 * objects reach the world without a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"

namespace lumi {
namespace {

using Notes = std::vector<std::string>;

// Writes every physics notice its object hears into a shared list.
class Recorder : public Cloneable<Recorder, Script> {
public:
    // Not owned, and may stay null: note() then writes nothing. The fixture's record() points it
    // at the shared list.
    Notes* notes = nullptr;
    // Optional hook, run after the entry has been noted, so the note exists even when the hook
    // destroys the other object.
    std::function<void(Recorder&, Object&)> onEnter;
    std::vector<Contact> contacts;

    static const OpTable& table() {
        // The recorder offers no operations but must still answer operations(); one empty table,
        // built on first use, serves every instance.
        static const OpTable t("Recorder", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }

    void contactBegan(const Contact& c) override {
        contacts.push_back(c);
        note("contact", *c.other);
    }
    void triggerEntered(Object& other) override {
        note("enter", other);
        if (onEnter) onEnter(*this, other);
    }
    void triggerStayed(Object& other) override { note("stay", other); }
    void triggerLeft(Object& other) override { note("leave", other); }

private:
    // The text is name, word, name with single spaces, as in "gate enter ball". Tests compare
    // these strings whole, and only() depends on the listener's name coming first.
    void note(const char* what, Object& other) {
        if (notes) notes->push_back(object().name + " " + what + " " + other.name);
    }
};

class PhysicsTest : public testing::Test {
protected:
    PhysicsTest() {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
    }

    void load(std::function<void(Scene&)> build) {
        engine->registerScene("test", std::move(build));
        engine->loadScene("test");
        engine->frame(0.02f);
    }
    // One physics step per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine->frame(0.02f);
    }
    // Dereferences at once, so the path has to exist; a test that expects a missing object calls
    // engine->find() instead.
    Object& find(const char* path) { return *engine->find(path); }
    PhysicsWorld& world() { return engine->physics(); }

    // A collider without a RigidBody is static. The size is the full edge length: 0.5 at x = 4
    // puts the near face at 3.75.
    Object& staticBox(Scene& s, const std::string& name, Vec3 pos, Vec3 size) {
        Object& o = s.create(name);
        o.localPosition = pos;
        o.add<BoxCollider>(size);
        return o;
    }
    Object& ball(Scene& s, const std::string& name, Vec3 pos, float radius = 0.5f) {
        Object& o = s.create(name);
        o.localPosition = pos;
        o.add<SphereCollider>(radius);
        auto& rb = o.add<RigidBody>(1.f);
        // Without gravity, a ball given a velocity keeps a straight line, so tests can work out
        // where it is after n steps.
        rb.useGravity = false;
        return o;
    }
    Recorder& record(Object& o) {
        auto& r = o.add<Recorder>();
        r.notes = &notes;
        return r;
    }
    // Searching back from position 0 matches at the start or not at all. The space in a prefix
    // such as "gate " leaves out objects whose names merely begin with gate.
    Notes only(const std::string& prefix) const {
        Notes out;
        for (const auto& n : notes)
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        return out;
    }

    // Declared before the engine, which is built on it: members are destroyed in reverse order, so
    // the log outlives the engine.
    Log log;
    std::unique_ptr<Engine> engine;
    Notes notes;
};

// A ball rolls through a gate: entered once, stayed every step it overlaps, left once, in
// that order, on both sides.
TEST_F(PhysicsTest, TriggerIsEnteredStayedInAndLeftInOrderOnBothSides) {
    load([&](Scene& s) {
        Object& gate = s.create("gate");
        gate.add<BoxCollider>(Vec3(1.f), Vec3(0.f), true);
        record(gate);
        record(ball(s, "ball", {-3.f, 0.f, 0.f}, 0.25f));
    });
    find("ball").get<RigidBody>()->setVelocity({5.f, 0.f, 0.f});
    // 80 steps of 0.1 m take the ball from -3 to about 5. It overlaps the gate from -0.75 to 0.75,
    // so both ends of the pass lie within the run.
    steps(80);

    for (const std::string side : {"gate", "ball"}) {
        const std::string other = side == "gate" ? "ball" : "gate";
        const Notes heard = only(side + " ");
        ASSERT_GE(heard.size(), 3u) << side;
        EXPECT_EQ(heard.front(), side + " enter " + other);
        EXPECT_EQ(heard.back(), side + " leave " + other);
        for (std::size_t i = 1; i + 1 < heard.size(); ++i)
            EXPECT_EQ(heard[i], side + " stay " + other) << i;
        // 1.5 m of overlap (1 m gate + 0.5 m ball) at 0.1 m per step.
        EXPECT_NEAR(static_cast<int>(heard.size()) - 2, 15, 2) << side;
    }
}

TEST_F(PhysicsTest, TriggersAreNotSolidAndStaticPairsAreSilent) {
    load([&](Scene& s) {
        Object& gate = s.create("gate");
        gate.add<BoxCollider>(Vec3(1.f), Vec3(0.f), true);
        record(gate);
        // The wall spans -0.2 to 0.8 and so overlaps the gate, which makes the silence between the
        // two a real result.
        record(staticBox(s, "wall", {0.3f, 0.f, 0.f}, Vec3(1.f)));
        record(ball(s, "ball", {-2.f, 0.f, 0.f}, 0.25f));
    });
    find("ball").get<RigidBody>()->setVelocity({4.f, 0.f, 0.f});
    steps(30);
    EXPECT_TRUE(only("gate enter wall").empty());  // static against static: no notice
    EXPECT_EQ(only("gate enter ball").size(), 1u);
    EXPECT_EQ(only("ball contact wall").size(), 1u);  // the wall, not the trigger, stops it
    // The ball touches the wall's face at -0.2 with its centre at -0.45; the bound is -0.4. Left
    // unstopped, 30 steps of 0.08 m would have carried it to 0.4.
    EXPECT_LT(find("ball").position().x, 0.3f - 0.5f - 0.2f);
}

struct FallCase {
    const char* name;
    std::function<void(Object&)> shape;
    float restingHeight;  // centre above the ground's top
};

class FallingShapes : public PhysicsTest, public testing::WithParamInterface<FallCase> {};

// Each shape falls on the ground, rests on it, and the touch is told exactly once.
TEST_P(FallingShapes, RestOnTheGroundWithOneContactNotice) {
    const FallCase& c = GetParam();
    load([&](Scene& s) {
        // Centre at -0.5 and 1 m thick, so the top lies at y = 0 and a position's y reads directly
        // as height above ground.
        record(staticBox(s, "ground", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}));
        Object& body = s.create("body");
        body.localPosition = {0.f, 2.f, 0.f};
        c.shape(body);
        body.add<RigidBody>(2.f);
        record(body);
    });
    // Three seconds in all; a fall of 2 m takes about 0.64 s, which leaves time to settle.
    steps(150);
    EXPECT_EQ(only("body contact ground").size(), 1u);
    EXPECT_EQ(only("ground contact body").size(), 1u);
    EXPECT_NEAR(find("body").position().y, c.restingHeight, 0.05f);
    EXPECT_LT(glm::length(find("body").get<RigidBody>()->velocity()), 0.05f);
    const auto& contact = find("body").get<Recorder>()->contacts.front();
    EXPECT_GT(contact.normal.y, 0.9f);  // pushes the body up, away from the ground
    EXPECT_GT(contact.impulse, 0.f);
    EXPECT_NEAR(contact.point.y, 0.f, 0.1f);
}

// The expected height is that of the object's origin: half the box's 0.6, the sphere's radius,
// half the capsule's full height of 1.6. The scaled box grows from 0.5 to 1 m and rests at 0.5.
// With the offset centre the 1 m box spans 0 to 1 above the origin, so the origin itself comes to
// rest at 0.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FallingShapes,
    testing::Values(
        FallCase{"box", [](Object& o) { o.add<BoxCollider>(Vec3(1.f, 0.6f, 1.f)); }, 0.3f},
        FallCase{"sphere", [](Object& o) { o.add<SphereCollider>(0.4f); }, 0.4f},
        FallCase{"capsule", [](Object& o) { o.add<CapsuleCollider>(0.3f, 1.6f); }, 0.8f},
        FallCase{"scaledBox",
                 [](Object& o) {
                     o.localScale = Vec3(2.f);
                     o.add<BoxCollider>(Vec3(0.5f));
                 },
                 0.5f},
        FallCase{"offsetCentre",
                 [](Object& o) { o.add<BoxCollider>(Vec3(1.f), Vec3(0.f, 0.5f, 0.f)); }, 0.f},
        FallCase{"compound",
                 [](Object& o) {
                     o.addChild("left").localPosition = {-1.f, 0.f, 0.f};
                     o.addChild("right").localPosition = {1.f, 0.f, 0.f};
                     o.find("left")->add<BoxCollider>(Vec3(0.5f));
                     o.find("right")->add<BoxCollider>(Vec3(0.5f));
                 },
                 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CompoundBodyToldOnceOnTheTouchingChildAndTheBodyObject) {
    load([&](Scene& s) {
        staticBox(s, "ground", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f});
        Object& car = s.create("car");
        car.localPosition = {0.f, 1.f, 0.f};
        // The body sits on the car, which has no collider of its own; the parts carry the shapes.
        // Recorders on all three show who is told.
        car.add<RigidBody>(5.f);
        record(car);
        for (const char* name : {"front", "back"}) {
            Object& part = car.addChild(name);
            part.localPosition = {0.f, 0.f, name[0] == 'f' ? 1.f : -1.f};
            part.add<BoxCollider>(Vec3(1.f));
            record(part);
        }
    });
    steps(100);
    EXPECT_EQ(only("car contact ground").size(), 1u);
    // Both boxes land, but the touch of body and ground is told to one part, and the test accepts
    // either.
    EXPECT_EQ(only("front contact ground").size() + only("back contact ground").size(), 1u);
    EXPECT_NEAR(find("car/front").position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, MeshColliderIsSolidGround) {
    load([&](Scene& s) {
        auto mesh = std::make_shared<Mesh>();
        mesh->positions = {
            {-10.f, 0.f, -10.f}, {10.f, 0.f, -10.f}, {10.f, 0.f, 10.f}, {-10.f, 0.f, 10.f}};
        // Both triangles are wound so that their right-hand normals point up: for 0, 2, 1 the
        // edges (20, 0, 20) and (20, 0, 0) have a cross product along +y.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        s.create("ground").add<MeshCollider>(mesh);
        Object& b = s.create("box");
        b.localPosition = {0.f, 1.f, 0.f};
        b.add<BoxCollider>(Vec3(1.f));
        b.add<RigidBody>(1.f);
    });
    steps(100);
    EXPECT_NEAR(find("box").position().y, 0.5f, 0.05f);
    auto hit = world().raycast({3.f, 5.f, 3.f}, {0.f, -1.f, 0.f}, 10.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "ground");
    EXPECT_NEAR(hit->distance, 5.f, 1e-3f);
}

TEST_F(PhysicsTest, EmptyMeshIsLoggedAndHarmless) {
    load([&](Scene& s) { s.create("ground").add<MeshCollider>(std::make_shared<Mesh>()); });
    steps(2);
    EXPECT_TRUE(log.contains("has no triangles"));
    EXPECT_FALSE(world().raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f));
}

struct RayCase {
    const char* name;
    std::uint32_t mask;
    QueryTriggers triggers;
    const char* expected;  // nullptr: no hit
};

class RayMasks : public PhysicsTest, public testing::WithParamInterface<RayCase> {};

// Along +x: a trigger at 2, a wall on layer 3 at 4, a wall on layer 8 at 6.
TEST_P(RayMasks, HitTheFirstColliderOnAMaskedLayer) {
    const RayCase& c = GetParam();
    load([&](Scene& s) {
        Object& zone = s.create("zone");
        zone.localPosition = {2.f, 0.f, 0.f};
        zone.add<BoxCollider>(Vec3(0.5f), Vec3(0.f), true);
        staticBox(s, "three", {4.f, 0.f, 0.f}, Vec3(0.5f)).layer = 3;
        staticBox(s, "eight", {6.f, 0.f, 0.f}, Vec3(0.5f)).layer = 8;
    });
    auto hit = world().raycast(Vec3(0.f), {1.f, 0.f, 0.f}, 10.f, c.mask, c.triggers);
    if (!c.expected) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, c.expected);
    // The ray starts at the origin and runs along +x, so distance and x coordinate agree: 3.75 for
    // "three", 5.75 for "eight". The normal faces back towards the start.
    EXPECT_NEAR(hit->point.x, hit->distance, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -1.f, 1e-4f);
}

// Layer n is reached through bit 1 << n. Mask and trigger setting filter separately: the one
// collider matched by bit 0 is the trigger, so "onlyDefault" finds nothing until triggers are
// asked for.
INSTANTIATE_TEST_SUITE_P(
    Masks, RayMasks,
    testing::Values(RayCase{"all", kAllLayers, QueryTriggers::Ignore, "three"},
                    RayCase{"triggersToo", kAllLayers, QueryTriggers::Hit, "zone"},
                    RayCase{"onlyEight", 1u << 8, QueryTriggers::Ignore, "eight"},
                    RayCase{"onlyDefault", 1u << 0, QueryTriggers::Ignore, nullptr},
                    RayCase{"defaultWithTriggers", 1u << 0, QueryTriggers::Hit, "zone"},
                    RayCase{"none", 0u, QueryTriggers::Hit, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RayStopsShortOfFarColliders) {
    load([&](Scene& s) { staticBox(s, "wall", {4.f, 0.f, 0.f}, Vec3(0.5f)); });
    // The near face is at 3.75: a reach of 3.5 stops short of it, 3.8 gets there.
    EXPECT_FALSE(world().raycast(Vec3(0.f), {1.f, 0.f, 0.f}, 3.5f));
    EXPECT_TRUE(world().raycast(Vec3(0.f), {1.f, 0.f, 0.f}, 3.8f));
    EXPECT_FALSE(world().raycast(Vec3(0.f), Vec3(0.f), 10.f));  // no direction
}

// Rays cast together meet what each cast alone meets, however far apart they are: a box, a
// ball, a trigger only when asked, nothing past their reach, none without a direction.
TEST_F(PhysicsTest, RaysCastTogetherMeetWhatEachMeetsAlone) {
    load([&](Scene& s) {
        staticBox(s, "wall", {4.f, 0.f, 0.f}, Vec3(0.5f));
        staticBox(s, "far", {0.f, 0.f, 40.f}, Vec3(2.f));
        Object& zone = s.create("zone");
        zone.localPosition = {0.f, 0.f, -3.f};
        zone.add<BoxCollider>(Vec3(1.f), Vec3(0.f), true);
        ball(s, "ball", {0.f, 3.f, 0.f});
    });
    steps(1);
    // For the far-off ray the box's face is at z = 39, 9 m ahead of its start and within its reach
    // of 20, while its direction has length 2.
    const PhysicsWorld::Ray rays[] = {
        {Vec3(0.f), {1.f, 0.f, 0.f}, 10.f},         // the wall
        {Vec3(0.f), {1.f, 0.f, 0.f}, 3.f},          // short of it
        {Vec3(0.f), {0.f, 1.f, 0.f}, 10.f},         // the ball
        {Vec3(0.f), {0.f, 0.f, -1.f}, 10.f},        // the trigger, or nothing behind it
        {{0.f, 0.f, 30.f}, {0.f, 0.f, 2.f}, 20.f},  // far off, unnormalised
        {Vec3(0.f), Vec3(0.f), 10.f},               // no direction
        {{0.5f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 0.f},   // no reach
    };
    for (QueryTriggers triggers : {QueryTriggers::Ignore, QueryTriggers::Hit}) {
        std::optional<RayHit> together[std::size(rays)];
        world().raycasts(rays, together, kAllLayers, triggers);
        for (std::size_t i = 0; i < std::size(rays); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "ray " << i
                         << (triggers == QueryTriggers::Hit ? " with triggers" : ""));
            const auto alone = world().raycast(rays[i].origin, rays[i].direction,
                                               rays[i].maxDistance, kAllLayers, triggers);
            ASSERT_EQ(together[i].has_value(), alone.has_value());
            if (!alone) continue;
            EXPECT_EQ(together[i]->object, alone->object);
            EXPECT_FLOAT_EQ(together[i]->distance, alone->distance);
            EXPECT_EQ(together[i]->normal, alone->normal);
        }
    }
    std::optional<RayHit> some[3];
    // Room for three of the seven rays: the first three are answered, in order, and the third is
    // the one that meets the ball.
    world().raycasts(rays, some);  // as many as there is room for
    ASSERT_TRUE(some[2]);
    EXPECT_EQ(some[2]->object->name, "ball");
}

// A sphere stops where its surface meets the first solid thing; triggers and the ignored body
// let it through, and with the last step's poses a body moved since then is met where it was.
TEST_F(PhysicsTest, SphereCastMeetsTheFirstSolidItMayTouch) {
    load([&](Scene& s) {
        Object& zone = s.create("zone");
        zone.localPosition = {2.f, 0.f, 0.f};
        zone.add<BoxCollider>(Vec3(0.5f), Vec3(0.f), true);
        staticBox(s, "near", {4.f, 0.f, 0.f}, Vec3(0.5f));
        staticBox(s, "far", {8.f, 0.f, 0.f}, Vec3(0.5f));
    });
    const Vec3 along{1.f, 0.f, 0.f};
    auto hit = world().sphereCast(Vec3(0.f), along, 0.5f, 20.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "near");
    // The distance is how far the centre travels: 4 less the wall's half width of 0.25 and the
    // radius of 0.5 gives 3.25. That is why a reach of 3 finds nothing below.
    EXPECT_NEAR(hit->distance, 4.f - 0.25f - 0.5f, 0.02f);
    hit = world().sphereCast(Vec3(0.f), along, 0.5f, 20.f, engine->find("near"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "far");
    EXPECT_FALSE(world().sphereCast(Vec3(0.f), along, 0.5f, 3.f));

    // The object is moved with no step in between. LastStep still meets it at its old place; the
    // default takes the new pose, with the box 5 m up, and the sphere goes on to "far".
    engine->find("near")->localPosition = {4.f, 5.f, 0.f};
    EXPECT_EQ(
        world()
            .sphereCast(Vec3(0.f), along, 0.5f, 20.f, nullptr, kAllLayers, QueryPoses::LastStep)
            ->object->name,
        "near");
    EXPECT_EQ(world().sphereCast(Vec3(0.f), along, 0.5f, 20.f)->object->name, "far");
}

class Drag : public PhysicsTest, public testing::WithParamInterface<float> {};

// v <- v * max(0, 1 - drag * dt) each step, whatever the drag.
TEST_P(Drag, SlowsTheBodyByTheRule) {
    const float drag = GetParam();
    load([&](Scene& s) { ball(s, "ball", Vec3(0.f)).get<RigidBody>()->drag = drag; });
    auto* rb = find("ball").get<RigidBody>();
    rb->setVelocity({10.f, 0.f, 0.f});
    steps(25);
    // Drag 5 gives a factor of 0.9, so 10 * 0.9^25 is about 0.72. Drag 80 gives 1 - 1.6, which the
    // clamp turns into 0: a full stop in the first step rather than a reversal.
    const float expected = 10.f * std::pow(std::max(0.f, 1.f - drag * 0.02f), 25.f);
    EXPECT_NEAR(rb->velocity().x, expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Values, Drag, testing::Values(0.f, 0.05f, 0.2f, 1.f, 5.f, 80.f));

TEST_F(PhysicsTest, HiddenCollidersLeaveTheWorldAndComeBack) {
    load([&](Scene& s) {
        staticBox(s, "wall", {4.f, 0.f, 0.f}, Vec3(1.f));
        Object& gate = s.create("gate");
        gate.add<BoxCollider>(Vec3(2.f), Vec3(0.f), true);
        record(gate);
        Object& b = ball(s, "ball", Vec3(0.f), 0.25f);
        record(b);
    });
    // The ray starts at the centre of the ball and inside the gate. With the wall hidden it finds
    // nothing although the ball is still shown, so a solid that holds the start point is not
    // reported.
    auto ray = [&] { return world().raycast(Vec3(0.f), {1.f, 0.f, 0.f}, 10.f).has_value(); };
    steps(3);
    EXPECT_TRUE(ray());
    EXPECT_EQ(only("gate enter ball").size(), 1u);

    find("wall").setShown(false);
    EXPECT_FALSE(ray());
    find("ball").setShown(false);
    notes.clear();
    steps(3);
    EXPECT_TRUE(notes.empty());  // the ball left silently while hidden

    find("wall").setShown(true);
    find("ball").setShown(true);
    EXPECT_TRUE(ray());
    steps(2);
    // The notes were cleared while the ball was hidden, so this one entry is new: the earlier
    // overlap was forgotten, not carried on.
    EXPECT_EQ(only("gate enter ball").size(), 1u);  // a new pass once shown again
}

TEST_F(PhysicsTest, DisabledColliderLeavesAndReturns) {
    load([&](Scene& s) { staticBox(s, "wall", {4.f, 0.f, 0.f}, Vec3(1.f)); });
    auto* box = find("wall").get<BoxCollider>();
    // No step runs between the edit and the ray, so the query itself has to notice the changed
    // field.
    box->enabled = false;
    EXPECT_FALSE(world().raycast(Vec3(0.f), {1.f, 0.f, 0.f}, 10.f));
    box->enabled = true;
    box->size = Vec3(4.f);  // edits are picked up too
    auto hit = world().raycast(Vec3(0.f), {1.f, 0.f, 0.f}, 10.f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.f, 1e-3f);
}

TEST_F(PhysicsTest, DestroyPendingObjectsHearNothing) {
    load([&](Scene& s) {
        Object& gate = s.create("gate");
        gate.add<BoxCollider>(Vec3(1.f), Vec3(0.f), true);
        record(gate).onEnter = [](Recorder& r, Object& other) { r.engine().destroy(other); };
        record(ball(s, "ball", {-2.f, 0.f, 0.f}, 0.25f));
        record(ball(s, "other", {-2.f, 0.f, 3.f}, 0.25f));
        Object& far = s.create("farGate");
        far.localPosition = {0.f, 0.f, 3.f};
        far.add<BoxCollider>(Vec3(1.f), Vec3(0.f), true);
        record(far);
    });
    find("ball").get<RigidBody>()->setVelocity({5.f, 0.f, 0.f});
    find("other").get<RigidBody>()->setVelocity({5.f, 0.f, 0.f});
    // Gone before the other ball moves, so that ball's path along z = 3 crosses an empty place. 60
    // steps of 0.1 m are enough to go from -2 to 4, past where both gates stood.
    engine->destroy(find("farGate"));
    steps(60);
    EXPECT_EQ(only("gate "), Notes{"gate enter ball"});  // gone before it could stay or leave
    EXPECT_LE(only("ball ").size(), 1u);  // at most the entry it heard before the gate's
    EXPECT_TRUE(only("farGate ").empty());
    EXPECT_TRUE(only("other ").empty());
    EXPECT_EQ(engine->find("ball"), nullptr);
}

TEST_F(PhysicsTest, StaticAndKinematicBodiesFollowTheirObjects) {
    load([&](Scene& s) {
        staticBox(s, "wall", {4.f, 0.f, 0.f}, Vec3(1.f));
        Object& pusher = s.create("pusher");
        pusher.localPosition = {-3.f, 0.f, 0.f};
        pusher.add<BoxCollider>(Vec3(1.f));
        pusher.add<RigidBody>(1.f, BodyKind::Kinematic);
        ball(s, "ball", {-1.f, 0.f, 0.f}, 0.4f);
    });
    // Moved with no step before the ray. The pusher and the ball lie behind the ray's start, so
    // the wall's face at 8 - 0.5 = 7.5 is the first thing ahead.
    find("wall").localPosition.x = 8.f;
    auto hit = world().raycast(Vec3(0.f, 0.f, 0.f), {1.f, 0.f, 0.f}, 20.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "wall");
    EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);  // where it went, not where it was
    // Forty moves of 0.05 m take the pusher from -3 to -1. A step follows each move, so the ball,
    // 1.1 m ahead of its face, is met gradually rather than jumped over.
    for (int i = 0; i < 40; ++i) {
        find("pusher").localPosition.x += 0.05f;  // 2.5 m/s
        steps(1);
    }
    EXPECT_NEAR(find("pusher").position().x, -1.f, 1e-4f);
    // The pusher's face ends at -0.5 and the ball's radius is 0.4, so the ball's centre must be at
    // -0.1 or beyond, less 0.05 of slack.
    EXPECT_GT(find("ball").position().x, -1.f + 0.5f + 0.4f - 0.05f);  // pushed ahead of it
}

TEST_F(PhysicsTest, DynamicBodiesWriteTheirPoseAndCanBeTeleported) {
    load([&](Scene& s) { ball(s, "ball", Vec3(0.f)).get<RigidBody>()->useGravity = true; });
    steps(50);  // one second of falling
    EXPECT_NEAR(find("ball").position().y, -0.5f * 9.81f, 0.15f);
    // After a second of falling the speed is near 9.8 m/s, so the next step drops the ball about
    // 0.2 m: one that took the new pose is still above 9.5.
    find("ball").setPosition({0.f, 10.f, 0.f});
    steps(1);
    EXPECT_GT(find("ball").position().y, 9.5f);
    EXPECT_LT(find("ball").get<RigidBody>()->velocity().y, -9.f);  // velocity kept
}

class Order : public StepListener {
public:
    Notes* notes;
    std::string name;
    Order(Notes* n, std::string s) : notes(n), name(std::move(s)) {}
    void physicsStep(float) override { notes->push_back(name); }
};

TEST_F(PhysicsTest, StepListenersRunByOrderThenJoining) {
    load([](Scene&) {});
    Order late(&notes, "late"), first(&notes, "first"), second(&notes, "second");
    // Lower numbers run first, and equal ones in the order they joined: "late" joins first yet
    // runs last.
    world().addStepListener(late, 5);
    world().addStepListener(first, -1);
    world().addStepListener(second, -1);
    steps(1);
    EXPECT_EQ(notes, (Notes{"first", "second", "late"}));
    world().removeStepListener(first);
    notes.clear();
    steps(1);
    EXPECT_EQ(notes, (Notes{"second", "late"}));
}

TEST_F(PhysicsTest, CharacterMoverSlidesAlongWallsAndStandsOnGround) {
    load([&](Scene& s) {
        staticBox(s, "ground", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f});
        staticBox(s, "wall", {2.f, 1.f, 0.f}, {1.f, 2.f, 20.f});
        Object& walker = s.create("walker");
        walker.add<CharacterMover>();
        record(walker);
    });
    steps(1);
    auto* mover = find("walker").get<CharacterMover>();
    // The moves take effect with no step between them. 50 of them ask for 5 m along x and z: the
    // wall, whose face is at x = 1.5, stops x while z goes on. The small downward part keeps
    // pressing the walker to the ground.
    for (int i = 0; i < 50; ++i) mover->move(Vec3(0.1f, -0.05f, 0.1f));  // diagonally at the wall
    const Vec3 p = find("walker").position();
    EXPECT_TRUE(mover->grounded());
    EXPECT_NEAR(p.y, 0.f, 0.05f);          // on the ground, not in it
    EXPECT_NEAR(p.x, 1.5f - 0.3f, 0.05f);  // against the wall's face
    EXPECT_GT(p.z, 4.f);                   // slid along it
    // The move itself refreshes grounded(): rising 1 m clears it before any step has run.
    mover->move(Vec3(0.f, 1.f, 0.f));
    EXPECT_FALSE(mover->grounded());
}

TEST_F(PhysicsTest, CollidersReportTheirWorldFootprint) {
    load([&](Scene& s) {
        Object& o = staticBox(s, "rotated", {3.f, 1.f, 2.f}, {2.f, 2.f, 4.f});
        o.localRotation = quatFromEuler({0.f, 90.f, 0.f});
        Object& z = s.create("zone");
        z.add<SphereCollider>(1.f, Vec3(0.f), true);
    });
    auto shapes = world().colliders();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].object->name, "rotated");
    EXPECT_FALSE(shapes[0].trigger);
    // A box of 2 by 2 by 4 turned 90 degrees about y is 4 long in x and 2 in z. halfExtents keep
    // to the box's own axes, so their z stays 2.
    EXPECT_NEAR(shapes[0].aabbMax.x - shapes[0].aabbMin.x, 4.f, 1e-3f);  // turned a quarter
    EXPECT_NEAR(shapes[0].aabbMax.z - shapes[0].aabbMin.z, 2.f, 1e-3f);
    EXPECT_NEAR(shapes[0].halfExtents.z, 2.f, 1e-4f);
    EXPECT_TRUE(shapes[1].trigger);
}

// Static boxes under a course and a row, and a second parent beside them: whichever object
// of a box's chain moves (or whose chain changes), a query finds the box where its object
// now stands. Rays go straight down at x.
TEST_F(PhysicsTest, StaticBodiesFollowWhicheverParentMoves) {
    struct Rig {
        Object *course, *row, *a, *b, *other;
    };
    struct Case {
        const char* what;
        std::function<void(Rig&)> act;
        std::vector<std::pair<float, const char*>> hits;  // x, the box met there ("": none)
    };
    auto down = [](PhysicsWorld& w, float x, QueryPoses poses = QueryPoses::Current) {
        return w.raycast({x, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, kAllLayers, QueryTriggers::Ignore,
                         poses);
    };
    // The expected x values are sums along the chain: b at 3 under a course at 20 stands at 23;
    // under "other", at 10, it keeps its local 3 and stands at 13. Places left behind are queried
    // as well, so a box still standing there would be found.
    const Case cases[] = {
        {"the course moves",
         [](Rig& r) { r.course->localPosition.x = 20.f; },
         {{20.f, "a"}, {23.f, "b"}, {0.f, ""}, {3.f, ""}}},
        {"the row moves",
         [](Rig& r) { r.row->localPosition.x = 20.f; },
         {{20.f, "a"}, {23.f, "b"}, {0.f, ""}}},
        {"one box moves",
         [](Rig& r) { r.a->localPosition.x = 20.f; },
         {{20.f, "a"}, {3.f, "b"}, {0.f, ""}}},
        {"a box goes under another parent",
         [](Rig& r) { r.b->setParent(r.other); },
         {{13.f, "b"}, {3.f, ""}, {0.f, "a"}}},
        {"the course moves away and back",
         [&](Rig& r) {
             // The query in the middle makes the world take up the away pose, so coming back is a
             // second change to notice, not one that cancels out unseen.
             r.course->localPosition.x = 20.f;
             EXPECT_TRUE(down(world(), 20.f));
             r.course->localPosition.x = 0.f;
         },
         {{0.f, "a"}, {3.f, "b"}, {20.f, ""}}},
        // A box that joins while the course is away, placed by a query that leaves the others
        // where they were; the course then comes back before they are looked at again.
        {"a box joins while the course is away",
         [&](Rig& r) {
             r.course->localPosition.x = 20.f;
             Object& n = r.row->addChild("n");
             n.localPosition.x = 6.f;
             n.add<BoxCollider>(Vec3(1.f));
             EXPECT_TRUE(down(world(), 26.f, QueryPoses::LastStep));  // it joins where it is
             r.course->localPosition.x = 0.f;
         },
         {{0.f, "a"}, {3.f, "b"}, {6.f, "n"}, {20.f, ""}, {26.f, ""}}},
    };
    for (const Case& c : cases) {
        Rig r{};
        load([&](Scene& s) {
            r.course = &s.create("course");
            r.row = &r.course->addChild("row");
            r.a = &r.row->addChild("a");
            r.a->add<BoxCollider>(Vec3(1.f));
            r.b = &r.row->addChild("b");
            r.b->localPosition.x = 3.f;
            r.b->add<BoxCollider>(Vec3(1.f));
            r.other = &s.create("other");
            r.other->localPosition.x = 10.f;
        });
        // The change is made between frames, and the first pass asks for current poses before any
        // step. The second pass runs one step and asks for that step's poses, so both ways of
        // following a parent are covered.
        c.act(r);
        for (const auto& [x, name] : c.hits) {
            const auto hit = down(world(), x);
            EXPECT_EQ(hit ? hit->object->name : "", name) << c.what << " at x " << x;
        }
        steps(1);  // and the step sees the same
        for (const auto& [x, name] : c.hits) {
            const auto hit = down(world(), x, QueryPoses::LastStep);
            EXPECT_EQ(hit ? hit->object->name : "", name) << c.what << " after a step, x " << x;
        }
    }
}

// The colliders of some objects are those of the whole list that are on them or below them,
// in the same order.
TEST_F(PhysicsTest, CollidersOfSomeObjectsAreTheirShareOfAll) {
    load([&](Scene& s) {
        Object& cart = s.create("cart");
        cart.add<BoxCollider>(Vec3(1.f));
        cart.addChild("wheel").add<SphereCollider>(0.3f);
        staticBox(s, "wall", {4.f, 0.f, 0.f}, Vec3(1.f));
        Object& gate = s.create("gate");
        gate.add<BoxCollider>(Vec3(1.f), Vec3(0.f), true);
    });
    auto names = [](const std::vector<ColliderShape>& shapes) {
        std::vector<std::string> out;
        for (const ColliderShape& s : shapes) out.push_back(s.object->name);
        return out;
    };
    using Names = std::vector<std::string>;
    const Object* cart = &find("cart");
    const Object* gate = &find("gate");
    const Object* wheel = &find("cart/wheel");
    EXPECT_EQ(names(world().colliders(std::vector{cart})), (Names{"cart", "wheel"}));
    // The gate is asked for first, yet the cart's colliders come first: the order is that of the
    // whole list, not of the request.
    EXPECT_EQ(names(world().colliders(std::vector{gate, cart})), (Names{"cart", "wheel", "gate"}));
    EXPECT_EQ(names(world().colliders(std::vector{wheel})), (Names{"wheel"}));
    // An empty request gives no colliders, unlike the call without an argument, which gives the
    // whole list.
    EXPECT_TRUE(world().colliders(std::span<const Object* const>{}).empty());
    const auto all = world().colliders();
    const auto some = world().colliders(std::vector{cart});
    ASSERT_EQ(some.size(), 2u);
    // The cart and its wheel lead the whole list too, so index 1 is the wheel in both.
    EXPECT_EQ(some[1].centre, all[1].centre);
    EXPECT_EQ(some[1].halfExtents, all[1].halfExtents);
}

}  // namespace
}  // namespace lumi
