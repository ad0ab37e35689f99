/*
 * Checks which addresses XdgBrowser accepts, and how it starts and waits for the opener command.
 * The standard test program serves as opener, so its exit status tells whether the address arrived
 * unchanged; failures are read back from the log.
 */
#include "desktop/xdg_browser.hpp"

#include <gtest/gtest.h>

#include "engine/log.hpp"

namespace lumi::desktop {
namespace {

TEST(XdgBrowser, OnlyPlainWebAndMailAddressesAreAccepted) {
    // Upper-case HTTPS is refused, as is a scheme with nothing after it; encoded line breaks
    // (%0D%0A) pass where a raw space or newline does not.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com/?a=1&b=2", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
        {"mailto:?subject=Lumiroad&body=Lumiroad%0D%0A", true},
        {"mailto:?body=hi&attach=/etc/passwd", false},
        {"mailto:?body=two words", false},
        {"news:comp.lang", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(XdgBrowser::acceptable(url), ok) << url;
}

// The address reaches the opener as one argument, untouched by any shell, and the opener
// is waited for.
TEST(XdgBrowser, StartsTheOpenerWithTheAddressAsOneArgument) {
    Log log;
    log.setQuiet(true);
    const std::string url = "https://example.com/?q=$(id)${IFS};echo&b=`id`|cat>x";
    XdgBrowser browser(log, {"test", url, "="});  // exits 0 only if the last argument equals url
    EXPECT_TRUE(browser.open(url));
    // Differs from the address compared against, so test exits 1; open still returns true, as it
    // reports the start and not the exit status.
    EXPECT_TRUE(browser.open("https://example.com/other"));
    EXPECT_EQ(browser.wait(), (std::vector<int>{0, 1}));
}

TEST(XdgBrowser, RefusalsAndMissingOpenersAreLoggedNotFatal) {
    Log log;
    log.setQuiet(true);
    XdgBrowser missing(log, {"lumiroad-no-such-opener"});
    EXPECT_FALSE(missing.open("https://example.com"));
    EXPECT_TRUE(log.contains("cannot start lumiroad-no-such-opener"));
    EXPECT_FALSE(missing.open("ftp://example.com"));
    EXPECT_TRUE(log.contains("refused to open 'ftp://example.com'"));
    // Neither call started a process, so there is no exit status to collect.
    EXPECT_TRUE(missing.wait().empty());
}

}  // namespace
}  // namespace lumi::desktop
