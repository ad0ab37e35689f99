#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/options.hpp"

namespace lumi {

class Engine;
class Log;

// What the game needs of a window it is played in (or drawn off screen), whatever backend
// provides it; the desktop one is desktop::DesktopHost. Null from create() when no window
// can be had; the reason is logged.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    static std::unique_ptr<FrontEnd> create(Engine& engine, const Options& options, Log& log);

    // Handles window events and draws the engine's current frame.
    virtual void present() = 0;
    virtual bool screenshot(const std::filesystem::path& file, std::string& why) = 0;
    // The interactive loop, at real time, until the player quits. Returns the exit code.
    virtual int run() = 0;
};

}  // namespace lumi
