/*
 * Checks that analytics events reach a JSON-lines file, a log or a registered service. The fixture
 * gives each test an empty temporary folder, a quiet log and a fixed clock, so whole lines can be
 * compared as text. Events go in through logEvent and come back two ways: contents() shows the raw
 * bytes, FileAnalytics::read the parsed events.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.hpp"
#include "platform/analytics.hpp"

namespace lumi {
namespace {

class AnalyticsLog : public ::testing::Test {
protected:
    void SetUp() override {
        log.setQuiet(true);
        // The process id in the name keeps test processes running side by side out of each other's
        // files.
        dir = std::filesystem::temp_directory_path() /
              ("lumiroad-analytics-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / "analytics.jsonl";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string contents() const {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The half second is exact in binary, so the expected JSON needs no rounding.
    static double fixedClock() { return 1700000000.5; }

    Log log;
    std::filesystem::path dir, file;
};

TEST_F(AnalyticsLog, EventsAreAppendedOneLineEachAndSurviveANewRun) {
    {
        // The inner scope destroys this writer before the next one opens the same file, as a
        // restart would.
        FileAnalytics a(file, log, fixedClock);
        a.logEvent("menu", {{"levels", 0}});
        // Written through at once: a crash now loses nothing.
        EXPECT_EQ(contents(),
                  "{\"event\":\"menu\",\"params\":{\"levels\":0},\"time\":1700000000.5}\n");
        a.logEvent("levels", {{"levels", 12}});
    }
    FileAnalytics again(file, log, fixedClock);  // the next launch
    again.logEvent("levels", {{"levels", 13}});
    const auto events = FileAnalytics::read(file);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "menu");
    EXPECT_EQ(events[1].params, (EventParams{{"levels", 12}}));
    EXPECT_EQ(events[2].params, (EventParams{{"levels", 13}}));
}

TEST_F(AnalyticsLog, ALineCutShortByACrashIsKeptAndTheNextEventStartsAfresh) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // writer opens it.
    std::ofstream(file) << "{\"event\":\"menu\",\"params\":{\"levels\":1}}\n{\"event\":\"lev";
    FileAnalytics a(file, log, fixedClock);
    a.logEvent("levels", {{"levels", 2}});
    // rfind from position 0 that returns 0 means "starts with": the fragment stays and only gains
    // a newline.
    EXPECT_EQ(
        contents().rfind("{\"event\":\"menu\",\"params\":{\"levels\":1}}\n{\"event\":\"lev\n", 0),
        0u);
    const auto events = FileAnalytics::read(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "levels");
    EXPECT_TRUE(log.contains("cut-off line"));
}

TEST_F(AnalyticsLog, AnUnwritablePlaceCostsOneLogLine) {
    FileAnalytics a(dir / "missing-folder" / "analytics.jsonl", log, fixedClock);
    a.logEvent("menu", {{"levels", 0}});
    a.logEvent("menu", {{"levels", 0}});
    int lines = 0;
    for (const auto& l : log.recent())
        lines += l.find("analytics: cannot open") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(AnalyticsService, TheEngineSendsThroughItsServiceOrLogs) {
    Log log;
    log.setQuiet(true);
    Engine engine(log, nullptr);
    logEvent(engine, "menu", {{"levels", 3}});
    EXPECT_TRUE(log.contains("analytics (no service): menu levels=3"));
    // Registered after the first event, so a single stored event shows that the logged one isn't
    // sent again.
    auto& memory = engine.addService<Analytics>(std::make_unique<MemoryAnalytics>());
    logEvent(engine, "levels", {{"levels", 4}});
    ASSERT_EQ(memory.events().size(), 1u);
    EXPECT_EQ(memory.events()[0].name, "levels");
}

}  // namespace
}  // namespace lumi
