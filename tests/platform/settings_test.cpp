/*
 * Tests how settings are loaded from a shipped file with an optional override on top, and how web
 * addresses from them are checked and opened. Most tests are tables: each row writes an override,
 * loads both files and compares the values and the number of log lines. Two kinds of bad input are
 * told apart: most bad values discard the whole override, while a bad render preset only falls
 * back to auto. The last tests check addresses by themselves and the path from a page through the
 * settings to the browser service.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.hpp"
#include "platform/logging_browser.hpp"
#include "platform/settings.hpp"

namespace lumi {
namespace {

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        log.setQuiet(true);
        dir = std::filesystem::temp_directory_path() /
              ("lumiroad-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream is closed when its statement ends, so the file is complete before the
    // path is returned. An existing file of that name is replaced, which lets table rows reuse it.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // Each find() comparison adds 0 or 1, so this counts lines holding the fragment, not how often
    // it occurs in them.
    int logLines(std::string_view fragment) const {
        int n = 0;
        for (const auto& l : log.recent()) n += l.find(fragment) != std::string::npos;
        return n;
    }
    Log log;
    std::filesystem::path dir;
};

// Names web addresses only. Whatever a test sees for screenshots, adverts, lives or rendering
// without an override is therefore a built-in default.
constexpr const char* kShipped = R"({"web": {"privacyPolicy": "https://a.example/privacy",
    "store": "https://a.example/store", "maker": "https://a.example/maker", "otherGame": "https://a.example/other"}})";

// The settings of kShipped with `override` in the data folder, the log cleared before.
class SettingsOverride : public SettingsFiles {
protected:
    // The log is emptied just before loading, so the counts that follow belong to this load alone,
    // even when a table calls this many times.
    Settings overShipped(const char* override) {
        const auto shipped = write("shipped.json", kShipped);
        write("settings.json", override);
        log.clearRecent();
        return Settings::load(shipped, dir / "settings.json", log);
    }
};

// Format names ignore case, as "JPG" shows. An unknown name, a number, or a string where an object
// belongs each cost one log line and leave PNG. The store is checked in each row, and the last one
// shows that a good address beside a bad format isn't taken.
TEST_F(SettingsOverride, TheScreenshotFormatIsPngUnlessTheFileNamesAnother) {
    struct Case {
        const char* override;
        ScreenshotFormat format;
        int logged;
    };
    const Case cases[] = {
        {"{}", ScreenshotFormat::PNG, 0},
        {R"({"screenshots": {"format": "ppm"}})", ScreenshotFormat::PPM, 0},
        {R"({"screenshots": {"format": "JPG"}})", ScreenshotFormat::JPG, 0},
        {R"({"screenshots": {"format": "gif"}})", ScreenshotFormat::PNG, 1},
        {R"({"screenshots": {"format": 2}})", ScreenshotFormat::PNG, 1},
        {R"({"screenshots": "raw"})", ScreenshotFormat::PNG, 1},
        // A bad format spoils the file's addresses too.
        {R"({"web": {"store": "https://b.example/s"}, "screenshots": {"format": "bmp"}})",
         ScreenshotFormat::PNG, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        const Settings s = overShipped(c.override);
        EXPECT_EQ(s.screenshotFormat(), c.format);
        EXPECT_EQ(s.web().store, "https://a.example/store");
        EXPECT_EQ(logLines("is ignored"), c.logged);
    }
}

TEST_F(SettingsFiles, AdvertsFillQuicklyUnlessTheFileSaysOtherwise) {
    struct Case {
        const char* override;
        bool enabled;
        bool secondaryFills;
        float primaryLatency;
        bool testPanel;
        int logged;
    };
    // The default latency is read from a fresh AdRules, so changing the default doesn't break the
    // table.
    const AdRules fresh;
    // "ads" may be a plain boolean or an object. False only clears enabled and leaves the other
    // advert values at their defaults. Latency has limits at both ends: 2 is taken, -1 and 1e9 are
    // not.
    const Case cases[] = {
        {"{}", true, true, fresh.primary.latencySeconds, false, 0},
        {R"({"ads": false})", false, true, fresh.primary.latencySeconds, false, 0},
        {R"({"ads": {"secondary": {"fill": false}, "primary": {"latencySeconds": 2}}})", true,
         false, 2.f, false, 0},
        {R"({"ads": {"testPanel": true}})", true, true, fresh.primary.latencySeconds, true, 0},
        // Bad values spoil the whole file.
        {R"({"ads": {"primary": {"latencySeconds": -1}}})", true, true,
         fresh.primary.latencySeconds, false, 1},
        {R"({"ads": {"primary": {"latencySeconds": 1e9}}})", true, true,
         fresh.primary.latencySeconds, false, 1},
        {R"({"ads": {"secondary": {"fill": "yes"}}, "screenshots": {"format": "ppm"}})", true, true,
         fresh.primary.latencySeconds, false, 1},
        {R"({"ads": "off"})", true, true, fresh.primary.latencySeconds, false, 1},
    };
    const auto shipped = write("shipped.json", kShipped);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        write("settings.json", c.override);
        log.clearRecent();
        const Settings s = Settings::load(shipped, dir / "settings.json", log);
        EXPECT_EQ(s.ads().enabled, c.enabled);
        EXPECT_EQ(s.ads().secondary.fill, c.secondaryFills);
        // No row turns the primary's fill off, so it must stay on even where the secondary's is
        // switched off.
        EXPECT_TRUE(s.ads().primary.fill);
        EXPECT_FLOAT_EQ(s.ads().primary.latencySeconds, c.primaryLatency);
        EXPECT_EQ(s.ads().testPanel, c.testPanel);
        // Holds for the row asking for "ppm" as well: its bad secondary fill discards that request
        // too.
        EXPECT_EQ(s.screenshotFormat(), ScreenshotFormat::PNG);
        EXPECT_EQ(logLines("is ignored"), c.logged);
    }
}

TEST_F(SettingsFiles, TheDataFolderOverridesWhatItNamesAndABrokenFileChangesNothing) {
    // Valid, but past the size a settings file may have.
    const std::string padded =
        R"({"web": {"store": "https://b.example/s"}})" + std::string(Settings::kMaxBytes, ' ');
    struct Case {
        const char* override;  // nullptr: no file
        const char* store;
        const char* privacy;
        int logged;
    };
    // An absent file and an unknown key such as "later" are accepted without a word. Broken JSON,
    // a top level that isn't an object, invalid UTF-8 and 1e400, too large for a double, each
    // reject the file with one log line. The number does so even under a key nobody reads. Plain
    // http counts as a valid address.
    const Case cases[] = {
        {nullptr, "https://a.example/store", "https://a.example/privacy", 0},
        {R"({"web": {"store": "http://b.example/store"}})", "http://b.example/store",
         "https://a.example/privacy", 0},
        {R"({"web": {"store": "https://b.example/s", "privacyPolicy": "https://b.example/p"}, "later": 1})",
         "https://b.example/s", "https://b.example/p", 0},
        {R"({"web": {"store": "https://b.ex)", "https://a.example/store",
         "https://a.example/privacy", 1},
        {"[1, 2]", "https://a.example/store", "https://a.example/privacy", 1},
        {R"({"web": "https://b.example"})", "https://a.example/store", "https://a.example/privacy",
         1},
        // One bad address spoils the file: nothing of it is taken.
        {R"({"web": {"store": "https://b.example/s", "privacyPolicy": "file:///etc/passwd"}})",
         "https://a.example/store", "https://a.example/privacy", 1},
        {R"({"web": {"store": 42}})", "https://a.example/store", "https://a.example/privacy", 1},
        {"\xff\xfe garbage", "https://a.example/store", "https://a.example/privacy", 1},
        {R"({"web": {"store": "https://b.example/s"}, "n": 1e400})", "https://a.example/store",
         "https://a.example/privacy", 1},
        {padded.c_str(), "https://a.example/store", "https://a.example/privacy", 1},
    };
    const auto shipped = write("shipped.json", kShipped);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override ? c.override : "(none)");
        // Takes away the previous row's file, so a row without an override really runs without
        // one.
        std::filesystem::remove(dir / "settings.json");
        if (c.override) write("settings.json", c.override);
        log.clearRecent();
        const Settings s = Settings::load(shipped, dir / "settings.json", log);
        EXPECT_EQ(s.web().store, c.store);
        EXPECT_EQ(s.web().privacyPolicy, c.privacy);
        // No row names the maker, so the shipped address must come through whether the override is
        // merged or rejected.
        EXPECT_EQ(s.web().maker, "https://a.example/maker");
        EXPECT_EQ(logLines("is ignored"), c.logged);
    }
}

TEST_F(SettingsOverride, LivesTakeWholeNumbersInRangeOrKeepTheirDefaults) {
    struct Case {
        const char* override;
        int max, regenSeconds;
        int logged;
    };
    // Each value keeps its own default: setting max to 3 leaves the wait at 600. Numbers aren't
    // converted, so 1.5 isn't cut to 1 and the string "600" isn't read as a number. For max, 0 and
    // 100 are out of range while 3 and 8 are in.
    const Case cases[] = {
        {"{}", 5, 600, 0},
        {R"({"lives": {"max": 3}})", 3, 600, 0},
        {R"({"lives": {"max": 8, "regenSeconds": 60}})", 8, 60, 0},
        {R"({"lives": {"max": 0}})", 5, 600, 1},
        {R"({"lives": {"max": 100}})", 5, 600, 1},
        {R"({"lives": {"regenSeconds": 1.5}})", 5, 600, 1},
        {R"({"lives": {"regenSeconds": "600"}})", 5, 600, 1},
        {R"({"lives": 5})", 5, 600, 1},
        // A bad wait spoils the whole file, its other lives setting too.
        {R"({"lives": {"max": 2, "regenSeconds": -1}})", 5, 600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        const Settings s = overShipped(c.override);
        EXPECT_EQ(s.lives().max, c.max);
        EXPECT_EQ(s.lives().regenSeconds, c.regenSeconds);
        EXPECT_EQ(logLines("is ignored"), c.logged);
    }
}

// The preset the file asks for, and what is drawn with on a hardware and a software rasteriser.
TEST_F(SettingsOverride, TheRenderPresetIsTheFilesOrPickedByTheRasteriser) {
    struct Case {
        const char* override;
        RenderPreset asked;
        RenderPreset onHardware, onSoftware;
        int logged;
    };
    using P = RenderPreset;
    // Unlike format names, preset names are case-sensitive: "Software" ends up as auto. A preset
    // named outright wins over the rasteriser, so "full" stays full even on a software one.
    const Case cases[] = {
        {"{}", P::Auto, P::Full, P::Software, 0},
        {R"({"render": {"preset": "auto"}})", P::Auto, P::Full, P::Software, 0},
        {R"({"render": {"preset": "full"}})", P::Full, P::Full, P::Full, 0},
        {R"({"render": {"preset": "software"}})", P::Software, P::Software, P::Software, 0},
        {R"({"render": {}})", P::Auto, P::Full, P::Software, 0},
        // Anything else is auto, said once; the rest of the file still counts.
        {R"({"render": {"preset": "Software"}})", P::Auto, P::Full, P::Software, 1},
        {R"({"render": {"preset": "fast"}})", P::Auto, P::Full, P::Software, 1},
        {R"({"render": {"preset": 1}})", P::Auto, P::Full, P::Software, 1},
        {R"({"render": "software"})", P::Auto, P::Full, P::Software, 1},
        {R"({"render": {"preset": "low"}, "screenshots": {"format": "ppm"}})", P::Auto, P::Full,
         P::Software, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        const Settings s = overShipped(c.override);
        EXPECT_EQ(s.renderPreset(), c.asked);
        // The choice is made from the renderer's name. llvmpipe and softpipe are Mesa's software
        // rasterisers and must both lead to the same preset.
        EXPECT_EQ(chooseRenderPreset(s.renderPreset(), "AMD Radeon RX 6600 (radeonsi)"),
                  c.onHardware);
        EXPECT_EQ(chooseRenderPreset(s.renderPreset(), "llvmpipe (LLVM 15.0.6, 256 bits)"),
                  c.onSoftware);
        EXPECT_EQ(chooseRenderPreset(s.renderPreset(), "softpipe"), c.onSoftware);
        EXPECT_EQ(logLines("\"render.preset\""), c.logged);
        // The "is ignored" line goes with a rejected file, so its absence shows that a bad preset
        // doesn't reject this one.
        EXPECT_EQ(logLines("is ignored"), 0);
    }
    // Loads the table's last override once more to show that its format is taken although its
    // preset is bad.
    EXPECT_EQ(overShipped(R"({"render": {"preset": "low"}, "screenshots": {"format": "ppm"}})")
                  .screenshotFormat(),
              ScreenshotFormat::PPM);
}

// The override doesn't exist either, yet the count stays at one: only the shipped file is reported
// as missing. The addresses are then left empty.
TEST_F(SettingsFiles, AMissingShippedFileIsSaidOnce) {
    const Settings s = Settings::load(dir / "none.json", dir / "settings.json", log);
    EXPECT_TRUE(s.web().store.empty());
    EXPECT_EQ(logLines("is missing"), 1);
}

TEST_F(SettingsFiles, TheShippedSettingsAreValid) {
    // Reads the real file from the source tree. The fixture's folder is empty, so no override can
    // cover up a mistake in it.
    const Settings s =
        Settings::load(std::filesystem::path(LUMI_SOURCE_DIR) / "assets/settings.json",
                       dir / "settings.json", log);
    for (WebPage page :
         {WebPage::PrivacyPolicy, WebPage::Store, WebPage::Maker, WebPage::OtherGame})
        EXPECT_TRUE(isWebAddress(s.web().of(page)));
    // The address checks cover only the four pages; an empty log shows that loading had nothing to
    // say about the other settings either.
    EXPECT_TRUE(log.recent().empty());
}

TEST(WebAddress, OnlyHttpAndHttpsWithNothingHidden) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com/x?y=1", true},
        {"http://example.com", true},
        {"https://", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"https://a.com/ b", false},
        {"https://a.com/\n--x", false},
        {"HTTPS://example.com", false},
        {"", false},
        // the host must be a host name or an address
        {"http://-x", false},
        {"http://x-", false},
        {"http://a..b/", false},
        {"http://.a.com", false},
        {"http://a.com./", false},
        {"http://under_score.com", false},
        {"http://xn--bcher-kva.example/", true},
        {"http://localhost:8080/x", true},
        {"http://a.com:0/", false},
        {"http://a.com:65536/", false},
        {"http://a.com:/", false},
        {"http://a.com:8x/", false},
        {"http://192.168.1.20/x", true},
        {"http://999.1.1.1/", false},
        {"http://1.2.3/", false},
        {"http://[::1]:8080/x", true},
        {"http://[2001:db8::1]", true},
        {"http://[::g]/", false},
        {"http://[::1/", false},
        {"http://a.com#x", true},
        {"http://?q=1", false},
        // nothing that hides where the address goes
        {"http://bank.com@evil.example/", false},
        {"https://a.com/\xe2\x80\xaetxt.exe", false},  // right-to-left override
        {"https://a.com/\xe2\x80\x8b", false},         // zero-width space
        {"https://a.com/caf\xc3\xa9", false},          // raw UTF-8: only encoded bytes pass
        {"https://a.com/caf%C3%A9", true},
        {"https://a.com/\x7f", false},
        {"https://a.com/\t", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWebAddress(c.url), c.ok) << c.url;
    EXPECT_TRUE(isWebAddress("https://a.com/" + std::string(kMaxWebAddress - 14, 'x')));
    EXPECT_FALSE(isWebAddress("https://a.com/" + std::string(kMaxWebAddress - 13, 'x')));
}

TEST(WebPages, OpenThroughTheBrowserService) {
    Log log;
    log.setQuiet(true);
    Engine engine(log, nullptr);
    // Without a Settings service there is no address to look up, so the call returns false and
    // logs why.
    EXPECT_FALSE(openWebPage(engine, WebPage::Store));
    EXPECT_TRUE(log.contains("cannot open the store page: no settings"));
    // Only the store gets an address. The maker's stays empty, which is why opening that page
    // fails below.
    engine.addService(std::make_unique<Settings>()).web().store = "https://example.com/store";
    auto& browser = engine.addService<Browser>(std::make_unique<LoggingBrowser>(log));
    EXPECT_TRUE(openWebPage(engine, WebPage::Store));
    EXPECT_FALSE(openWebPage(engine, WebPage::Maker));
    // The refused maker page must not reach the browser at all, not even as an empty address.
    EXPECT_EQ(browser.opened(), (std::vector<std::string>{"https://example.com/store"}));
}

}  // namespace
}  // namespace lumi
