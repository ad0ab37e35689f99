#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/engine.hpp"
#include "game/state/class_wide.hpp"

namespace lumi::testing {

// A headless engine with the game's class-wide values reset, stepping at 60 fps.
class GameFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 60.f;

    GameFixture() { log.setQuiet(true); }
    void makeEngine(std::unique_ptr<Prefs> prefs = nullptr) {
        engine.reset();
        engine = std::make_unique<Engine>(log, std::move(prefs));
        registerClassWideResets(*engine);
    }
    void SetUp() override { makeEngine(); }

    // Registers (once) and loads a scene built by `build`, then runs its first frame.
    void load(const std::string& name, std::function<void(Scene&)> build) {
        if (!engine->sceneIndex(name)) engine->registerScene(name, std::move(build));
        engine->loadScene(name);
        frames(1);
    }
    void frames(int n) { engine->runFrames(n, kDt); }
    void seconds(double s) { engine->runSeconds(s, kDt); }
    Prefs& prefs() { return engine->prefs(); }

    Log log;
    std::unique_ptr<Engine> engine;
};

}  // namespace lumi::testing
