#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class Engine;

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

// Reads and checks a whole script before anything runs.
ScriptParse parseAutomationScript(std::string_view text);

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

private:
    bool execute(const ScriptLine& line);
    bool fail(const ScriptLine& line, std::string message);
    void step(int frames = 1);
    bool waitUntil(const ScriptLine& line, double timeout, const std::function<bool()>& done,
                   const std::function<std::string()>& describe);
    class Object* resolve(const ScriptLine& line, const std::string& path);

    Engine& engine_;
    float dt_;
    Hooks hooks_;
    std::string failure_;
};

}  // namespace lumi
