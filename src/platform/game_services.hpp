#pragma once

#include <filesystem>
#include <memory>

#include "platform/analytics.hpp"
#include "platform/settings.hpp"

namespace lumi {

class Browser;
class Engine;
class Log;
namespace vehicle {
class VehicleController;
}

// The services a run of the game reaches through its engine: the analytics event log, the
// settings of the data folder, the vehicle controller, and a browser that only logs unless
// another one was provided. Provided to `engine` for as long as this lives.
class GameServices {
public:
    GameServices(Engine& engine, const std::filesystem::path& dataDir,
                 const std::filesystem::path& assetDir, Log& log);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    FileAnalytics& analytics() { return analytics_; }
    Settings& settings() { return settings_; }

private:
    Engine& engine_;
    FileAnalytics analytics_;
    Settings settings_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<vehicle::VehicleController> vehicles_;
};

}  // namespace lumi
