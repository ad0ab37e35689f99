#include "engine/ref.hpp"

#include <gtest/gtest.h>

#include "engine/support/engine_fixture.hpp"
#include "engine/support/throwing_asserts.hpp"

namespace lumi::test {
namespace {

// Keeps every kind of Ref a script holds: objects in a vector, a widget, a script.
class Holder : public Cloneable<Holder, Script> {
public:
    std::vector<Ref<Object>> objects;
    Ref<Button> button;
    Ref<Probe> probe;
};

class RefTest : public EngineTest {
protected:
    void SetUp() override {
        load("Level", [&](Scene& s) {
            outside = &s.create("Outside");
            outsideProbe = &outside->add<Probe>();
            // A hidden template: a car whose holder points at its wheel, its seat, itself,
            // the wheel's button and horn, and at an object outside the car.
            car = &s.create("Car");
            car->setShown(false);
            Object& wheel = car->addChild("Wheel");
            Object& seat = car->addChild("Seat");
            Button& button = wheel.add<Button>();
            Probe& horn = wheel.add<Probe>();
            holder = &car->add<Holder>();
            holder->objects = {&wheel, &seat, car, outside};
            holder->button = &button;
            holder->probe = &horn;
        });
    }
    // Whether `copy`'s holder points into `copy` exactly as the template's points into it.
    static void expectPointsInto(const Object& copy, const Object* outside) {
        const Holder& h = *copy.get<Holder>();
        Object* wheel = copy.findChild("Wheel");
        ASSERT_EQ(h.objects.size(), 4u);
        EXPECT_EQ(h.objects[0], wheel);
        EXPECT_EQ(h.objects[1], copy.findChild("Seat"));
        EXPECT_EQ(h.objects[2], &copy);
        EXPECT_EQ(h.objects[3], outside);  // outside the template: stays
        EXPECT_EQ(h.button, wheel->get<Button>());
        EXPECT_EQ(h.probe, wheel->get<Probe>());
    }

    Object* outside = nullptr;
    Probe* outsideProbe = nullptr;
    Object* car = nullptr;
    Holder* holder = nullptr;
};

TEST_F(RefTest, ReadsItsTargetUntilTheEndOfTheFrameThatDestroysIt) {
    Object& victim = engine.activeScene()->create("Victim");
    Object& child = victim.addChild("Child");
    Ref<Object> object = victim;
    Ref<Object> descendant = child;
    Ref<Probe> script = victim.add<Probe>();
    Ref<Button> widget = child.add<Button>();
    const ObjectId id = victim.id();

    engine.destroy(victim);
    // Destroyed objects stay until the end of the frame, and so do their Refs' targets.
    EXPECT_EQ(object, &victim);
    EXPECT_TRUE(object->destroyPending());
    EXPECT_EQ(descendant, &child);
    EXPECT_TRUE(script);
    EXPECT_TRUE(widget);

    frames(1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(descendant);
    EXPECT_FALSE(script);
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(object.objectId(), id);

    // A new object may take the freed slot; the old Refs still find nothing.
    engine.activeScene()->create("Newcomer").add<Probe>();
    EXPECT_FALSE(object);
    EXPECT_FALSE(script);

    // Following one anyway is a programmer error, not a crash somewhere later.
    ThrowingAsserts throwing;
    EXPECT_THROW(object->setShown(true), AssertThrown);
    EXPECT_THROW(script->ping(), AssertThrown);
}

TEST_F(RefTest, ReadsEmptyOnceItsSceneIsUnloaded) {
    Ref<Object> kept = *outside;
    Ref<Probe> script = *outsideProbe;
    load("Next", [](Scene& s) { s.create("Other"); });
    EXPECT_FALSE(kept);
    EXPECT_FALSE(script);
}

TEST_F(RefTest, FollowsItsObjectIntoThePersistentScene) {
    Ref<Object> kept = *outside;
    engine.keepAcrossScenes(*outside);
    load("Next", [](Scene& s) { s.create("Other"); });
    EXPECT_EQ(kept, outside);
}

TEST_F(RefTest, ACopyPointsIntoItselfAndACopyOfTheCopyIntoItself) {
    Object& first = engine.instantiate(*car);
    expectPointsInto(first, outside);
    expectPointsInto(*car, outside);  // the template keeps its own

    Object& second = engine.instantiate(first);
    expectPointsInto(second, outside);
    expectPointsInto(first, outside);
}

TEST_F(RefTest, AnOrdinaryCopyKeepsItsTarget) {
    const Holder copy = *holder;
    EXPECT_EQ(copy.objects[0], car->findChild("Wheel"));
    Ref<Object> a = *outside;
    Ref<Object> b = a;
    Ref<Object> c;
    c = b;
    EXPECT_EQ(c, outside);
    c = nullptr;
    EXPECT_FALSE(c);
    EXPECT_EQ(Ref<Object>(), nullptr);
}

}  // namespace
}  // namespace lumi::test
