#pragma once

#include <filesystem>

namespace lumi {

class Engine;
class Log;
struct AdRules;

// Gives `engine` the services a run of the game reaches: the analytics event log, the
// settings of the data folder, the house ad networks, the screenshot writer, and, unless the engine
// has them already, a browser that only logs, a clipboard in memory and the vehicle controller. The
// one place that makes them, for the app, tests and benchmarks alike; the engine owns them from
// here on.
void addGameServices(Engine& engine, const std::filesystem::path& dataDir,
                     const std::filesystem::path& assetDir, Log& log);

// The offline house ad network with its primary, app-open and secondary interfaces.
void addHouseAds(Engine& engine, const AdRules& rules, Log& log);

}  // namespace lumi
