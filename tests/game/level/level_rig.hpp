/*
 * Builds the scenes and the fixture that tests of level scripts share. buildLevelRig() wires a
 * level controller to plain objects under one UI root, and buildContactRig() calls it first and
 * then adds a course, a car and the contact displays. LevelFixture::play() stores the mode and
 * level before it loads the level rig, because the scripts start in the frame that follows. From
 * then on a test looks objects up by path and exchanges state with the scripts through the
 * preferences.
 */
#pragma once

#include <string>

#include "engine/engine.hpp"
#include "game/level/GameManager.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/drive_controls.hpp"
#include "scenes/shared_instances.hpp"

namespace lumi::testing {

// A bare level scene: the two managers and a level controller whose every reference is a
// plain object under "UI" (found by its field name), with `layouts` hidden layouts.
inline void buildLevelRig(Scene& s, int layouts = 4) {
    buildSharedInstances(s);
    Object& ui = s.create("UI");
    Object& levels = s.create("Levels");
    for (int i = 0; i < layouts; ++i) levels.addChild("Layout" + std::to_string(i)).setShown(false);
    Object& host = s.create("GameManager");
    auto& gm = host.add<GameManager>();
    // The name given here becomes the path under UI that LevelFixture::ui() looks up, so renaming
    // an object breaks the tests that ask for it.
    auto make = [&](const char* name) { return &ui.addChild(name); };
    auto withImage = [&](const char* name) {
        Object* o = make(name);
        o->add<UiRect>();
        o->add<Image>();
        return o;
    };
    // Takes a parent because the pedals hang below the left or right group and not directly under
    // UI.
    auto holdButton = [&](Object* parent, const char* name) {
        Object& o = parent->addChild(name);
        o.add<UiRect>();
        o.add<vehicle::DriveButton>();
        return &o;
    };
    gm.Levels = &levels;
    gm.paused = make("paused");
    gm.failed = make("failed");
    gm.completed = make("completed");
    gm.failedimg = make("failedimg");
    gm.completeimg = make("completeimg");
    gm.controlgo = make("controlgo");
    gm.left_control = withImage("left_control");
    gm.right_control = withImage("right_control");
    gm.steeringz = withImage("steeringz");
    gm.touchz = withImage("touchz");
    gm.gyroz = withImage("gyroz");
    gm.Key_Car_start = make("Key_Car_start");
    gm.seatbel = make("seatbel");
    gm.Canvas1 = make("Canvas1");
    gm.Canvas2 = make("Canvas2");
    gm.Canvas3 = make("Canvas3");
    // Both groups are children of Canvas1, so their paths are "Canvas1/leftgm" and
    // "Canvas1/rightgm", and hiding Canvas1 hides them as well.
    gm.leftgm = &gm.Canvas1->addChild("leftgm");
    gm.rightgm = &gm.Canvas1->addChild("rightgm");
    gm.arrowActive = make("arrowActive");
    gm.arrowActive2 = make("arrowActive2");
    // The controls numbered 1 belong to the right group and those numbered 2 to the left one, so
    // the path of the first is "Canvas1/rightgm/brake1".
    gm.brake1 = holdButton(gm.rightgm, "brake1");
    gm.handbrake1 = holdButton(gm.rightgm, "handbrake1");
    gm.brake2 = holdButton(gm.leftgm, "brake2");
    gm.handbrake2 = holdButton(gm.leftgm, "handbrake2");
    gm.gearbtn1 = make("gearbtn1");
    gm.gearbtn12 = make("gearbtn12");
    // These two objects are called "sunroof" and "sunroof2", without the ending of their fields,
    // and the fields hold the Scrollbar rather than the object.
    for (auto [name, field] :
         {std::pair{"sunroof", &gm.sunroof_slid}, std::pair{"sunroof2", &gm.sunroof_slid2}}) {
        Object* o = make(name);
        o->add<UiRect>();
        *field = &o->add<Scrollbar>();
    }
    gm.Timerforward = make("Timerforward");
    gm.timerbackward = make("timerbackward");
    gm.timer = &make("timer")->add<Text>();
    gm.currentpassedtimer = &make("currentpassedtimer")->add<Text>();
    gm.loadingpanel = make("loadingpanel");
    gm.loadingGO = make("loadingGO");
    gm.blackpanel = make("blackpanel");
    gm.gameplaypanel = make("gameplaypanel");
    // As the scene builds them: panels and banners wait hidden.
    for (Object* o :
         {gm.paused, gm.failed, gm.completed, gm.failedimg, gm.completeimg, gm.controlgo})
        o->setShown(false);
}

// A fixture that plays one level of a mode on the rig, with sound on so effects are heard.
class LevelFixture : public GameFixture {
protected:
    // The level goes both into the preferences and into the menu's static number, and the two must
    // agree. All of it is written before load(), since the frame at the end already runs the
    // scripts' start.
    void play(int mode, int level, int layouts = 4) {
        prefs().setString(keys::kSoundToggle, "on");
        prefs().setInt(keys::kModeSelection, mode);
        prefs().setInt(keys::kTimerCheck, level);
        GuiManagers::lvlNumber = level;
        load("Level", [layouts](Scene& s) { buildLevelRig(s, layouts); });
        frames(1);  // the scripts start
    }
    GameManager& gm() { return *engine->findFirst<GameManager>(true); }
    // The result is dereferenced unchecked, so the path must exist in the rig; a nested object
    // needs its full path below UI.
    Object& ui(const std::string& name) { return *engine->find("UI/" + name); }
    bool shown(const std::string& name) { return ui(name).shown(); }
    std::string pref(std::string_view key) { return prefs().getString(key); }
    // Only writes the preference and runs no frame, so a test must advance time itself before it
    // expects a reaction.
    void report(std::string_view outcome) { prefs().setString(keys::kOutcome, outcome); }
};

}  // namespace lumi::testing

#include "game/level/Failecomplete_check.hpp"
#include "game/level/FailureDetail.hpp"
#include "game/level/activationcircle.hpp"
#include "game/level/failure_Starter.hpp"
#include "game/level/resonoffailure.hpp"
#include "game/level/rotatecircle.hpp"

namespace lumi::testing {

// The rig with a car carrying the contact script, the bodies it meets ("Course/..."), the
// fill circle ("UI/Circle/Fill") and the two failure texts.
inline void buildContactRig(Scene& s) {
    // Has to come first, because the circle and the failure texts below are attached to the UI
    // root it creates.
    buildLevelRig(s);
    Object& course = s.create("Course");
    // The bodies get a name and a tag but no collider, so the physics world has no contact to
    // report for them and a test must pass them to the contact script itself.
    auto body = [&](const char* name, const char* tag) {
        Object& o = course.addChild(name);
        o.tag = tag;
        return &o;
    };
    body("Finish", "Finish");
    body("Cone", "hurdle");
    body("Wall", "hurdle");
    for (const char* star : {"Star1", "Star2", "Star3"}) body(star, "star");
    body("StopLine", "atstop");
    body("Kerbside", "Untagged");
    body("ParkedCar2", "Untagged")->addChild("Body").tag = "hurdle";  // hit on its model

    Object& templates = s.create("Templates");
    templates.setShown(false);
    Object& confetti = templates.addChild("Confetti");
    Object& effects = s.create("Effects");
    Object& car = s.create("Car");
    car.tag = "Player";
    auto& check = car.add<Failecomplete_check>();
    check.confetti = &confetti;
    check.confittego = &effects.addChild("ConfettiShown");
    check.firstpoint = &effects.addChild("First");
    check.secondpoint = &effects.addChild("Second");
    // The two effect points lie 6 units apart, mirrored about x = 0 and 2 units up.
    check.firstpoint->localPosition = Vec3(-3.f, 2.f, 0.f);
    check.secondpoint->localPosition = Vec3(3.f, 2.f, 0.f);

    Object* ui = s.find("UI");
    // activationcircle sits on the parent, which stays shown, while the Fill object that carries
    // rotatecircle starts hidden.
    Object& circle = ui->addChild("Circle");
    circle.add<activationcircle>();
    Object& fill = circle.addChild("Fill");
    fill.add<UiRect>();
    auto& img = fill.add<Image>(Color(1.f), Shape::Ring);
    img.fillMethod = FillMethod::Radial360;
    fill.add<rotatecircle>();
    fill.addChild("Text").add<Text>();
    fill.setShown(false);
    Object& starter = ui->addChild("FailureTitle");
    starter.add<Text>("", 40.f);
    starter.add<failure_Starter>();
    Object& reason = ui->addChild("FailureReason");
    reason.add<Text>("", 40.f);
    reason.add<resonoffailure>();
    Object& detail = ui->addChild("FailureDetail");
    detail.add<Text>("", 40.f);
    detail.add<FailureDetail>();
}

}  // namespace lumi::testing
