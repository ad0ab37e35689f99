/*
 * Checks the automation script language from both ends: the parser, which must refuse bad words
 * when a script is read, and the runner, which must refuse them even if the parser was passed by.
 * Most cases feed one line to the parser and compare the first error with an expected piece of
 * text. A further test holds the README to the list of commands, so a new command needs its entry
 * there.
 */
#include "app/automation.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/engine.hpp"

namespace lumi {
namespace {

// The first error of parsing `text`, or "" when it is accepted.
std::string firstError(const std::string& text) {
    // Only the first error is returned, which is enough for one-line scripts with a single fault.
    const auto parsed = parseAutomationScript(text);
    return parsed.errors.empty() ? "" : parsed.errors.front();
}

TEST(AutomationScript, EveryWordIsCheckedWhenTheScriptIsRead) {
    struct Case {
        const char* line;
        const char* error;  // "" when the line is fine
    };
    // Limits are tested in pairs, the last accepted value and the first refused one: 1000000 and
    // 1000001 frames, 86400 and 86401 seconds, level 104 and 105. Values such as 1e30 and 2.5 show
    // that a whole word must be a number, since reading just the leading digits would accept them
    // as 1 and 2.
    const Case cases[] = {
        {"wait-frames 0", ""},
        {"wait-frames 1000000", ""},
        // Counts past any sane run, or past what a long holds, are refused, not wrapped.
        {"wait-frames 1000001", "line 1: '1000001' is not a whole number of frames"},
        {"wait-frames 99999999999999999999999", "is not a whole number of frames"},
        {"wait-frames 1e30", "'1e30' is not a whole number"},
        {"wait-frames -1", "'-1' is not a whole number"},
        {"wait-frames +5", "'+5' is not a whole number"},
        {"wait-frames 2.5", "'2.5' is not a whole number"},
        {"wait-frames \" 5\"", "' 5' is not a whole number"},
        {"wait-seconds 0.5", ""},
        {"wait-seconds 86400", ""},
        {"wait-seconds 86401", "'86401' is not a number of seconds from 0 to 86400"},
        {"wait-seconds nan", "'nan' is not a number of seconds"},
        {"wait-seconds inf", "'inf' is not a number of seconds"},
        {"wait-seconds 1e400", "'1e400' is not a number of seconds"},
        {"wait-seconds -0.1", "'-0.1' is not a number of seconds"},
        {"wait-until-scene MainMenu", ""},
        {"wait-until-scene MainMenu 1e308", "'1e308' is not a number of seconds"},
        {"wait-until-pref key 1 nan", "'nan' is not a number of seconds"},
        {"hold Canvas/Button 1e99", "'1e99' is not a number of seconds"},
        {"key-hold up -3", "'-3' is not a number of seconds"},
        {"drag Canvas/Slider 0.25", ""},
        {"drag Canvas/Slider -inf", "'-inf' is not a number"},
        {"drag Canvas/Slider 1e7", "'1e7' is not a number"},
        {"call Fading StartFade \"\" false", ""},  // the operation's own types are read at run
        {"play-level 104", ""},
        {"play-level 0", "'0' is not a level from 1 to 104"},
        {"play-level 105", "'105' is not a level from 1 to 104"},
        {"set-pref int key 2147483647", ""},
        {"set-pref int key 2147483648", "'2147483648' is not an int"},
        {"set-pref int key 7.5", "'7.5' is not an int"},
        {"set-pref float key 1e39", "'1e39' is not a float"},
        {"set-pref float key nan", "'nan' is not a float"},
        {"set-pref string key anything", ""},
        {"set-pref double key 1", "set-pref takes int, float or string, not 'double'"},
        {"expect-shown Canvas/Title maybe", "expect-shown takes true or false, not 'maybe'"},
        {"autopilot sometimes", "autopilot takes on or off, not 'sometimes'"},
        {"key hyperspace", "unknown key 'hyperspace'"},
        {"wait-frames", "'wait-frames' takes 1 word(s), got 0"},
        {"wait-until-scene a 1 2", "'wait-until-scene' takes 1 to 2 word(s), got 3"},
        {"expect-text", "'expect-text' takes 1 to any word(s), got 0"},
        {"teleport home", "unknown command 'teleport'"},
        {"log \"unclosed", "a quote is not closed"},
    };
    for (const auto& c : cases) {
        const std::string error = firstError(c.line);
        // Good lines need an exact comparison: searching for an empty string succeeds in any text,
        // so the branch below would pass even if the line were refused.
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << c.line;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " -> " << error;
        }
    }
}

TEST(AutomationScript, ErrorsNameTheirLineAndEveryBadLineIsReported) {
    const auto parsed = parseAutomationScript(
        "# a comment\n\nwait-frames 1\nwait-frames 1e30\nlog ok # tail\nwait-seconds nan\n");
    // These size checks stop the test at once, because the indexing after them would otherwise
    // read past the end.
    ASSERT_EQ(parsed.errors.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with its line number.
    EXPECT_EQ(parsed.errors[0].rfind("line 4: ", 0), 0u) << parsed.errors[0];
    EXPECT_EQ(parsed.errors[1].rfind("line 6: ", 0), 0u) << parsed.errors[1];
    ASSERT_EQ(parsed.lines.size(), 2u);
    EXPECT_EQ(parsed.lines[1].number, 5);
    // The comment after the command is cut off, together with the space before it.
    EXPECT_EQ(parsed.lines[1].rest, "ok");
}

TEST(AutomationScript, TheReadmeDocumentsEveryCommand) {
    std::ifstream in(std::string(LUMI_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    // Reading through the buffer leaves the state of the file stream alone, so this tells whether
    // the file could be opened.
    ASSERT_TRUE(in) << "no README";
    for (const auto& c : scriptCommands())
        EXPECT_NE(text.str().find(fmt::format("| `{}", c.name)), std::string::npos) << c.name;
}

// A line handed to the runner without the parser is held to the same rules.
TEST(AutomationRunner, RefusesALineTheParserWouldRefuse) {
    Log log;
    log.setQuiet(true);
    Engine engine(log, nullptr);
    engine.registerScene("Empty", [](Scene&) {});
    engine.loadScene("Empty");
    AutomationRunner runner(engine, 1.f / 60.f);
    // Built by hand, with the words already split, so no parser check has taken place. The number
    // 7 is arbitrary but must come back in the failure text.
    ScriptLine line;
    line.number = 7;
    line.command = "wait-frames";
    line.args = {"1e30"};
    // A refused line makes the run return 1, and the reason is then read from failure().
    EXPECT_EQ(runner.run({line}), 1);
    EXPECT_NE(runner.failure().find("script line 7: wait-frames: '1e30' is not a whole number"),
              std::string::npos)
        << runner.failure();
}

}  // namespace
}  // namespace lumi
