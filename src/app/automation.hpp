#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class Engine;
class Object;

// One line of an automation script: a command and its words ("quoted words" may hold
// spaces). `#` starts a comment.
struct ScriptLine {
    int number = 0;
    std::string command;
    std::vector<std::string> args;
    std::string rest;  // everything after the command, for free text
};

struct ScriptParse {
    std::vector<ScriptLine> lines;
    std::vector<std::string> errors;  // "line N: …"
};

// Reads and checks a whole script before anything runs. Needs no engine.
ScriptParse parseAutomationScript(std::string_view text);

// What a word of a command must be; checked when the script is read.
enum class ScriptWord {
    Text,       // anything
    Frames,     // a whole number of frames, 0 to kMaxFrames
    Seconds,    // seconds of time, 0 to kMaxSeconds
    Number,     // a finite number, at most kMaxNumber either way
    Level,      // a level of the grid, 1 to its size
    Key,        // a key's name
    TrueFalse,  // true or false
    OnOff,      // on or off
    PrefType,   // int, float or string
};

class AutomationRunner;

// One command of the script language. Adding a command is one row of scriptCommands().
struct ScriptCommand {
    std::string_view name;
    std::vector<ScriptWord> words;  // what each word must be
    int optional = 0;               // how many of the last `words` may be left out
    bool freeText = false;          // any number of further words
    // A check beyond the words' own kinds, when the script is read: empty when fine.
    std::string (*check)(const ScriptLine&) = nullptr;
    // Carries the line out; false after the runner's fail().
    bool (*run)(AutomationRunner&, const ScriptLine&) = nullptr;
};

// Every command, in the order the README lists them.
const std::vector<ScriptCommand>& scriptCommands();

// Whether `line` fits its command: empty when it does, else why not (without the line's number).
std::string checkScriptLine(const ScriptLine& line);

inline constexpr long kMaxFrames = 1'000'000;  // four and a half hours at 60 frames a second
inline constexpr double kMaxSeconds = 86'400;  // a day
inline constexpr double kMaxNumber = 1e6;

// The automation runner: drives the real game, frame by frame at a fixed dt, through the
// same pointer, key and operation paths a player's input takes.
class AutomationRunner {
public:
    struct Hooks {
        // Writes a picture of the current frame; false (with a reason) when there is none.
        std::function<bool(const std::filesystem::path&, std::string& why)> screenshot;
        // Turns the autopilot on or off; false (with a reason) when it cannot.
        std::function<bool(bool on, std::string& why)> autopilot;
        // Called after every frame the runner steps (a front end presents it).
        std::function<void()> afterFrame;
    };

    AutomationRunner(Engine& engine, float dt, Hooks hooks = {});

    // Runs the lines in order. Returns 0 when every line passed; otherwise reports the
    // failing line (number, expected and actual) and returns 1.
    int run(const std::vector<ScriptLine>& lines);
    const std::string& failure() const { return failure_; }

    static constexpr double kDefaultTimeout = 30.0;

    // --- for the commands' actions ---
    Engine& engine() { return engine_; }
    const Hooks& hooks() const { return hooks_; }
    // Records the failure of `line`; always false.
    bool fail(const ScriptLine& line, std::string message);
    void step(long frames = 1);
    // Steps until `seconds` of unscaled time have passed.
    void stepFor(double seconds);
    bool waitUntil(const ScriptLine& line, double timeout, const std::function<bool()>& done,
                   const std::function<std::string()>& describe);
    // The object at `path`; null after fail() when there is none.
    Object* resolve(const ScriptLine& line, const std::string& path);
    // Where the last expect-played left the mixer's record of starts.
    std::uint64_t playedMark = 0;

private:
    bool execute(const ScriptLine& line);

    Engine& engine_;
    float dt_;
    Hooks hooks_;
    std::string failure_;
};

}  // namespace lumi
