#include "app/automation.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/prefs_json.hpp"

namespace lumi {

namespace {

struct CommandShape {
    int minArgs;
    int maxArgs;  // -1: any
};

const std::map<std::string, CommandShape, std::less<>>& commands() {
    static const std::map<std::string, CommandShape, std::less<>> table = {
        {"wait-frames", {1, 1}},
        {"wait-seconds", {1, 1}},
        {"wait-until-scene", {1, 2}},
        {"wait-until-pref", {2, 3}},
        {"load-scene", {1, 1}},
        {"click", {1, 1}},
        {"hold", {2, 2}},
        {"drag", {2, 2}},
        {"key", {1, 1}},
        {"key-hold", {2, 2}},
        {"call", {2, -1}},
        {"set-pref", {3, 3}},
        {"expect-pref", {2, 2}},
        {"expect-text", {1, -1}},
        {"expect-shown", {2, 2}},
        {"dump-scene", {1, 1}},
        {"dump-prefs", {1, 1}},
        {"screenshot", {1, 1}},
        {"log", {0, -1}},
        {"autopilot", {1, 1}},
    };
    return table;
}

std::optional<double> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string copy(s);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long> wholeNumber(std::string_view s) {
    auto v = number(s);
    if (!v || *v != std::floor(*v) || *v < 0) return std::nullopt;
    return static_cast<long>(*v);
}

// Splits on blanks; "double quotes" keep blanks inside a word.
std::vector<std::string> words(std::string_view text, bool& unterminated) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    unterminated = quoted;
    return out;
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

std::string valueText(const Prefs::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
    return std::get<std::string>(v);
}

std::string colorText(Color c) {
    return fmt::format("{:.3f},{:.3f},{:.3f},{:.3f}", c.r, c.g, c.b, c.a);
}

nlohmann::json dumpObject(const Object& o) {
    nlohmann::json j;
    j["path"] = o.path();
    j["shown"] = o.shown();
    j["active"] = o.activeSelf();
    j["tag"] = o.tag;
    if (auto* t = o.get<Text>()) {
        j["text"] = t->text;
        j["textColor"] = colorText(t->color);
    }
    if (auto* img = o.get<Image>()) {
        j["color"] = colorText(img->color);
        j["fill"] = img->fillAmount;
    }
    if (auto* c = o.get<Control>()) j["interactable"] = c->interactable;
    if (auto* v = o.get<ValueControl>()) j["value"] = v->value();
    if (auto* t = o.get<Toggle>()) j["isOn"] = t->isOn;
    std::vector<std::string> scripts;
    for (auto* s : o.getAll<Script>()) scripts.push_back(s->className());
    if (!scripts.empty()) j["scripts"] = scripts;
    nlohmann::json children = nlohmann::json::array();
    for (const auto& c : o.children()) children.push_back(dumpObject(*c));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

}  // namespace

ScriptParse parseAutomationScript(std::string_view text) {
    ScriptParse out;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const auto end = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        // A '#' outside quotes starts a comment.
        bool quoted = false;
        std::size_t cut = raw.size();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"') quoted = !quoted;
            if (raw[i] == '#' && !quoted) {
                cut = i;
                break;
            }
        }
        const std::string line = trim(raw.substr(0, cut));
        if (line.empty()) continue;
        bool unterminated = false;
        auto w = words(line, unterminated);
        auto fail = [&](const std::string& msg) {
            out.errors.push_back(fmt::format("line {}: {}", lineNo, msg));
        };
        if (unterminated) {
            fail("a quote is not closed");
            continue;
        }
        ScriptLine sl;
        sl.number = lineNo;
        sl.command = w.front();
        sl.args.assign(w.begin() + 1, w.end());
        const auto space = line.find_first_of(" \t");
        sl.rest = space == std::string::npos ? "" : trim(std::string_view(line).substr(space));
        auto it = commands().find(sl.command);
        if (it == commands().end()) {
            fail(fmt::format("unknown command '{}'", sl.command));
            continue;
        }
        const int n = static_cast<int>(sl.args.size());
        if (n < it->second.minArgs || (it->second.maxArgs >= 0 && n > it->second.maxArgs)) {
            fail(fmt::format(
                "'{}' takes {} word(s), got {}", sl.command,
                it->second.minArgs == it->second.maxArgs
                    ? std::to_string(it->second.minArgs)
                    : fmt::format(
                          "{} to {}", it->second.minArgs,
                          it->second.maxArgs < 0 ? "any" : std::to_string(it->second.maxArgs)),
                n));
            continue;
        }
        const std::string& c = sl.command;
        auto needNumber = [&](std::size_t i, bool whole) {
            if (i >= sl.args.size()) return;
            if (whole ? !wholeNumber(sl.args[i]) : !number(sl.args[i]) || *number(sl.args[i]) < 0)
                fail(fmt::format("'{}' is not a {}", sl.args[i],
                                 whole ? "whole number" : "number of seconds"));
        };
        if (c == "wait-frames") needNumber(0, true);
        if (c == "wait-seconds") needNumber(0, false);
        if (c == "wait-until-scene") needNumber(1, false);
        if (c == "wait-until-pref") needNumber(2, false);
        if (c == "hold" || c == "key-hold") needNumber(1, false);
        if (c == "drag" && !number(sl.args[1]))
            fail(fmt::format("'{}' is not a number", sl.args[1]));
        if ((c == "key" || c == "key-hold") && !keyFromName(sl.args[0]))
            fail(fmt::format("unknown key '{}'", sl.args[0]));
        if (c == "set-pref") {
            const auto& type = sl.args[0];
            if (type != "int" && type != "float" && type != "string") {
                fail(fmt::format("set-pref takes int, float or string, not '{}'", type));
            } else if (type == "int" && !parseArg(ArgType::Int, sl.args[2])) {
                fail(fmt::format("'{}' is not an int", sl.args[2]));
            } else if (type == "float" && !parseArg(ArgType::Float, sl.args[2])) {
                fail(fmt::format("'{}' is not a float", sl.args[2]));
            }
        }
        if (c == "expect-shown" && sl.args[1] != "true" && sl.args[1] != "false")
            fail(fmt::format("expect-shown takes true or false, not '{}'", sl.args[1]));
        if (c == "autopilot" && sl.args[0] != "on" && sl.args[0] != "off")
            fail(fmt::format("autopilot takes on or off, not '{}'", sl.args[0]));
        out.lines.push_back(std::move(sl));
    }
    return out;
}

AutomationRunner::AutomationRunner(Engine& engine, float dt, Hooks hooks)
    : engine_(engine), dt_(dt), hooks_(std::move(hooks)) {}

int AutomationRunner::run(const std::vector<ScriptLine>& lines) {
    for (const auto& line : lines) {
        if (!execute(line)) {
            engine_.log().line(failure_);
            return 1;
        }
        if (engine_.quitRequested()) break;
    }
    return 0;
}

bool AutomationRunner::fail(const ScriptLine& line, std::string message) {
    failure_ = fmt::format("script line {}: {}: {}", line.number, line.command, message);
    return false;
}

void AutomationRunner::step(int frames) {
    for (int i = 0; i < frames && !engine_.quitRequested(); ++i) {
        engine_.frame(dt_);
        if (hooks_.afterFrame) hooks_.afterFrame();
    }
}

bool AutomationRunner::waitUntil(const ScriptLine& line, double timeout,
                                 const std::function<bool()>& done,
                                 const std::function<std::string()>& describe) {
    const double end = engine_.clock().unscaledTime() + timeout;
    while (!done()) {
        if (engine_.clock().unscaledTime() >= end || engine_.quitRequested())
            return fail(line, fmt::format("timed out after {} s; {}", timeout, describe()));
        step();
    }
    return true;
}

Object* AutomationRunner::resolve(const ScriptLine& line, const std::string& path) {
    Object* o = engine_.find(path);
    if (!o)
        fail(line, fmt::format("no object at '{}' in scene '{}'", path, engine_.activeSceneName()));
    return o;
}

bool AutomationRunner::execute(const ScriptLine& line) {
    const auto& c = line.command;
    const auto& a = line.args;
    Input& input = engine_.input();
    const Vec2 screen = engine_.screenSize();

    if (c == "wait-frames") {
        step(static_cast<int>(*wholeNumber(a[0])));
        return true;
    }
    if (c == "wait-seconds") {
        const double end = engine_.clock().time() + *number(a[0]);
        // Game time at the fixed dt; a paused game (time scale 0) still ends by real time.
        const double realEnd = engine_.clock().unscaledTime() + *number(a[0]) + kDefaultTimeout;
        while (engine_.clock().time() + 1e-9 < end && engine_.clock().unscaledTime() < realEnd &&
               !engine_.quitRequested())
            step();
        return true;
    }
    if (c == "wait-until-scene") {
        const double timeout = a.size() > 1 ? *number(a[1]) : kDefaultTimeout;
        return waitUntil(
            line, timeout, [&] { return Engine::sameSceneName(engine_.activeSceneName(), a[0]); },
            [&] {
                return fmt::format("expected scene '{}', actual '{}'", a[0],
                                   engine_.activeSceneName());
            });
    }
    if (c == "wait-until-pref" || c == "expect-pref") {
        auto matches = [&](std::string& actual) {
            auto it = engine_.prefs().values().find(a[0]);
            if (it == engine_.prefs().values().end()) {
                actual = "(absent)";
                return a[1] == "(absent)";
            }
            actual = valueText(it->second);
            if (auto* f = std::get_if<float>(&it->second)) {
                auto want = number(a[1]);
                return want && std::abs(*want - *f) <= 1e-4 * std::max(1.0, std::abs(*want));
            }
            return actual == a[1];
        };
        std::string actual;
        if (c == "expect-pref") {
            if (matches(actual)) return true;
            return fail(line, fmt::format("{}: expected '{}', actual '{}'", a[0], a[1], actual));
        }
        const double timeout = a.size() > 2 ? *number(a[2]) : kDefaultTimeout;
        return waitUntil(
            line, timeout, [&] { return matches(actual); },
            [&] { return fmt::format("{}: expected '{}', actual '{}'", a[0], a[1], actual); });
    }
    if (c == "load-scene") {
        if (!engine_.sceneIndex(a[0])) return fail(line, fmt::format("no scene named '{}'", a[0]));
        engine_.loadScene(a[0]);
        step();
        return true;
    }
    if (c == "click" || c == "hold") {
        Object* o = resolve(line, a[0]);
        if (!o) return false;
        if (!o->shown()) return fail(line, fmt::format("'{}' is not shown", a[0]));
        const Vec2 at = UiLayout::screenRect(*o, screen).center();
        Object* hit = nullptr;
        Control* control = engine_.ui().controlAt(at, &hit);
        const bool reaches =
            control && (&control->object() == o || o->isDescendantOf(control->object()));
        if (!reaches) {
            return fail(
                line,
                fmt::format("'{}' cannot be pressed: the topmost thing at its centre is '{}'{}",
                            a[0], hit ? hit->path() : "nothing",
                            hit && !control ? " (not an interactable control)" : ""));
        }
        input.queueMouseMove(at);
        input.queueMouseButton(0, true);
        step();
        if (c == "hold") {
            const double end = engine_.clock().unscaledTime() + *number(a[1]);
            while (engine_.clock().unscaledTime() + 1e-9 < end && !engine_.quitRequested()) step();
        }
        input.queueMouseButton(0, false);
        step();
        return true;
    }
    if (c == "drag") {
        Object* o = resolve(line, a[0]);
        if (!o) return false;
        auto* control = o->get<ValueControl>();
        if (!control) return fail(line, fmt::format("'{}' is not a slider or scroll bar", a[0]));
        if (!o->shown()) return fail(line, fmt::format("'{}' is not shown", a[0]));
        const float target = static_cast<float>(*number(a[1]));
        const Rect r = UiLayout::screenRect(*o, screen);
        const Vec2 from = control->pointFor(r, control->value());
        const Vec2 to = control->pointFor(r, target);
        if (engine_.ui().controlAt(from) != control)
            return fail(line, fmt::format("'{}' cannot be grabbed: something covers it", a[0]));
        // Grab the handle, move in a few steps as a finger would, let go.
        input.queueMouseMove(from);
        input.queueMouseButton(0, true);
        step();
        constexpr int kSteps = 6;
        for (int i = 1; i <= kSteps; ++i) {
            input.queueMouseMove(from + (to - from) * (static_cast<float>(i) / kSteps));
            step();
        }
        input.queueMouseButton(0, false);
        step();
        return true;
    }
    if (c == "key" || c == "key-hold") {
        const Key k = *keyFromName(a[0]);
        input.queueKey(k, true);
        step();
        if (c == "key-hold") {
            const double end = engine_.clock().unscaledTime() + *number(a[1]);
            while (engine_.clock().unscaledTime() + 1e-9 < end && !engine_.quitRequested()) step();
        }
        input.queueKey(k, false);
        step();
        return true;
    }
    if (c == "call") {
        auto scripts = engine_.scriptsOfClass(a[0]);
        if (scripts.empty())
            return fail(line, fmt::format("no script of class '{}' is loaded", a[0]));
        Script* s = scripts.front();
        const Operation* o = s->operations().find(a[1]);
        if (!o) return fail(line, fmt::format("{} has no operation '{}'", a[0], a[1]));
        // Each argument is read as the type its parameter declares.
        const std::span<const std::string> texts(a.begin() + 2, a.end());
        if (texts.size() != o->params.size()) {
            if (o->params.empty())
                return fail(line, fmt::format("{}.{} takes no argument", a[0], a[1]));
            return fail(line, fmt::format("{}.{} takes {}{}", a[0], a[1],
                                          o->params.size() == 1 ? "a " : "", o->signature()));
        }
        std::vector<Arg> args;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto arg = parseArg(o->params[i], texts[i]);
            if (!arg)
                return fail(line,
                            fmt::format("'{}' is not a {}", texts[i], argTypeName(o->params[i])));
            args.push_back(std::move(*arg));
        }
        s->invoke(a[1], args);
        return true;
    }
    if (c == "set-pref") {
        Prefs& p = engine_.prefs();
        if (a[0] == "int") p.setInt(a[1], std::get<int>(*parseArg(ArgType::Int, a[2])));
        if (a[0] == "float") p.setFloat(a[1], std::get<float>(*parseArg(ArgType::Float, a[2])));
        if (a[0] == "string") p.setString(a[1], a[2]);
        return true;
    }
    if (c == "expect-text") {
        Object* o = resolve(line, a[0]);
        if (!o) return false;
        auto* t = o->get<Text>();
        if (!t) return fail(line, fmt::format("'{}' has no text", a[0]));
        // Everything after the path is the text; quotes keep outer blanks.
        std::string want;
        for (std::size_t i = 1; i < a.size(); ++i) want += (i > 1 ? " " : "") + a[i];
        if (t->text == want) return true;
        return fail(line, fmt::format("expected '{}', actual '{}'", want, t->text));
    }
    if (c == "expect-shown") {
        Object* o = resolve(line, a[0]);
        if (!o) return false;
        const bool want = a[1] == "true";
        if (o->shown() == want) return true;
        return fail(line, fmt::format("expected {}, actual {}", want, o->shown()));
    }
    if (c == "dump-scene" || c == "dump-prefs") {
        std::string text;
        if (c == "dump-scene") {
            nlohmann::json j;
            j["scene"] = engine_.activeSceneName();
            j["objects"] = nlohmann::json::array();
            for (Scene* s : engine_.loadedScenes())
                for (const auto& r : s->roots()) j["objects"].push_back(dumpObject(*r));
            // Names and texts are for reading: a stray byte in one need not be kept.
            text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        } else {
            text = prefsJson(engine_.prefs());
        }
        std::ofstream out(a[0]);
        out << text << '\n';
        if (!out) return fail(line, fmt::format("cannot write '{}'", a[0]));
        return true;
    }
    if (c == "screenshot") {
        std::string why = "no window: run with --offscreen to take screenshots";
        if (hooks_.screenshot && hooks_.screenshot(a[0], why)) return true;
        engine_.log().info("script line {}: screenshot skipped: {}", line.number, why);
        return true;
    }
    if (c == "log") {
        engine_.log().info("script: {}", line.rest);
        return true;
    }
    if (c == "autopilot") {
        std::string why = "the autopilot is not available in this scene";
        if (hooks_.autopilot && hooks_.autopilot(a[0] == "on", why)) return true;
        return fail(line, why);
    }
    return fail(line, "unknown command");
}

}  // namespace lumi
