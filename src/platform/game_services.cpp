#include "platform/game_services.hpp"

#include "engine/engine.hpp"
#include "platform/logging_browser.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace lumi {

GameServices::GameServices(Engine& engine, const std::filesystem::path& dataDir,
                           const std::filesystem::path& assetDir, Log& log)
    : engine_(engine),
      analytics_(dataDir / "analytics.jsonl", log),
      settings_(Settings::load(assetDir / "settings.json", dataDir / "settings.json", log)) {
    engine.provide<Analytics>(&analytics_);
    engine.provide<Settings>(&settings_);
    if (!engine.service<Browser>()) {
        browser_ = std::make_unique<LoggingBrowser>(log);
        engine.provide<Browser>(browser_.get());
    }
    if (!engine.service<vehicle::VehicleController>())
        vehicles_ = std::make_unique<vehicle::VehicleController>(engine);  // provides itself
}

GameServices::~GameServices() {
    // Withdraw only what is still ours: a front end may have provided its own browser.
    if (engine_.service<Analytics>() == &analytics_) engine_.provide<Analytics>(nullptr);
    if (engine_.service<Settings>() == &settings_) engine_.provide<Settings>(nullptr);
    if (browser_ && engine_.service<Browser>() == browser_.get()) engine_.provide<Browser>(nullptr);
}

}  // namespace lumi
