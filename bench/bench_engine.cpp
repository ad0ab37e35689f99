// One engine frame of a busy scene: 200 scripts, each doing the reads and the unchanged
// writes a typical game script makes per frame, and a frame that changes 20 keys (with
// the commit to a real save file).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine.hpp"

namespace {

using namespace lumi;

class Poller : public Cloneable<Poller, Script> {
public:
    int changes = 0;  // keys this script changes per frame
    long counter = 0;
    static const OpTable& table() {
        static const OpTable t("Poller", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override {
        Prefs& p = prefs();
        if (p.getString("pausedgame") == "no" && p.getInt("modeselectionz") > 0) ++counter;
        counter += static_cast<long>(p.getFloat("soundslider"));
        p.setString("coin_sound", "s_off");  // the same value every frame: no I/O
        for (int i = 0; i < changes; ++i)
            p.setInt("changing" + std::to_string(i), static_cast<int>(clock().frameCount()));
    }
};

struct Fixture {
    Log log;
    std::unique_ptr<Engine> engine;
    std::filesystem::path dir;

    Fixture(int scripts, int changingKeys) {
        log.setQuiet(true);
        dir = std::filesystem::temp_directory_path() /
              ("lumiroad-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine = std::make_unique<Engine>(log, Prefs::open(dir / "prefs.sqlite3", log));
        engine->registerScene("bench", [=](Scene& s) {
            for (int i = 0; i < scripts; ++i)
                s.create("o" + std::to_string(i)).add<Poller>().changes = i == 0 ? changingKeys : 0;
        });
        engine->prefs().setString("pausedgame", "no");
        engine->prefs().setInt("modeselectionz", 1);
        engine->prefs().setFloat("soundslider", 1.f);
        engine->loadScene("bench");
        engine->runFrames(3, 1.f / 60.f);
    }
    ~Fixture() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_Frame200ScriptsUnchangedWrites(benchmark::State& state) {
    Fixture f(200, 0);
    for (auto _ : state) f.engine->frame(1.f / 60.f);
}
BENCHMARK(BM_Frame200ScriptsUnchangedWrites)->Unit(benchmark::kMicrosecond);

void BM_FrameChanging20Keys(benchmark::State& state) {
    Fixture f(1, 20);
    for (auto _ : state) f.engine->frame(1.f / 60.f);
}
BENCHMARK(BM_FrameChanging20Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
