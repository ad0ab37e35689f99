// Start-up cost: from process start to the main menu's first interactive frame, headless at
// the fixed frame time, so the splash's 3 s and the loading bar's frames are all run. The
// figure is CPU time (user + system, getrusage); the goal is under 300 ms.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "platform/game_services.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double cpuMs(const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("lumiroad-bench-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The game binary sits one folder above the benchmarks in the build tree.
fs::path gameBinary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path().parent_path() / "lumiroad";
}

// The real game as a process of its own, from a fresh data folder each time: its CPU time
// as the kernel counted it, start to exit.
void BM_StartupToMenuProcess(benchmark::State& state) {
    const fs::path binary = gameBinary();
    if (!fs::exists(binary)) {
        state.SkipWithError("the lumiroad binary is not next to the benchmarks");
        return;
    }
    const fs::path dir = scratch("process");
    const fs::path script = dir / "to-menu.txt";
    std::ofstream(script) << "wait-until-scene MainMenu 30\nwait-frames 1\n";
    double total = 0.0;
    for (auto _ : state) {
        fs::remove_all(dir / "data");
        const std::string data = (dir / "data").string(), scriptArg = script.string();
        std::vector<std::string> args{binary.string(), "--headless", "--quiet", "--data-dir", data,
                                      "--script",      scriptArg};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not reach the menu");
            break;
        }
        const double ms = cpuMs(usage);
        total += ms;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(total / std::max<double>(1.0, static_cast<double>(state.iterations())));
    fs::remove_all(dir);
}
BENCHMARK(BM_StartupToMenuProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same road inside this process (no process start, no dynamic loading): where the
// time goes, for a profiler.
void BM_StartupToMenuInProcess(benchmark::State& state) {
    const fs::path dir = scratch("inprocess");
    double total = 0.0;
    for (auto _ : state) {
        fs::remove_all(dir / "data");
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        lumi::Options options;
        options.headless = true;
        options.quiet = true;
        options.dataDir = dir / "data";
        auto app = lumi::GameApp::boot(options);
        lumi::Engine& engine = *app->engine;
        lumi::addGameServices(engine, app->dataDir, LUMI_ASSET_DIR, app->log);
        // Until the menu has run a frame of its own: its scripts have started and take input.
        int frames = 0;
        while (!lumi::Engine::sameSceneName(engine.activeSceneName(), "MainMenu") &&
               ++frames < 3000)
            engine.frame(options.dt);
        if (frames >= 3000) {
            state.SkipWithError("the game did not reach the menu");
            break;
        }
        engine.frame(options.dt);
        engine.shutdown();
        getrusage(RUSAGE_SELF, &after);
        const double ms = cpuMs(after) - cpuMs(before);
        total += ms;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(total / std::max<double>(1.0, static_cast<double>(state.iterations())));
    fs::remove_all(dir);
}
BENCHMARK(BM_StartupToMenuInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
