// Scene objects: effective shown state, hierarchy order, transforms.

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

// Compares component by component with an absolute tolerance of 1e-4, since values that pass
// through quaternions and scales seldom come back bit for bit.
void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class ObjectTest : public EngineTest {
protected:
    Scene& scene() { return engine.persistentScene(); }  // live from the start
};

TEST_F(ObjectTest, ShownInEffectNeedsItsOwnFlagAndEveryParents) {
    Object& a = scene().create("A");
    Object& b = a.addChild("B");
    Object& c = b.addChild("C");
    struct Case {
        bool a, b, c;
        bool cShown;
    };
    const Case cases[] = {
        {true, true, true, true},
        // A grandparent hides the whole branch.
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
        {false, false, true, false},
    };
    // Each case sets all three flags again, so nothing carries over from the case before. C's own
    // flag is checked beside the effective one: hiding A must leave activeSelf as it was set.
    for (const Case& k : cases) {
        a.setShown(k.a);
        b.setShown(k.b);
        c.setShown(k.c);
        EXPECT_EQ(c.shown(), k.cShown) << k.a << k.b << k.c;
        EXPECT_EQ(c.activeSelf(), k.c);
    }
    // Objects of a scene still being built are not shown yet.
    Scene building(engine, "Building", 0);
    EXPECT_FALSE(building.create("X").shown());
}

TEST_F(ObjectTest, ChildrenKeepTheirOrderAndCanBeMoved) {
    Object& root = scene().create("Root");
    Object& first = root.addChild("First");
    Object& second = root.addChild("Second");
    Object& third = root.addChild("Third");
    EXPECT_EQ(second.siblingIndex(), 1u);
    // The order is now Third, First, Second; sending First to the end below makes it Third,
    // Second, First.
    third.setSiblingIndex(0);
    EXPECT_EQ(root.child(0), &third);
    EXPECT_EQ(root.child(1), &first);
    first.setSiblingIndex(99);  // past the end: last
    EXPECT_EQ(root.child(2), &first);

    Object& other = scene().create("Other");
    second.setParent(&other);
    EXPECT_EQ(root.childCount(), 2u);
    EXPECT_EQ(second.parent(), &other);
    EXPECT_TRUE(second.isDescendantOf(other));
    EXPECT_EQ(engine.find("Other/Second"), &second);
    // Moving under a hidden parent hides it in effect.
    other.setShown(false);
    third.setParent(&other);
    EXPECT_FALSE(third.shown());
}

TEST_F(ObjectTest, WorldTransformComposesParents) {
    Object& parent = scene().create("Parent");
    parent.localPosition = Vec3(10.f, 0.f, 0.f);
    parent.setLocalEuler(Vec3(0.f, 90.f, 0.f));  // yaw right: +x turns to -z
    parent.localScale = Vec3(2.f);
    Object& child = parent.addChild("Child");
    child.localPosition = Vec3(1.f, 0.f, 0.f);

    // The child's (1, 0, 0) is scaled by 2, turned to (0, 0, -2), then moved by the parent's (10,
    // 0, 0). Moving before turning or scaling would give a different point.
    expectNear(child.position(), Vec3(10.f, 0.f, -2.f));
    expectNear(child.forward(), Vec3(1.f, 0.f, 0.f));
    expectNear(child.lossyScale(), Vec3(2.f));
    expectNear(parent.inverseTransformPoint(child.position()), child.localPosition);

    child.setPosition(Vec3(10.f, 4.f, 0.f));
    expectNear(child.position(), Vec3(10.f, 4.f, 0.f));
    // Back through the parent: (10, 4, 0) less (10, 0, 0) is (0, 4, 0), which the yaw leaves alone
    // and the scale of 2 halves.
    expectNear(child.localPosition, Vec3(0.f, 2.f, 0.f));

    // Re-parenting keeps either the world pose or the local values.
    Object& other = scene().create("Other");
    other.localPosition = Vec3(0.f, 0.f, 5.f);
    // With true the world pose stays, so the local position becomes (10, 4, 0) less (0, 0, 5),
    // that is (10, 4, -5). The next call passes false and carries those local numbers over to the
    // other parent, so the last check depends on both calls.
    child.setParent(&other, true);
    expectNear(child.position(), Vec3(10.f, 4.f, 0.f));
    child.setParent(&parent, false);
    expectNear(child.localPosition, Vec3(10.f, 4.f, -5.f));
}

TEST_F(ObjectTest, LookAtTurnsForwardToTheTargetWithUpKept) {
    Object& o = scene().create("Camera");
    o.localPosition = Vec3(0.f, 0.f, -5.f);
    struct Case {
        Vec3 target;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}},
        {{5.f, 0.f, -5.f}, {1.f, 0.f, 0.f}},
        {{0.f, 0.f, -10.f}, {0.f, 0.f, -1.f}},
        {{0.f, 10.f, -5.f}, {0.f, 1.f, 0.f}},  // straight up: still a valid rotation
    };
    for (const Case& c : cases) {
        o.lookAt(c.target);
        expectNear(o.forward(), c.forward);
        EXPECT_NEAR(glm::length(o.rotation()), 1.f, 1e-4f);
        // With a level view, up must stay on +y. Looking straight up, forward itself lies on +y,
        // so up is left unchecked for that target.
        if (c.forward.y == 0.f) {
            EXPECT_NEAR(o.up().y, 1.f, 1e-4f);
        }
    }
}

TEST(EulerTest, DegreesSurviveARoundTrip) {
    const Vec3 cases[] = {
        {0.f, 0.f, 0.f},   {0.f, 90.f, 0.f},    {30.f, 45.f, 10.f},
        {0.f, 270.f, 0.f}, {350.f, 180.f, 5.f},
    };
    // The raw numbers are compared, not the rotations: -90 for 270 or -10 for 350 would fail,
    // although each pair means the same turn.
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        expectNear(eulerFromQuat(quatFromEuler(e)), e);
    }
}

}  // namespace
}  // namespace lumi::test
