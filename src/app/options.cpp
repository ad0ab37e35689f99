/*
 * Turns the command line into Options and picks the folder for the save file and the log. Values
 * with a usable default are parsed straight into Options; the others go through locals, so that
 * "not given" can become an empty optional. Rules that span several options are checked after
 * parsing, and the result leaves as an exit code for the caller to act on.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "app/automation.hpp"

namespace lumi {

ParsedOptions parseOptions(int argc, char** argv) {
    ParsedOptions out;
    Options& o = out.options;
    CLI::App app{"Lumiroad: drive the car along the course and park it in the marked bay."};
    app.set_version_flag("--version", "Lumiroad 0.1.0");
    app.add_flag("--headless", o.headless,
                 "Run without a window at a fixed frame time (needs --script or --frames)");
    app.add_flag("--offscreen", o.offscreen,
                 "Draw the game off screen, without a display (screenshots work)");
    // The parser keeps references to these, so they must live until parse() is done. An empty
    // value, as in --scene "", counts as not given.
    std::string dataDir, scene, script, recordAudio;
    app.add_option("--data-dir", dataDir, "Folder of the save file and the log");
    app.add_option("--dt", o.dt, "Seconds per frame in --headless and --offscreen runs")
        ->check(CLI::Range(0.001f, 0.1f));
    app.add_option("--scene", scene, "Start in this scene instead of the first");
    app.add_option("--script", script, "Run this automation script, then quit")
        ->check(CLI::ExistingFile);
    long frameCount = 0;
    // The option itself is kept, since 0 is a valid count and the number alone cannot tell whether
    // --frames was given.
    auto* frames = app.add_option("--frames", frameCount, "Run this many frames, then quit")
                       ->check(CLI::Range(0L, kMaxFrames));
    auto* width = app.add_option("--width", o.width, "Window width in pixels (also headless)")
                      ->check(CLI::Range(320, 7680));
    auto* height = app.add_option("--height", o.height, "Window height in pixels (also headless)")
                       ->check(CLI::Range(240, 4320));
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    app.add_flag("--quiet", o.quiet,
                 "Keep log lines off the terminal (the log file still gets them)");
    app.add_option("--record-audio", recordAudio,
                   "With --script or --frames: write the mixed sound to this WAV file (and "
                   "when each effect started to FILE.cues)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version arrive as exceptions too. exit() prints the text and returns 0 for
        // them; the library's various error codes all become 2.
        out.exitCode = app.exit(e) == 0 ? 0 : 2;
        return out;
    }
    // Counted, not compared with the defaults, so an explicit --width 1280 still counts as a size.
    o.sizeGiven = width->count() > 0 || height->count() > 0;
    if (!dataDir.empty()) o.dataDir = dataDir;
    if (!scene.empty()) o.scene = scene;
    if (!script.empty()) o.script = script;
    if (frames->count() > 0) o.frames = frameCount;
    if (!recordAudio.empty()) o.recordAudio = recordAudio;
    // Only the first conflict found is reported. With none, exitCode stays -1 and the program goes
    // on.
    if (o.headless && o.offscreen) {
        std::fprintf(stderr, "lumiroad: --headless and --offscreen exclude each other\n");
        out.exitCode = 2;
    } else if (o.headless && !o.script && !o.frames) {
        std::fprintf(stderr, "lumiroad: --headless needs --script FILE or --frames N\n");
        out.exitCode = 2;
    } else if (o.recordAudio && !o.script && !o.frames) {
        std::fprintf(stderr, "lumiroad: --record-audio needs --script FILE or --frames N\n");
        out.exitCode = 2;
    } else if (o.script && o.frames) {
        std::fprintf(stderr, "lumiroad: give --script or --frames, not both\n");
        out.exitCode = 2;
    }
    return out;
}

std::filesystem::path dataFolder(const Options& options) {
    if (options.dataDir) return *options.dataDir;
    // A variable that is set but empty is treated like an unset one; otherwise the path would come
    // out relative.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "lumiroad";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "lumiroad";
    return std::filesystem::current_path() / "lumiroad-data";
}

}  // namespace lumi
