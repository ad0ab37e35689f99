/*
 * Gives menu tests a loaded main menu and short ways to act on it and look into it. SetUp() builds
 * the engine, then adds the services the menu will use; a test calls enterMenu() before the
 * helpers that look up scene objects. Those helpers search the current scene on each call, so they
 * keep working after the menu is loaded again.
 */
#pragma once

#include <fmt/format.h>

#include <string>

#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/analytics.hpp"
#include "platform/logging_browser.hpp"
#include "platform/settings.hpp"
#include "scenes/main_menu_scene.hpp"

namespace lumi::testing {

// The real main-menu scene on a headless engine, with in-memory analytics, a logging
// browser and known web addresses (the engine's services; the fixture keeps pointers).
class MenuFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        provideServices();
    }
    // The engine owns these services and the members only point at them. A test that calls
    // makeEngine() again has to call this again too, or the pointers refer to the destroyed
    // engine's objects.
    void provideServices() {
        analytics = &engine->addService<Analytics>(std::make_unique<MemoryAnalytics>());
        settings = &engine->addService(std::make_unique<Settings>());
        // The values are matched by position: privacy, store, maker, other.
        settings->web() = {"https://example.com/privacy", "https://example.com/store",
                           "https://example.com/maker", "https://example.com/other"};
        browser = &engine->addService<Browser>(std::make_unique<LoggingBrowser>(log));
    }
    // The scene is registered on the first call only; later calls load it anew while the
    // preferences stay as they are.
    void enterMenu() { load("MainMenu", buildMainMenuScene); }
    GuiManagers& gui() { return *engine->findFirst<GuiManagers>(); }

    Object& at(const std::string& path) {
        Object* o = engine->find(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return *o;
    }
    bool shown(const std::string& path) { return at(path).shown(); }
    Object& page(int k) { return at(fmt::format("Canvas/Levels/LevelsPanel/Page{}", k)); }
    // Level `level` (1..104) of the grid.
    Object& levelButton(int level) {
        // Pages and children count from 0 with eight levels to a page: level 9 is child 0 of
        // Page1, and level 104 gives 103 / 8 = 12 and 103 % 8 = 7, child 7 of Page12.
        return *page((level - 1) / 8).child(static_cast<std::size_t>((level - 1) % 8));
    }
    bool open(int level) { return levelButton(level).get<Button>()->interactable; }
    std::string caption(int level) { return levelButton(level).child(3)->get<Text>()->text; }
    std::string text(const std::string& path) { return at(path).get<Text>()->text; }
    // Press and release each get a frame of their own, so scripts see the key go down and come up
    // again before the next press.
    void pressKey(Key k) {
        engine->input().queueKey(k, true);
        frames(1);
        engine->input().queueKey(k, false);
        frames(1);
    }
    // Counts from the engine's start, so compare two readings to judge a single action.
    int clicks() { return engine->audio().countStarted("click"); }

    MemoryAnalytics* analytics = nullptr;
    Settings* settings = nullptr;
    LoggingBrowser* browser = nullptr;
};

}  // namespace lumi::testing
