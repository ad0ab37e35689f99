#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumi {

struct Options {
    bool headless = false;   // no window, fixed dt
    bool offscreen = false;  // the window back end, drawn off screen (CI, screenshots)
    std::optional<std::filesystem::path> dataDir;
    float dt = 1.f / 60.f;
    std::optional<std::string> scene;
    std::optional<std::filesystem::path> script;
    std::optional<long> frames;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;  // --width or --height: a headless run lays out at that size too
    bool fullscreen = false;
    bool quiet = false;                                // no log lines on stderr
    std::optional<std::filesystem::path> recordAudio;  // the mixed sound of a scripted run
};

struct ParsedOptions {
    Options options;
    int exitCode = -1;  // >= 0: stop now with this code (help shown, or an error reported)
};

// Reads the command line; a wrong argument gets a clear message on stderr and exit code 2.
ParsedOptions parseOptions(int argc, char** argv);

// $XDG_DATA_HOME/lumiroad, else ~/.local/share/lumiroad; --data-dir overrides both.
std::filesystem::path dataFolder(const Options& options);

}  // namespace lumi
