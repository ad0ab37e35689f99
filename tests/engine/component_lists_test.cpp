#include "engine/component_lists.hpp"

#include <gtest/gtest.h>

#include "engine/support/engine_fixture.hpp"

namespace lumi::test {
namespace {

class Marker : public Cloneable<Marker, Listed<Marker, Component>> {
public:
    int value = 0;
};

class ComponentListsTest : public EngineTest {
protected:
    void SetUp() override {
        load("Level", [&](Scene& s) {
            // A hidden template with a marker on a child: listed like any other.
            tmpl = &s.create("Template");
            tmpl->setShown(false);
            tmpl->addChild("Part").add<Marker>().value = 7;
            s.create("Loose").add<Marker>().value = 1;
        });
    }
    std::vector<int> values() const {
        std::vector<int> out;
        engine.componentLists().forEach<Marker>([&](Marker& m) { out.push_back(m.value); });
        return out;
    }
    Object* tmpl = nullptr;
};

TEST_F(ComponentListsTest, FollowsAttachCopyAndDestroy) {
    EXPECT_EQ(values(), (std::vector<int>{7, 1}));

    // A copy made but never attached is on no list; a copy of the template joins as attached.
    { Marker unattached = *tmpl->child(0)->get<Marker>(); }
    EXPECT_EQ(values(), (std::vector<int>{7, 1}));
    Object& copy = engine.instantiate(*tmpl);
    copy.child(0)->get<Marker>()->value = 8;
    EXPECT_EQ(values(), (std::vector<int>{7, 1, 8}));

    // A destroyed object's markers stay until the end of the frame, like the object.
    engine.destroy(copy);
    EXPECT_EQ(values(), (std::vector<int>{7, 1, 8}));
    frames(1);
    EXPECT_EQ(values(), (std::vector<int>{7, 1}));
}

TEST_F(ComponentListsTest, AnUnloadedSceneTakesItsComponentsAlong) {
    engine.registerScene("Empty", [](Scene&) {});
    engine.loadScene("Empty");
    frames(1);
    EXPECT_EQ(engine.componentLists().count<Marker>(), 0u);
}

}  // namespace
}  // namespace lumi::test
