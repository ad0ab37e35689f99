// Proves that every level of every mode can be won: each (mode, level) is played headless in
// the real level scene, physics only, with the autopilot at the wheel, and must end as the
// mode asks (completed; the circle filled in Hard and Random; in Time mode within 70 % of the
// clock). The levels are shared out among worker processes. Prints each level that is not
// won, then the count, the wall time and the slowest level.
//
//   prove_levels [-j WORKERS] [--mode M] [--from LEVEL] [--to LEVEL] [--all]
//
// --all prints every level's result, not only the failures. Exit code 1 when a level is not
// won, 2 on wrong arguments.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "game/state/class_wide.hpp"
#include "scenes/course_format.hpp"
#include "scenes/level_drive.hpp"
#include "scenes/scenes.hpp"

namespace {

using namespace lumi;
using Wall = std::chrono::steady_clock;

constexpr const char* kModeNames[] = {"", "Easy", "Hard", "Time", "Random"};

struct Pair {
    int mode = 1, level = 1;
};

struct Result {
    int pair = 0;
    bool won = false;
    int layout = -1;
    float clock = 0.f;  // the level's elapsed time at the outcome
    float limit = 0.f;  // Time mode's clock
    float wall = 0.f;   // seconds it took to prove
    std::string why;
};

// One line on the results pipe; small enough to be written in one piece.
std::string encode(const Result& r) {
    std::string why = r.why.substr(0, 300);
    std::replace(why.begin(), why.end(), '\n', ' ');
    return fmt::format("{} {} {} {} {} {} {}\n", r.pair, r.won ? 1 : 0, r.layout, r.clock, r.limit,
                       r.wall, why);
}

bool decode(const std::string& line, Result& r) {
    int won = 0, used = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %f %f %f %n", &r.pair, &won, &r.layout, &r.clock,
                    &r.limit, &r.wall, &used) < 6)
        return false;
    r.won = won != 0;
    r.why = line.substr(static_cast<std::size_t>(used));
    return true;
}

Result prove(const Pair& p, int index) {
    Log log;
    log.setQuiet(true);
    Engine engine(log, nullptr);
    registerClassWideResets(engine);
    registerGameScenes(engine);
    const auto start = Wall::now();
    const LevelDrive run = driveLevel(engine, p.mode, p.level);
    Result r;
    r.pair = index;
    r.won = run.fair(p.mode, r.why);
    r.layout = run.layout;
    r.clock = run.clockSeconds;
    r.limit = run.clockLimit;
    r.wall = std::chrono::duration<float>(Wall::now() - start).count();
    return r;
}

// A worker: takes pair numbers off `tasks` until it is empty, answers each on `results`.
[[noreturn]] void work(const std::vector<Pair>& pairs, int tasks, int results) {
    int index = 0;
    while (read(tasks, &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
        const std::string line = encode(prove(pairs[static_cast<std::size_t>(index)], index));
        if (write(results, line.data(), line.size()) < 0) _exit(3);
    }
    _exit(0);
}

std::string name(const Pair& p, int layout) {
    return fmt::format("{} {} (layout {})", kModeNames[p.mode], p.level, layout);
}

int usage() {
    std::fprintf(stderr,
                 "usage: prove_levels [-j WORKERS] [--mode 1-4] [--from LEVEL] "
                 "[--to LEVEL] [--all]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int onlyMode = 0, from = 1, to = kCourseCount;
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "-j" && more) {
            workers = std::atoi(argv[++i]);
        } else if (a == "--mode" && more) {
            onlyMode = std::atoi(argv[++i]);
        } else if (a == "--from" && more) {
            from = std::atoi(argv[++i]);
        } else if (a == "--to" && more) {
            to = std::atoi(argv[++i]);
        } else if (a == "--all") {
            all = true;
        } else {
            return usage();
        }
    }
    if (workers < 1 || onlyMode < 0 || onlyMode > 4 || from < 1 || to > kCourseCount || from > to)
        return usage();

    std::vector<Pair> pairs;
    for (int mode = 1; mode <= 4; ++mode)
        for (int level = from; level <= to; ++level)
            if (!onlyMode || onlyMode == mode) pairs.push_back({mode, level});
    workers = std::min(workers, static_cast<int>(pairs.size()));
    std::printf("prove_levels: %zu levels on %d workers\n", pairs.size(), workers);
    std::fflush(stdout);

    const auto start = Wall::now();
    int tasks[2], results[2];
    if (pipe(tasks) != 0 || pipe(results) != 0) return 3;
    // Every pair number is queued before a worker starts; a pipe holds far more than 412.
    for (int i = 0; i < static_cast<int>(pairs.size()); ++i)
        if (write(tasks[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) return 3;
    close(tasks[1]);
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        if (pid < 0) return 3;
        if (pid == 0) {
            close(results[0]);
            work(pairs, tasks[0], results[1]);
        }
        children.push_back(pid);
    }
    close(tasks[0]);
    close(results[1]);

    std::vector<Result> done;
    std::string buffer;
    char chunk[4096];
    for (ssize_t n; (n = read(results[0], chunk, sizeof chunk)) > 0;) {
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
            Result r;
            if (decode(buffer.substr(0, end), r)) {
                const Pair& p = pairs[static_cast<std::size_t>(r.pair)];
                if (!r.won) {
                    std::printf("FAIL %s: %s\n", name(p, r.layout).c_str(), r.why.c_str());
                } else if (all) {
                    std::printf("won  %s: %.1f s%s\n", name(p, r.layout).c_str(), r.clock,
                                r.limit > 0.f ? fmt::format(" of {:.0f} s", r.limit).c_str() : "");
                }
                std::fflush(stdout);
                done.push_back(r);
            }
            buffer.erase(0, end + 1);
        }
    }
    bool crashed = false;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        crashed = crashed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    const float wall = std::chrono::duration<float>(Wall::now() - start).count();
    const auto won = std::count_if(done.begin(), done.end(), [](const Result& r) { return r.won; });
    std::printf("prove_levels: %td of %zu won in %.0f s on %d workers\n", won, pairs.size(), wall,
                workers);
    if (!done.empty()) {
        const auto longest = [](auto field) {
            return [field](const Result& a, const Result& b) { return a.*field < b.*field; };
        };
        const Result& drive = *std::max_element(done.begin(), done.end(), longest(&Result::clock));
        const Result& proof = *std::max_element(done.begin(), done.end(), longest(&Result::wall));
        std::printf(
            "prove_levels: longest drive %s, %.1f s on the clock; slowest to prove %s, "
            "%.1f s\n",
            name(pairs[static_cast<std::size_t>(drive.pair)], drive.layout).c_str(), drive.clock,
            name(pairs[static_cast<std::size_t>(proof.pair)], proof.layout).c_str(), proof.wall);
    }
    if (crashed || done.size() != pairs.size()) {
        std::printf("prove_levels: a worker died; %zu levels unanswered\n",
                    pairs.size() - done.size());
        return 1;
    }
    return won == static_cast<std::ptrdiff_t>(pairs.size()) ? 0 : 1;
}
