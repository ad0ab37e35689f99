/*
 * Registers the platform services on an engine, in an order that matters. The settings come before
 * the lives and the ads, which take their rules from them, and the house ad network comes before
 * the three interfaces built on it. The clock, browser, clipboard and vehicle controller are added
 * only when the engine has none, so a front end that brings its own must register it before this
 * runs.
 */
#include "platform/game_services.hpp"

#include "engine/engine.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/ads/house_primary_ads.hpp"
#include "platform/ads/house_secondary_ads.hpp"
#include "platform/analytics.hpp"
#include "platform/lives.hpp"
#include "platform/logging_browser.hpp"
#include "platform/screenshot_writer.hpp"
#include "platform/settings.hpp"
#include "platform/share.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "platform/wall_clock.hpp"

namespace lumi {

void addGameServices(Engine& engine, const std::filesystem::path& dataDir,
                     const std::filesystem::path& assetDir, Log& log) {
    engine.addService<Analytics>(std::make_unique<FileAnalytics>(dataDir / "analytics.jsonl", log));
    auto& settings = engine.addService(std::make_unique<Settings>(
        Settings::load(assetDir / "settings.json", dataDir / "settings.json", log)));
    // A clock the engine already has stays, and the lives and daily rewards then follow it.
    if (!engine.service<WallClock>()) engine.addService(std::make_unique<WallClock>());
    engine.addService(std::make_unique<Lives>(engine, settings.lives()));
    addHouseAds(engine, settings.ads(), log);
    engine.addService(std::make_unique<ScreenshotWriter>(log, dataDir));
    // A front end may have brought a real browser already.
    if (!engine.service<Browser>())
        engine.addService<Browser>(std::make_unique<LoggingBrowser>(log));
    if (!engine.service<Clipboard>())
        engine.addService<Clipboard>(std::make_unique<MemoryClipboard>());
    if (!engine.service<vehicle::VehicleController>())
        engine.addService(std::make_unique<vehicle::VehicleController>(engine));
}

void addHouseAds(Engine& engine, const AdRules& rules, Log& log) {
    // The house first: its loads finish before the networks hand out their answers.
    auto& house = engine.addService(std::make_unique<HouseAds>(engine, rules));
    // Each is registered under its interface type, so a caller asking for PrimaryAds need not know
    // the house serves it. All three work on the same house.
    engine.addService<PrimaryAds>(std::make_unique<HousePrimaryAds>(house, log));
    engine.addService<AppOpenAds>(std::make_unique<HouseAppOpenAds>(house, log));
    engine.addService<SecondaryAds>(std::make_unique<HouseSecondaryAds>(house, log));
}

}  // namespace lumi
