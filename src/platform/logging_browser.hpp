#pragma once

#include <string>
#include <vector>

#include "platform/browser.hpp"

namespace lumi {

class Log;

// Headless runs and tests: the address goes to the log (and a list), nowhere else.
class LoggingBrowser : public Browser {
public:
    explicit LoggingBrowser(Log& log) : log_(log) {}
    bool open(std::string_view url) override;
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Log& log_;
    std::vector<std::string> opened_;
};

}  // namespace lumi
