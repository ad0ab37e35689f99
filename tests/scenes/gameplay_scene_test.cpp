#include <memory>
#include <vector>

#include <fmt/format.h>

#include "game/audio/Bgsoundscript.hpp"
#include "game/level/CameraControllerGM.hpp"
#include "game/level/Failecomplete_check.hpp"
#include "game/level/GameManager.hpp"
#include "game/level/LevelAutopilot.hpp"
#include "game/level/TimeWarning.hpp"
#include "game/level/gearChange.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/course.hpp"
#include "scenes/course_format.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/scenes.hpp"

namespace lumi {
namespace {

// The real level scene, headless, played through its pointer, key and operation paths.
class GamePlayScene : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        controller = &engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
        registerGameScenes(*engine);
    }
    void play(int mode, int level, int car = 0) {
        prefs().setInt(keys::kModeSelection, mode);
        prefs().setInt(keys::kTimerCheck, level);
        prefs().setInt(keys::kCarUnlockedPermanent, car);
        GuiManagers::lvlNumber = level;
        engine->loadScene("GamePlay");
        frames(3);
    }
    Object& at(const std::string& path) {
        Object* o = engine->find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Presses a control through the pointer path, as the automation runner's click does.
    void click(const std::string& path) {
        Object& o = at(path);
        const Vec2 c = UiLayout::screenRect(o, engine->screenSize()).center();
        ASSERT_EQ(engine->ui().controlAt(c), o.get<Control>()) << path << " is covered";
        engine->input().queueTouch(0, c, true, false);
        frames(1);
        engine->input().queueTouch(0, c, false, true);
        frames(1);
    }
    void key(Key k) {
        engine->input().queueKey(k, true);
        frames(1);
        engine->input().queueKey(k, false);
        frames(1);
    }
    GameManager& gm() { return *engine->findFirst<GameManager>(true); }
    vehicle::Car* car() { return controller->activePlayerVehicle(); }
    vehicle::VehicleController* controller = nullptr;  // the engine's
};

TEST_F(GamePlayScene, HoldsEveryObjectTheControllerNeeds) {
    play(1, 1);
    GameManager& g = gm();
    Object* refs[] = {
        g.Levels,        g.paused,     g.failed,       g.completed,     g.failedimg,
        g.completeimg,   g.controlgo,  g.leftgm,       g.rightgm,       g.left_control,
        g.right_control, g.steeringz,  g.touchz,       g.gyroz,         g.Key_Car_start,
        g.seatbel,       g.Canvas1,    g.Canvas2,      g.Canvas3,       g.arrowActive,
        g.arrowActive2,  g.brake1,     g.brake2,       g.handbrake1,    g.handbrake2,
        g.gearbtn1,      g.gearbtn12,  g.Timerforward, g.timerbackward, g.loadingpanel,
        g.loadingGO,     g.blackpanel, g.gameplaypanel};
    for (Object* o : refs) EXPECT_NE(o, nullptr);
    EXPECT_NE(g.sunroof_slid, nullptr);
    EXPECT_NE(g.sunroof_slid2, nullptr);
    EXPECT_NE(g.timer, nullptr);
    EXPECT_NE(g.currentpassedtimer, nullptr);
    EXPECT_EQ(g.Levels->childCount(), gameCourses(*engine).size());
    EXPECT_TRUE(g.Levels->child(0)->shown());  // Easy level 1 plays layout 0
    ASSERT_NE(car(), nullptr);
    EXPECT_NE(car()->object().get<Failecomplete_check>(), nullptr);
}

TEST_F(GamePlayScene, MissingLayoutsWrapOntoExistingOnes) {
    const int count = static_cast<int>(gameCourses(*engine).size());
    play(1, count + 2);  // layout count + 1 does not exist yet
    EXPECT_TRUE(gm().Levels->child(1)->shown());
    play(2, 104);  // Hard level 104: layout 103
    EXPECT_TRUE(gm().Levels->child(static_cast<std::size_t>(103 % count))->shown());
}

// Night courses are moonlit: the sun dims and turns blue, and comes back by day.
TEST_F(GamePlayScene, NightCoursesAreMoonlit) {
    const auto& courses = gameCourses(*engine);
    auto first = [&](bool night) {
        for (std::size_t i = 0; i < courses.size(); ++i)
            if ((courses[i].setting == CourseSetting::Night) == night)
                return static_cast<int>(i) + 1;  // Easy level n plays layout n - 1
        return 0;
    };
    const int nightLevel = first(true), dayLevel = first(false);
    ASSERT_GT(nightLevel, 0);
    ASSERT_GT(dayLevel, 0);
    auto sun = [&]() -> Light& { return *engine->find("Sun")->get<Light>(); };

    play(1, nightLevel);
    EXPECT_LT(sun().intensity, 0.5f);
    EXPECT_GT(sun().color.b, sun().color.r);
    EXPECT_LT(engine->renderSettings().skyTop.b, 0.2f);
    EXPECT_LT(engine->find("SkyFill")->get<Light>()->intensity, 0.2f);

    play(1, dayLevel);
    EXPECT_GT(sun().intensity, 1.f);
    EXPECT_EQ(sun().color, Color(1.f, 1.f, 1.f, 1.f));
    EXPECT_GT(engine->find("SkyFill")->get<Light>()->intensity, 0.2f);
}

TEST_F(GamePlayScene, KeySeatbeltAndLeverWorkByPointer) {
    play(1, 1);
    seconds(3.1);
    click("Prompts/seatbel/SeatbeltButton");
    EXPECT_EQ(prefs().getInt(keys::kCurrentCash), 200);
    click("Prompts/Key_Car_start/Box/Card/KeyButton");
    EXPECT_FALSE(at("Prompts/Key_Car_start").shown());
    EXPECT_TRUE(at("Canvas1/gameplaypanel/rightgm/GearLever").shown());
    seconds(2.2);
    EXPECT_EQ(prefs().getInt(keys::kVoff), 10);  // the sweep ends in neutral
    EXPECT_FALSE(car()->controllable());
    auto* lever = at("Canvas1/gameplaypanel/rightgm/GearLever/Track").get<Scrollbar>();
    lever->setValue(*engine, 0.f);
    frames(2);
    EXPECT_EQ(prefs().getInt(keys::kVoff), 0);
    EXPECT_TRUE(car()->controllable());
    EXPECT_FALSE(at("Canvas1/gameplaypanel/rightgm/DriveHint").shown());
}

TEST_F(GamePlayScene, KeyboardPlaysTheSameControls) {
    play(1, 1);
    seconds(3.1);
    key(Key::B);
    EXPECT_FALSE(at("Prompts/seatbel").shown());
    key(Key::Enter);
    EXPECT_FALSE(at("Prompts/Key_Car_start").shown());
    seconds(2.2);
    key(Key::Num1);
    EXPECT_EQ(prefs().getInt(keys::kVoff), 0);
    key(Key::Num3);
    EXPECT_EQ(car()->gear(), -1);
    key(Key::P);
    EXPECT_TRUE(at("Panels/paused").shown());
    EXPECT_EQ(prefs().getString(keys::kPausedGame), "done");
    key(Key::Escape);
    EXPECT_FALSE(at("Panels/paused").shown());
    EXPECT_EQ(prefs().getString(keys::kPausedGame), "no");
    const int before = GameManager::cameranum;
    key(Key::C);
    EXPECT_EQ(GameManager::cameranum, (before + 1) % 3);
}

// The level opens on the intro flight: its camera waits above the course, follows the car in
// from 2.5 s and hands over to the chase view at 5 s, the only one of the three views that is
// on at the start.
TEST_F(GamePlayScene, IntroFlightWaitsThenHandsOverToTheChaseView) {
    play(1, 1);
    Object& intro = at("IntroCamera");
    auto* flight = intro.get<CameraControllerGM>();
    Object& chase = at("ChaseCamera");
    Object& carObject = car()->object();
    Camera* hood = carObject.find("HoodCamMount/HoodCamera")->get<Camera>();
    Camera* wheel = carObject.find("WheelCamMount/WheelCamera")->get<Camera>();
    EXPECT_TRUE(intro.get<Camera>()->enabled);
    EXPECT_TRUE(chase.get<Camera>()->enabled);
    EXPECT_FALSE(hood->enabled);
    EXPECT_FALSE(wheel->enabled);
    EXPECT_FALSE(at("Canvas2").shown());

    const Vec3 waiting = intro.position();
    const Quat facing = intro.rotation();
    EXPECT_GT(waiting.y, CameraControllerGM::kRise);
    seconds(2.4);
    EXPECT_EQ(intro.position(), waiting);
    EXPECT_EQ(intro.rotation(), facing);
    seconds(0.6);
    EXPECT_LT(intro.position().y, waiting.y - 1.f) << "flying in from 2.5 s";
    EXPECT_TRUE(flight->enabled());

    seconds(2.05);
    EXPECT_FALSE(flight->enabled());
    EXPECT_FALSE(intro.get<Camera>()->enabled);
    EXPECT_TRUE(chase.get<vehicle::ChaseCamera>()->enabled());
    EXPECT_TRUE(chase.get<Camera>()->enabled);
    for (const char* overlay : {"Canvas1", "Canvas2", "Canvas3"})
        EXPECT_TRUE(at(overlay).shown()) << overlay;
    EXPECT_FALSE(at("IntroBlack/Black").shown());
    EXPECT_FALSE(at("OpeningBlack/Black").shown());
    const Vec3 handedOver = intro.position();
    seconds(0.5);
    EXPECT_EQ(intro.position(), handedOver);
}

// The camera button steps chase -> hood -> wheel -> chase, one camera on at a time.
TEST_F(GamePlayScene, CameraButtonStepsThroughTheThreeViews) {
    play(1, 1);
    seconds(5.1);
    click("Prompts/seatbel/SeatbeltButton");
    click("Prompts/Key_Car_start/Box/Card/KeyButton");
    Object& carObject = car()->object();
    Camera* cameras[] = {at("ChaseCamera").get<Camera>(),
                         carObject.find("HoodCamMount/HoodCamera")->get<Camera>(),
                         carObject.find("WheelCamMount/WheelCamera")->get<Camera>()};
    for (int view : {1, 2, 0, 1}) {
        click("Canvas2/CameraButton");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cameras[i]->enabled, i == view) << "view " << view;
    }
}

// The key starts a 2 s sweep of the lever (drive, neutral, reverse, neutral). A gear picked
// while it runs is not lost to the sweep: the lever ends where the player put it.
TEST_F(GamePlayScene, GearPickedDuringTheStartSweepIsAppliedWhenItEnds) {
    struct Case {
        const char* what;
        double after;  // seconds after the key
        Key gear;
        float lever;  // where the lever ends
        int carGear;  // -1 reverse, else a forward gear
    };
    const Case cases[] = {
        {"drive before the sweep's first step", 0.5, Key::Num1, 0.f, 0},
        {"reverse between its steps", 1.2, Key::Num3, 1.f, -1},
        {"drive just before it ends", 1.9, Key::Num1, 0.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(1, 1);
        seconds(3.1);
        key(Key::B);
        key(Key::Enter);
        seconds(c.after);
        key(c.gear);
        seconds(2.5 - c.after);
        auto* lever = at("Canvas1/gameplaypanel/rightgm/GearLever/Track").get<Scrollbar>();
        EXPECT_FLOAT_EQ(lever->value(), c.lever);
        EXPECT_EQ(prefs().getInt(keys::kVoff), 0);  // in gear, not switched off in neutral
        EXPECT_EQ(car()->gear() < 0, c.carGear < 0);
    }
}

// The "PARKED!" banner and the completion panel show the stars this run earned, as
// "starcount" + mode + level holds them, never a fixed three.
TEST_F(GamePlayScene, CompletionBannerAndPanelShowTheStarsEarned) {
    for (int earned = 0; earned <= 3; ++earned) {
        SCOPED_TRACE(earned);
        play(1, 1);
        prefs().setInt(keys::starCount(1, 1), earned);
        gm().completeimg->setShown(true);
        gm().completed->setShown(true);
        frames(1);
        for (const char* group : {"Panels/completeimg/Stars", "Panels/completed/Box/Card/Stars"}) {
            const Object& stars = at(group);
            for (std::size_t shown = 0; shown < 4; ++shown)
                EXPECT_EQ(stars.child(shown)->shown(), static_cast<int>(shown) == earned)
                    << group << " row " << shown;
        }
    }
}

// At a level's end in Hard (and Random) mode the parking circle stays up while the outcome
// banner shows: at every window shape nothing of the circle lies under either banner.
TEST_F(GamePlayScene, TheParkingCircleLiesClearOfTheOutcomeBannersAtEveryShape) {
    play(2, 1);
    const auto drawn = [&](const char* path) {
        std::vector<const Object*> out;
        std::vector<const Object*> todo{&at(path)};
        while (!todo.empty()) {
            const Object* o = todo.back();
            todo.pop_back();
            if (o->get<UiRect>() && (o->get<Image>() || o->get<Text>())) out.push_back(o);
            for (const auto& c : o->children()) todo.push_back(c.get());
        }
        return out;
    };
    const auto circle = drawn("Canvas3/ParkingCircle");
    ASSERT_GE(circle.size(), 3u);  // the ring, its number, the caption
    for (const char* banner : {"Panels/completeimg", "Panels/failedimg"}) {
        const auto parts = drawn(banner);
        for (Vec2 screen : {Vec2(1920, 1080), Vec2(800, 600), Vec2(3840, 2160), Vec2(2560, 1080),
                            Vec2(720, 1280), Vec2(600, 800)}) {
            SCOPED_TRACE(::testing::Message() << banner << " " << screen.x << "x" << screen.y);
            for (const Object* c : circle) {
                const Rect a = UiLayout::screenRect(*c, screen);
                for (const Object* p : parts) {
                    const Rect b = UiLayout::screenRect(*p, screen);
                    EXPECT_FALSE(a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y &&
                                 b.min.y < a.max.y)
                        << c->path() << " under " << p->path();
                }
            }
        }
    }
}

// Time mode's countdown warns in its last ten seconds: red, pulsing, a tick each second.
// The pause, failure and completion panels name the level being played, read each frame, on a
// badge that lies under none of the panel's buttons.
TEST_F(GamePlayScene, ResultPanelsNameTheLevelClearOfTheirButtons) {
    play(1, 37);
    GuiManagers::lvlNumber = 38;  // the level's own number, not the one the panel was built with
    const char* badges[] = {"Panels/paused/Box/Card/Header/LevelBadge",
                            "Panels/failed/Box/Card/Header/LevelBadge",
                            "Panels/completed/Box/Card/LevelBadge"};
    for (const char* path : badges) {
        SCOPED_TRACE(path);
        Object& badge = at(path);
        Object& panel = at(std::string(path).substr(0, std::string(path).find("/Box")));
        for (Object* o = &badge; o; o = o->parent()) o->setShown(true);
        frames(1);
        EXPECT_EQ(badge.find("Number")->get<Text>()->text, "38");
        const Rect b = UiLayout::screenRect(badge, engine->screenSize());
        for (const Button* button : engine->findAll<Button>(false)) {
            if (!button->object().isDescendantOf(panel)) continue;
            const Rect r = UiLayout::screenRect(button->object(), engine->screenSize());
            EXPECT_FALSE(r.min.x < b.max.x && b.min.x < r.max.x && r.min.y < b.max.y &&
                         b.min.y < r.max.y)
                << button->object().path();
        }
        panel.setShown(false);
    }
}

TEST_F(GamePlayScene, TimeModesLastTenSecondsTurnTheClockRedAndTick) {
    play(3, 1);
    seconds(3.1);
    key(Key::B);
    key(Key::Enter);
    seconds(2.5);  // past the lever's start-up sweep and its clicks
    const Text& clock = *gm().timer;
    const Color calm = clock.color;
    const auto& warn = *at("Canvas2/Clock/timerbackward").get<TimeWarning>();
    const Bgsoundscript& sound = *Bgsoundscript::Instance(*engine);
    // The clock's own tick, not a button's click.
    ASSERT_NE(sound.clocktick->name, sound.impact->name);
    auto played = [&](const std::string& clip) {
        int n = 0;
        for (const auto& p : engine->audio().history()) n += p.oneShot && p.clip == clip;
        return n;
    };
    auto ticks = [&] { return played(sound.clocktick->name); };
    gm().totalTime = 12.f;
    seconds(1.5);
    EXPECT_FALSE(warn.warningNow());
    EXPECT_EQ(clock.color, calm);
    const int before = ticks();
    const int clicks = played(sound.impact->name);
    float biggest = 1.f;
    while (gm().totalTime > 5.2f) {
        frames(1);
        biggest = std::max(biggest, at("Canvas2/Clock/timerbackward").localScale.x);
    }
    EXPECT_TRUE(warn.warningNow());
    EXPECT_NE(clock.color, calm);
    EXPECT_GT(biggest, 1.05f);       // it pulses
    EXPECT_EQ(ticks() - before, 5);  // at 10, 9, 8, 7 and 6 seconds left
    EXPECT_EQ(played(sound.impact->name), clicks);
}

// A phone held upright: each hand's driving controls grow and gather at the bottom, the wheel
// (or the turn buttons) under one thumb, the pedals and the lever under the other, none over
// another; in landscape they keep their size.
TEST_F(GamePlayScene, UprightPhoneGrowsTheDrivingControlsUnderTheThumbs) {
    play(1, 1);
    const char* const pads[] = {"Gas", "Brake", "Handbrake", "GearLever"};
    const char* const steering[] = {"SteeringWheel", "TurnLeft", "TurnRight", "Sunroof"};
    for (const char* hand : {"rightgm", "leftgm"}) {
        const bool right = hand == std::string("rightgm");
        const auto rect = [&](const char* part, Vec2 screen) {
            return UiLayout::screenRect(at(fmt::format("Canvas1/gameplaypanel/{}/{}", hand, part)),
                                        screen);
        };
        for (Vec2 screen : {Vec2(720.f, 1280.f), Vec2(600.f, 800.f)}) {
            SCOPED_TRACE(::testing::Message() << hand << " " << screen.x << "x" << screen.y);
            EXPECT_GT(rect("SteeringWheel", screen).size().x, 0.4f * screen.x);
            std::vector<std::pair<std::string, Rect>> all;
            for (const char* part : pads) {
                const Rect r = rect(part, screen);
                EXPECT_GT(r.size().x, 0.12f * screen.x) << part;
                // The pedals' side: right of the middle for the right hand's set.
                EXPECT_EQ(r.min.x > 0.5f * screen.x, right) << part;
                EXPECT_EQ(r.max.x < 0.5f * screen.x, !right) << part;
                all.emplace_back(part, r);
            }
            for (const char* part : steering) {
                const Rect r = rect(part, screen);
                EXPECT_EQ(r.max.x < 0.5f * screen.x, right) << part;
                all.emplace_back(part, r);
            }
            for (const auto& [part, r] : all) {
                EXPECT_GE(r.min.x, 0.f) << part;
                EXPECT_LE(r.max.x, screen.x) << part;
                EXPECT_GT(r.min.y, 0.4f * screen.y) << part;  // within a thumb's reach
                EXPECT_LE(r.max.y, screen.y) << part;
            }
            // None over another; the wheel and the turn buttons are never shown together.
            for (std::size_t i = 0; i < all.size(); ++i) {
                for (std::size_t j = i + 1; j < all.size(); ++j) {
                    const auto& [a, ra] = all[i];
                    const auto& [b, rb] = all[j];
                    if (a == "SteeringWheel" && b.starts_with("Turn")) continue;
                    const bool apart = ra.max.x <= rb.min.x || rb.max.x <= ra.min.x ||
                                       ra.max.y <= rb.min.y || rb.max.y <= ra.min.y;
                    EXPECT_TRUE(apart) << a << " over " << b;
                }
            }
        }
        EXPECT_NEAR(rect("SteeringWheel", Vec2(1920.f, 1080.f)).size().x, 420.f, 1e-3f);
        EXPECT_NEAR(rect("GearLever", Vec2(1920.f, 1080.f)).size().y, 420.f, 1e-3f);
    }
}

// The coins of a star or the seatbelt fly to the cash at the top left from the left of the
// screen, never across the middle third where the car and the road ahead are.
TEST_F(GamePlayScene, CoinBurstsKeepOffTheDrivingLine) {
    play(1, 1);
    const Vec2 screen = engine->screenSize();
    for (const char* group : {"Canvas3/Coins/StarCoins", "Canvas3/Coins/BeltCoins"}) {
        for (const auto& burst : at(group).children()) {
            const Rect r = UiLayout::screenRect(*burst, screen);
            EXPECT_LT(r.max.x, screen.x / 3.f) << burst->path();
        }
    }
}

TEST_F(GamePlayScene, KeysDoNothingUnderACoveringPanel) {
    play(1, 1);
    frames(5);  // the loading panel still covers everything
    key(Key::Enter);
    EXPECT_TRUE(at("Prompts/Key_Car_start").shown());
}

TEST_F(GamePlayScene, ControlOptionsColourAndSwitchTheScheme) {
    play(1, 1);
    seconds(3.1);
    click("Canvas2/OptionsButton");
    EXPECT_TRUE(at("Panels/controlgo").shown());
    click("Panels/controlgo/Box/Card/gyroz");
    EXPECT_EQ(at("Panels/controlgo/Box/Card/gyroz").get<Image>()->color, colors::kSelected);
    EXPECT_EQ(at("Panels/controlgo/Box/Card/steeringz").get<Image>()->color, colors::kUnselected);
    EXPECT_EQ(prefs().getString(keys::kControlCheck), "tilt");
    EXPECT_EQ(controller->mobileControl(), vehicle::MobileControl::Tilt);
    click("Panels/controlgo/Box/Card/left_control");
    EXPECT_EQ(prefs().getString(keys::kLeftRightCheck), "left");
    EXPECT_TRUE(at("Canvas1/gameplaypanel/leftgm").activeSelf());
    EXPECT_FALSE(at("Canvas1/gameplaypanel/rightgm").activeSelf());
    click("Panels/controlgo/Box/Card/Close");
    EXPECT_FALSE(at("Panels/controlgo").shown());
}

TEST_F(GamePlayScene, AutopilotParksAnEasyLevelAndTheCompletionPanelPays) {
    play(1, 1);
    seconds(3.1);
    std::string why;
    ASSERT_TRUE(setAutopilot(*engine, true, why)) << why;
    click("Prompts/seatbel/SeatbeltButton");
    click("Prompts/Key_Car_start/Box/Card/KeyButton");
    for (int i = 0; i < 60 * 60 && !at("Panels/completed").shown(); ++i) frames(1);
    ASSERT_TRUE(at("Panels/completed").shown()) << engine->findFirst<LevelAutopilot>()->state();
    // It let go at the outcome instead of driving on against the held brakes.
    EXPECT_EQ(engine->findFirst<LevelAutopilot>()->state(), "idle");
    seconds(3.0);
    EXPECT_EQ(prefs().getInt(keys::levels(1)), 1);
    EXPECT_TRUE(prefs().has(keys::best(1, 1)));
    // 500 at completion, then the panel's credit of the level's cash (the seatbelt, any
    // stars) and 500 more.
    EXPECT_EQ(prefs().getInt(keys::kTotalCash), 1000 + prefs().getInt(keys::kCurrentCash));
}

TEST_F(GamePlayScene, EveryBuiltinCourseCanBeParkedIn) {
    // Easy level n plays layout n - 1.
    for (int level = 1; level <= static_cast<int>(builtinCourses().size()); ++level) {
        play(1, level);
        seconds(3.1);
        std::string why;
        ASSERT_TRUE(setAutopilot(*engine, true, why)) << why;
        click("Prompts/Key_Car_start/Box/Card/KeyButton");
        for (int i = 0; i < 60 * 90 && prefs().getString(keys::kOutcome) == "no"; ++i) frames(1);
        EXPECT_EQ(prefs().getString(keys::kOutcome), "completed")
            << gameCourses(*engine)[static_cast<std::size_t>(level - 1)].name << ": "
            << engine->findFirst<LevelAutopilot>()->state();
    }
}

}  // namespace
}  // namespace lumi
