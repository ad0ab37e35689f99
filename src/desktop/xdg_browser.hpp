#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser.hpp"

namespace lumi {
class Log;
}

namespace lumi::desktop {

// Opens http, https and mailto: addresses with the desktop's opener (xdg-open), started directly
// with an argument vector, never through a shell. Each child is reaped by a waiter thread.
class XdgBrowser : public Browser {
public:
    // `command` is the program and any leading arguments; the address is added last.
    explicit XdgBrowser(Log& log, std::vector<std::string> command = {"xdg-open"});
    ~XdgBrowser() override;  // waits for the openers it started

    bool open(std::string_view url) override;
    // Waits for every opener started so far; their exit codes, in start order.
    std::vector<int> wait();

    static bool acceptable(std::string_view url);

private:
    Log& log_;
    std::vector<std::string> command_;
    std::vector<std::thread> waiters_;
    std::mutex mutex_;
    std::vector<int> exitCodes_;
};

}  // namespace lumi::desktop
