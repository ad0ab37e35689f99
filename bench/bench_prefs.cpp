// Preference store costs per frame. Goals: a frame of 200 scripts that read and rewrite
// unchanged values, then commit, within 20 us; a frame that changes 20 keys and commits to a
// real file within 150 us.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace {

using lumi::Log;
using lumi::Prefs;
namespace fs = std::filesystem;

constexpr int kScripts = 200;

// Built once before the timing, so that the loops measure the store and not string concatenation.
struct ScriptKeys {
    std::string best, name, stars;
};

// The keys a level's scripts use: one record per car plus shared level records.
std::vector<ScriptKeys> scriptKeys(Prefs& prefs) {
    std::vector<ScriptKeys> keys;
    for (int i = 0; i < kScripts; ++i) {
        const std::string car = "car." + std::to_string(i);
        // Best and name are unique to a car, while ten cars share each stars key: cars 3, 23, 43
        // and so on use level.3.stars. They agree on its value, since 20 is a multiple of 4 (3 % 4
        // and 23 % 4 are both 3).
        keys.push_back(
            {car + ".best", car + ".name", "level." + std::to_string(i % 20) + ".stars"});
        prefs.setInt(keys.back().best, i * 10);
        prefs.setString(keys.back().name, "car " + std::to_string(i));
        prefs.setInt(keys.back().stars, i % 4);
    }
    // Keys that neither benchmark reads, so that lookups run in a store of 1420 keys and not 420.
    for (int i = 0; i < 1000; ++i) prefs.setFloat("misc." + std::to_string(i), 0.5f);
    return keys;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "bench-prefs-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in place. On failure path_ stays
        // empty and the destructor removes nothing.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void BM_ScriptsReadAndRewriteUnchanged(benchmark::State& state) {
    Log log;
    log.setQuiet(true);
    TempFolder folder;
    auto prefs = Prefs::open(folder.path() / "prefs.db", log);
    const auto keys = scriptKeys(*prefs);
    // Saves the setup's writes now, or the first timed commit would carry them all.
    prefs->commit();
    for (auto _ : state) {
        for (const auto& k : keys) {
            const std::int32_t best = prefs->getInt(k.best);
            const std::string name = prefs->getString(k.name);
            const std::int32_t stars = prefs->getInt(k.stars);
            benchmark::DoNotOptimize(name.data());
            benchmark::DoNotOptimize(stars);
            // Writes back the value just read, so nothing changes.
            prefs->setInt(k.best, best);
        }
        prefs->commit();
    }
    if (prefs->dirty()) state.SkipWithError("an unchanged write marked the store dirty");
}
BENCHMARK(BM_ScriptsReadAndRewriteUnchanged)->Unit(benchmark::kMicrosecond);

void BM_CommitTwentyChangedKeys(benchmark::State& state) {
    Log log;
    log.setQuiet(true);
    TempFolder folder;
    auto prefs = Prefs::open(folder.path() / "prefs.db", log);
    // Checked before the loop, as a commit that reaches no file would give a meaningless time.
    if (!prefs->persistent()) {
        state.SkipWithError("the store cannot save in the temp folder");
        return;
    }
    const auto keys = scriptKeys(*prefs);
    prefs->commit();
    std::int32_t frame = 0;
    for (auto _ : state) {
        // Counts from 1 so that every write is a change: the first 20 bests start at 0, 10, up to
        // 190, and none of them is 1.
        ++frame;
        for (int i = 0; i < 20; ++i) prefs->setInt(keys[static_cast<std::size_t>(i)].best, frame);
        prefs->commit();
    }
    if (prefs->dirty()) state.SkipWithError("commit failed");
}
BENCHMARK(BM_CommitTwentyChangedKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
