// The real game killed with SIGKILL at seeded random moments of a scripted run, some of them
// while it salvages a damaged save: every reopened save is whole and keeps every frame
// committed more than one frame before the kill.

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace lumi::e2e {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, Prefs::Value, std::less<>>;

constexpr int kFrames = 60;

// Each frame sets a tick and a text that must match it, says so on stderr, and ends.
std::string tickScript() {
    std::string s;
    for (int n = 1; n <= kFrames; ++n) {
        s += "set-pref int tick " + std::to_string(n) + "\n";
        s += "set-pref string echo \"tick " + std::to_string(n) + std::string(200, '.') + "\"\n";
        s += "log mark " + std::to_string(n) + ";\n";
        s += "wait-frames 1\n";
    }
    return s;
}

std::unique_ptr<Prefs> reopen(const fs::path& file, Log& log) {
    log.setQuiet(true);
    return Prefs::open(file, log);
}

Values damagedSave(const fs::path& file, unsigned seed) {
    Log log;
    {
        auto prefs = reopen(file, log);
        for (int i = 0; i < 2000; ++i)
            prefs->setString("garage.slot." + std::to_string(i),
                             "car " + std::to_string(i) + std::string(60, 'c'));
        prefs->commit();
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::mt19937 rng(seed);
    const std::size_t at = bytes.size() / 3 + rng() % (bytes.size() / 3);
    for (std::size_t i = at; i < std::min(bytes.size(), at + 5000); ++i)
        bytes[i] = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // What a salvage finds, from a copy.
    const fs::path copy = file.parent_path().parent_path() / "salvage-copy" / "prefs.sqlite3";
    fs::remove_all(copy.parent_path());
    fs::create_directories(copy.parent_path());
    fs::copy_file(file, copy);
    Values found = reopen(copy, log)->values();
    fs::remove_all(copy.parent_path());
    return found;
}

using SaveE2e = E2eTest;

TEST_F(SaveE2e, KilledAtAnyMomentTheSaveIsWholeAndKeepsAllButTheLastFrame) {
    const fs::path script = writeScript("ticks.txt", tickScript());
    std::mt19937 rng(20261224);
    int killedDuringSalvage = 0;
    for (int trial = 0; trial < 50; ++trial) {
        // Every fourth trial starts on a damaged save and is killed on the k-th change the game
        // makes to the save's files; the others after the k-th frame's mark.
        const bool salvage = trial % 4 == 0;
        const int at =
            salvage ? 1 + static_cast<int>(rng() % 8) : 1 + static_cast<int>(rng() % (kFrames - 1));
        SCOPED_TRACE("trial " + std::to_string(trial) +
                     (salvage ? ", salvage, change " : ", frame ") + std::to_string(at));
        const fs::path data = dir_ / ("data-" + std::to_string(trial));
        const fs::path file = data / "prefs.sqlite3";
        fs::create_directories(data);
        Values salvaged;
        std::string damaged;
        if (salvage) {
            salvaged = damagedSave(file, static_cast<unsigned>(trial));
            std::ifstream in(file, std::ios::binary);
            damaged.assign(std::istreambuf_iterator<char>(in), {});
        }

        FolderWatch watch(data, IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
        Game game(data, script);
        std::string said;
        const std::string mark = "script: mark " + std::to_string(at) + ";";
        const bool reached =
            watch.follow(game, "prefs.sqlite3", said, [&](const std::string& s, int changes) {
                return salvage ? changes >= at : s.find(mark) != std::string::npos;
            });
        const bool killed = game.kill();
        if (salvage)
            killedDuringSalvage += killed && said.find("script: mark 1;") == std::string::npos;
        ASSERT_TRUE(killed || !reached) << said;

        Log log;
        auto prefs = reopen(file, log);
        EXPECT_TRUE(prefs->persistent());
        const int tick = prefs->getInt("tick");
        if (tick > 0) {
            EXPECT_EQ(prefs->getString("echo"),
                      "tick " + std::to_string(tick) + std::string(200, '.'));
        }
        if (salvage) {
            for (const auto& [key, value] : salvaged) {
                ASSERT_TRUE(prefs->has(key)) << "lost the salvaged '" << key << "'";
                EXPECT_EQ(prefs->getString(key), std::get<std::string>(value));
            }
            // Every copy kept aside is the damaged file, byte for byte.
            for (const auto& e : fs::directory_iterator(data)) {
                const std::string name = e.path().filename().string();
                if (name.find(".damaged-") == std::string::npos || name.ends_with("-wal") ||
                    name.ends_with("-shm"))
                    continue;
                std::ifstream in(e.path(), std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << name;
            }
        } else {
            EXPECT_TRUE(log.recent().empty()) << log.recent().front();
            EXPECT_GE(tick, at - 1) << "lost a frame committed before the last one";
        }
        prefs.reset();
        fs::remove_all(data);
    }
    EXPECT_GT(killedDuringSalvage, 0) << "no kill landed before the game got going";
}

// The player sees, for a few seconds, that progress is not being saved and why.
TEST_F(SaveE2e, PlayerIsToldOnceWhenProgressIsNotSaved) {
    const struct {
        const char* what;
        bool newerSave;  // left by a newer build, so this one reads it but does not write it
        const char* script;
    } cases[] = {
        {"saving", false, "wait-frames 2\nexpect-shown SaveNotice/Text false\n"},
        {"not saving", true,
         "wait-frames 2\nexpect-shown SaveNotice/Text true\n"
         "expect-text SaveNotice/Text \"Progress is not being saved: the save is from a newer "
         "Lumiroad.\"\nwait-seconds 7\nexpect-shown SaveNotice/Text false\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "data");
        if (c.newerSave) {
            fs::create_directories(dir_ / "data");
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((dir_ / "data" / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db,
                                   "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT "
                                   "NULL, value); PRAGMA user_version=99",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
        }
        const auto r = runScript("notice.txt", c.script);
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
}

}  // namespace
}  // namespace lumi::e2e
