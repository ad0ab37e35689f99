// Building the level scene "GamePlay" for the largest course of the game (the one that makes the
// most scene objects), headless: the scene switch and its first frame. Goal: 30 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/class_wide.hpp"
#include "game/state/keys.hpp"
#include "level_drive.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/course_format.hpp"
#include "scenes/scenes.hpp"

namespace {

using namespace lumi;

// Objects under `o`, itself included.
std::size_t countObjects(const Object& o) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < o.childCount(); ++i) n += countObjects(*o.child(i));
    return n;
}

// The course that makes the most scene objects, each built once into a scene of its own.
std::size_t largestCourse(Engine& engine, const CourseLibrary& courses) {
    std::size_t largest = 0, most = 0;
    for (std::size_t i = 0; i < courses.size(); ++i) {
        std::size_t objects = 0;
        const std::string name = fmt::format("Course{}", i);
        engine.registerScene(name, [&](Scene& s) {
            objects =
                countObjects(buildCourse(s.create("Levels"), courses[i], static_cast<int>(i)));
        });
        engine.loadScene(name);
        engine.frame(1.f / 60.f);
        if (objects > most) most = objects, largest = i;
    }
    return largest;
}

// range(0): 1 for the largest course, 2 for the one busiest with props, 0 for the first (mostly
// the rest of the scene, to compare).
void BM_BuildGamePlay(benchmark::State& state) {
    Log log;
    log.setQuiet(true);
    auto engine = std::make_unique<Engine>(log, nullptr);
    registerClassWideResets(*engine);
    engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
    registerGameScenes(*engine);

    const CourseLibrary courses = gameCourses(*engine);
    const std::size_t heaviest =
        state.range(0) == 1   ? largestCourse(*engine, courses)
        : state.range(0) == 2 ? static_cast<std::size_t>(bench::busiestPropsLevel(*engine) - 1)
                              : 0;
    engine->prefs().setInt(keys::kModeSelection, 1);  // Easy: level n plays layout n - 1
    const int level = static_cast<int>(heaviest) + 1;
    engine->prefs().setInt(keys::kTimerCheck, level);

    // The engine draws its shared textures and meshes with its first scene, once for the whole
    // run of the game; the builds timed are the ones after that.
    GuiManagers::lvlNumber = level;
    engine->loadScene("GamePlay");
    engine->frame(1.f / 60.f);
    for (auto _ : state) {
        GuiManagers::lvlNumber = level;
        engine->loadScene("GamePlay");
        engine->frame(1.f / 60.f);
    }
    state.SetLabel(fmt::format("layout {} ({}: {} obstacles, {} decorations, {} props)", heaviest,
                               courses[heaviest].name, courses[heaviest].obstacles.size(),
                               courses[heaviest].decorations.size(),
                               courses[heaviest].props.size()));
}
BENCHMARK(BM_BuildGamePlay)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
