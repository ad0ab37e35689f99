/*
 * Starts the opener program for an accepted address and collects its exit code in the background.
 * open spawns the child, reserves a slot in exitCodes_ and hands the pid to a thread that fills
 * the slot; wait joins those threads and returns the codes. mutex_ guards both vectors.
 */
#include "desktop/xdg_browser.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "engine/log.hpp"
#include "platform/settings.hpp"
#include "platform/share.hpp"

extern char** environ;

namespace lumi::desktop {

XdgBrowser::XdgBrowser(Log& log, std::vector<std::string> command)
    : log_(log), command_(std::move(command)) {}

XdgBrowser::~XdgBrowser() {
    wait();
}

bool XdgBrowser::acceptable(std::string_view url) {
    // An accepted address starts with "http" or "mailto:", so the opener never reads it as
    // an option.
    return isWebAddress(url) || isMailtoAddress(url);
}

bool XdgBrowser::open(std::string_view url) {
    if (!acceptable(url)) {
        log_.info(
            "browser: refused to open '{}': only http://, https:// and mailto: addresses open",
            url);
        return false;
    }
    if (command_.empty()) return false;
    std::vector<std::string> args = command_;
    args.emplace_back(url);
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn;
    // the list ends with a null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        log_.info("browser: cannot start {} for {}: {}", command_.front(), url, std::strerror(err));
        return false;
    }
    log_.info("browser: opening {}", url);
    std::lock_guard lock(mutex_);
    // An index stays right when a later open makes the vector reallocate. The slot reads -1 until
    // the child exits, and keeps it if a signal ended the child.
    const std::size_t slot = exitCodes_.size();
    exitCodes_.push_back(-1);
    waiters_.emplace_back([this, pid, slot] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard guard(mutex_);
        exitCodes_[slot] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
    return true;
}

std::vector<int> XdgBrowser::wait() {
    std::vector<std::thread> waiters;
    {
        std::lock_guard lock(mutex_);
        // The threads are joined without the lock, since each needs it to store its code; holding
        // it here would deadlock.
        waiters.swap(waiters_);
    }
    for (auto& t : waiters) t.join();
    std::lock_guard lock(mutex_);
    return exitCodes_;
}

}  // namespace lumi::desktop
