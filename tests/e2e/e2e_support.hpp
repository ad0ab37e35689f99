#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace lumi::e2e {

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the real game binary with `args` (a shell-quoted string) and collects what it said.
inline RunResult runGame(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string("'") + LUMI_BINARY + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The game, started headless on `dataDir` in the runner's placeholder scene with its stderr on
// a pipe, so a test can kill it at a moment it chooses.
class Game {
public:
    Game(const std::filesystem::path& dataDir, const std::filesystem::path& script) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 2);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            close(fds[0]);
            const std::string data = dataDir.string();
            const std::string file = script.string();
            execl(LUMI_BINARY, LUMI_BINARY, "--headless", "--scene", "Placeholder", "--data-dir",
                  data.c_str(), "--script", file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        err_ = fds[0];
    }
    ~Game() {
        kill();
        if (err_ >= 0) close(err_);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    int stderrFd() const { return err_; }
    // Reads what the game said so far; false once it closed its stderr.
    bool drain(std::string& said) {
        char buf[4096];
        const ssize_t n = read(err_, buf, sizeof buf);
        if (n <= 0) return false;
        said.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    // SIGKILL (a no-op once it exited); true when the signal is what ended it.
    bool kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status);
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
};

// Watches a game's data folder, so that a test can kill the game at a chosen write of its
// save. Made before the game starts, so that none of its writes is missed.
class FolderWatch {
public:
    FolderWatch(const std::filesystem::path& dir, std::uint32_t mask)
        : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), mask);
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Follows the game and the folder together. After every read, `done(said, changes)` is
    // asked with all the game said so far and how many changes have begun on files whose names
    // start with `prefix`; following stops when it says so. False when the game closed its
    // stderr first.
    bool follow(Game& game, std::string_view prefix, std::string& said,
                const std::function<bool(const std::string&, int)>& done) {
        if (fd_ < 0) return false;
        bool open = true, stop = false;
        while (open && !stop) {
            pollfd fds[2] = {{game.stderrFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
            if (poll(fds, 2, -1) <= 0) break;
            if (fds[1].revents & POLLIN) {
                alignas(inotify_event) char buf[4096];
                const ssize_t n = read(fd_, buf, sizeof buf);
                for (ssize_t off = 0; off < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
                    if (e->len && std::string_view(e->name).starts_with(prefix)) ++changes_;
                    off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                }
            }
            if (fds[0].revents & (POLLIN | POLLHUP)) open = game.drain(said);
            stop = done(said, changes_);
        }
        return stop;
    }

private:
    int fd_;
    int changes_ = 0;
};

// A fresh data folder and a place for scripts, removed afterwards.
class E2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("lumiroad-e2e-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir_);
    }
    std::filesystem::path writeScript(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        std::ofstream(path) << text;
        return path;
    }
    std::string dataArgs() const { return "--data-dir '" + (dir_ / "data").string() + "'"; }
    RunResult runScript(const std::string& name, const std::string& text,
                        const std::string& extra = "") {
        const auto path = writeScript(name, text);
        return runGame("--headless --quiet --scene Placeholder " + dataArgs() + " --script '" +
                       path.string() + "' " + extra);
    }
    std::filesystem::path dir_;
};

}  // namespace lumi::e2e
