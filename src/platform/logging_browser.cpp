/*
 * Answers each open request by logging and recording the address, and reports success.
 */
#include "platform/logging_browser.hpp"

#include "engine/log.hpp"

namespace lumi {

bool LoggingBrowser::open(std::string_view url) {
    log_.info("browser: open {}", url);
    opened_.emplace_back(url);
    return true;
}

}  // namespace lumi
