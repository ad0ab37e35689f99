/*
 * Checks that copying a hidden lever also redirects its gear script's references. The template is
 * wired to its own scrollbar and three pictures, the copy's scrollbar is moved to 0.5, and after
 * one frame the copy must show its own middle picture while the template's pictures keep their
 * state.
 */
#include "game/level/gearChange.hpp"

#include "engine/engine.hpp"
#include "game/support/game_fixture.hpp"

namespace lumi {
namespace {

class GearChangeCopy : public testing::GameFixture {};

// A lever copied from a template works its own pictures, not the template's.
TEST_F(GearChangeCopy, TheCopysHandleSwapsTheCopysPictures) {
    Object* lever = nullptr;
    load("Level", [&](Scene& s) {
        Object& canvas = s.create("Canvas");
        canvas.add<Canvas>();
        lever = &canvas.addChild("Lever");
        lever->setShown(false);
        lever->add<UiRect>();
        lever->add<Scrollbar>().direction = Direction::TopToBottom;
        Object& knob = lever->addChild("Knob");
        knob.add<UiRect>();
        auto& gear = knob.add<gearChange>();
        gear.scrolbarx = lever;
        gear.up = &knob.addChild("Up");
        gear.middle = &knob.addChild("Middle");
        gear.down = &knob.addChild("Down");
    });
    // The template stays hidden, so the copy has to be switched on by itself before its handle can
    // react.
    Object& copy = engine->instantiate(*lever, lever->parent());
    copy.setShown(true);
    copy.get<Scrollbar>()->setValue(*engine, 0.5f);
    frames(1);

    Object& knob = *copy.findChild("Knob");
    const gearChange& gear = *knob.get<gearChange>();
    EXPECT_EQ(gear.scrolbarx, &copy);
    EXPECT_EQ(gear.up, knob.findChild("Up"));
    EXPECT_EQ(gear.middle, knob.findChild("Middle"));
    EXPECT_EQ(gear.down, knob.findChild("Down"));
    EXPECT_TRUE(gear.middle->activeSelf());
    EXPECT_FALSE(gear.up->activeSelf());
    const Object& original = *lever->findChild("Knob");
    // The original lever is hidden, so this reads each picture's own flag, which a hidden parent
    // does not change.
    for (const char* picture : {"Up", "Middle", "Down"})
        EXPECT_TRUE(original.findChild(picture)->activeSelf()) << picture;
}

}  // namespace
}  // namespace lumi
