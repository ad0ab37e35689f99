/*
 * Runs a test script against the game: the text is cut into lines of words, checked against a
 * table of commands, then carried out by driving the engine frame by frame. A line is checked when
 * parsed and again just before it runs, so the actions take their words' values without testing
 * them a second time. Actions may feed input, change preferences or scenes, or compare what the
 * game holds with what the line expects. Frames go through one function, which also calls the
 * after-frame hook. A failed action stores one message and returns false, which ends the run with
 * the result 1.
 */
#include "app/automation.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>

#include <unistd.h>

#include "engine/engine.hpp"
#include "engine/prefs_json.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/lives.hpp"
#include "platform/settings.hpp"
#include "platform/wall_clock.hpp"
#include "scenes/course_format.hpp"

namespace lumi {

namespace {

// A whole decimal number in [min, max], digits only: no sign, point or exponent.
std::optional<long> wholeNumber(std::string_view s, long min, long max) {
    long v = 0;
    // from_chars takes a leading minus by itself, so "-0" would pass a range that starts at 0
    // without this test. Leading zeros are let through: "007" is 7.
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the word, or "12x" would count as 12. A number too
    // large for a long comes back as an error code, not as a wrapped value.
    if (ec != std::errc() || p != s.data() + s.size() || v < min || v > max) return std::nullopt;
    return v;
}

// A finite number in [min, max], the whole word, independent of the locale.
std::optional<double> number(std::string_view s, double min = -kMaxNumber,
                             double max = kMaxNumber) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan". A NaN compares false with both bounds and would slip
    // through the range test, hence isfinite(). Exponents are allowed here: "1e3" is 1000.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) ||
        v < min || v > max)
        return std::nullopt;
    return v;
}

// The values of words that checkScriptLine() has passed.
long frames(std::string_view s) {
    // value() throws on a word that does not parse, so a new caller must give the word the kind
    // Frames in the command table, with the same limits as here.
    return wholeNumber(s, 0, kMaxFrames).value();
}
double seconds(std::string_view s) {
    return number(s, 0, kMaxSeconds).value();
}
double timeout(const ScriptLine& line, std::size_t index) {
    // `index` is the place of the optional last word: "wait-until-scene MainMenu 30" has it at 1
    // and waits up to 30 s, while "wait-until-scene MainMenu" falls back to the default.
    return line.args.size() > index ? seconds(line.args[index]) : AutomationRunner::kDefaultTimeout;
}

// Why `word` is not of `kind`; empty when it is.
std::string checkWord(std::string_view command, ScriptWord kind, const std::string& word) {
    // Each kind tests with the same parser and limits that the action later uses to read the
    // value. If the two drift apart, an action would dereference an empty optional.
    switch (kind) {
        case ScriptWord::Text:
            return {};
        case ScriptWord::Frames:
            if (wholeNumber(word, 0, kMaxFrames)) return {};
            return fmt::format("'{}' is not a whole number of frames from 0 to {}", word,
                               kMaxFrames);
        case ScriptWord::Seconds:
            if (number(word, 0, kMaxSeconds)) return {};
            return fmt::format("'{}' is not a number of seconds from 0 to {}", word, kMaxSeconds);
        case ScriptWord::Number:
            if (number(word)) return {};
            return fmt::format("'{}' is not a number from {} to {}", word, -kMaxNumber, kMaxNumber);
        case ScriptWord::Level:
            if (wholeNumber(word, 1, kCourseCount)) return {};
            return fmt::format("'{}' is not a level from 1 to {}", word, kCourseCount);
        case ScriptWord::Key:
            if (keyFromName(word)) return {};
            return fmt::format("unknown key '{}'", word);
        case ScriptWord::TrueFalse:
            if (word == "true" || word == "false") return {};
            return fmt::format("{} takes true or false, not '{}'", command, word);
        case ScriptWord::OnOff:
            if (word == "on" || word == "off") return {};
            return fmt::format("{} takes on or off, not '{}'", command, word);
        case ScriptWord::PrefType:
            if (word == "int" || word == "float" || word == "string") return {};
            return fmt::format("{} takes int, float or string, not '{}'", command, word);
    }
    return "unknown kind of word";
}

// Splits on blanks; "double quotes" keep blanks inside a word.
std::vector<std::string> words(std::string_view text, bool& unterminated) {
    std::vector<std::string> out;
    std::string cur;
    // `any` records that a word has begun even if it has no characters yet. That lets "" stand for
    // an empty word, as in set-pref string name "", while a run of blanks gives no words.
    bool quoted = false, any = false;
    for (char c : text) {
        // Quotes are dropped wherever they stand and do not split a word: ab"c d"e is the single
        // word abc de. There is no escape, so a word cannot contain a double quote.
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
    // The last word has no blank after it to push it out.
    if (any) out.push_back(cur);
    unterminated = quoted;
    return out;
}

std::string trim(std::string_view s) {
    // The carriage return is stripped for scripts with CRLF line ends. words() splits on spaces
    // and tabs alone, so it would otherwise stick to the last word of the line.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

std::string valueText(const Prefs::Value& v) {
    // The text form is what scripts compare against and what failure messages print. A value that
    // is neither int nor float is taken to be a string, so a further type in Prefs::Value needs a
    // branch here or the last get throws.
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
    return std::get<std::string>(v);
}

std::string colorText(Color c) {
    return fmt::format("{:.3f},{:.3f},{:.3f},{:.3f}", c.r, c.g, c.b, c.a);
}

// Describes one object and, by recursion, everything below it, children in their own order. A
// component's keys appear just when the object has that component, so a missing "text" means no
// Text and not an empty one.
nlohmann::json dumpObject(const Object& o) {
    nlohmann::json j;
    j["path"] = o.path();
    j["shown"] = o.shown();
    j["active"] = o.activeSelf();
    j["tag"] = o.tag;
    // Where a world object stands in its parent; widgets have their rects instead.
    if (!o.get<UiRect>())
        j["localPosition"] = {o.localPosition.x, o.localPosition.y, o.localPosition.z};
    if (auto* t = o.get<Text>()) {
        j["text"] = t->text;
        j["textColor"] = colorText(t->color);
    }
    if (auto* img = o.get<Image>()) {
        j["color"] = colorText(img->color);
        j["fill"] = img->fillAmount;
    }
    if (auto* c = o.get<Control>()) j["interactable"] = c->interactable;
    // A renderer may have no material, in which case both the texture and the colour are left out.
    if (auto* r = o.get<MeshRenderer>(); r && r->sharedMaterial()) {
        const Material& m = *r->sharedMaterial();
        if (auto t = m.texture()) j["texture"] = t->name;
        j["materialColor"] = colorText(m.color());
    }
    if (auto* v = o.get<ValueControl>()) j["value"] = v->value();
    if (auto* t = o.get<Toggle>()) j["isOn"] = t->isOn;
    std::vector<std::string> scripts;
    for (auto* s : o.getAll<Script>()) scripts.push_back(s->className());
    // Empty script and child lists are omitted to keep the dump short; a reader must treat a
    // missing key as an empty list.
    if (!scripts.empty()) j["scripts"] = scripts;
    nlohmann::json children = nlohmann::json::array();
    for (const auto& c : o.children()) children.push_back(dumpObject(*c));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

// --- the commands' actions ---

// The preference `key` holds `want` (floats within 1e-4); `actual` says what it holds.
bool prefMatches(Engine& engine, const std::string& key, const std::string& want,
                 std::string& actual) {
    // The stored type decides how the texts are compared: an int or string must match character
    // for character, so "1.0" does not match an int 1, while a float is compared as a number.
    auto it = engine.prefs().values().find(key);
    if (it == engine.prefs().values().end()) {
        actual = "(absent)";
        // A script can write (absent) as the expected value to require that the key has not been
        // set.
        return want == "(absent)";
    }
    actual = valueText(it->second);
    if (auto* f = std::get_if<float>(&it->second)) {
        // The range is widened to that of a double because the default limits are meant for script
        // numbers, and a stored float may lie outside them.
        const auto w =
            number(want, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        // The tolerance is absolute up to 1 and relative above it: an expected 0.2 accepts a
        // difference of 0.0001, an expected 5000 one of 0.5. A word that is not a number matches
        // no float.
        return w && std::abs(*w - *f) <= 1e-4 * std::max(1.0, std::abs(*w));
    }
    return actual == want;
}

bool waitUntilPref(AutomationRunner& r, const ScriptLine& line) {
    const auto& a = line.args;
    // Both lambdas share this string. waitUntil() asks for the description straight after a failed
    // test, so the message shows the value that test saw.
    std::string actual;
    return r.waitUntil(
        line, timeout(line, 2), [&] { return prefMatches(r.engine(), a[0], a[1], actual); },
        [&] { return fmt::format("{}: expected '{}', actual '{}'", a[0], a[1], actual); });
}

bool expectPref(AutomationRunner& r, const ScriptLine& line) {
    const auto& a = line.args;
    std::string actual;
    if (prefMatches(r.engine(), a[0], a[1], actual)) return true;
    return r.fail(line, fmt::format("{}: expected '{}', actual '{}'", a[0], a[1], actual));
}

// A press at the centre of the control at the line's path, held for `held` seconds.
bool press(AutomationRunner& r, const ScriptLine& line, double held) {
    // Goes through the same input queue as a player's mouse, so a control that is hidden or
    // covered fails the line instead of being triggered behind the player's back.
    const auto& path = line.args[0];
    Object* o = r.resolve(line, path);
    // resolve() has already stored the failure message, so returning false is enough.
    if (!o) return false;
    if (!o->shown()) return r.fail(line, fmt::format("'{}' is not shown", path));
    Engine& engine = r.engine();
    const Vec2 at = UiLayout::screenRect(*o, engine.screenSize()).center();
    Object* hit = nullptr;
    // `hit` receives the topmost thing at the point even when that is no control, which lets the
    // message below name what is in the way.
    Control* control = engine.ui().controlAt(at, &hit);
    // The path may name the control itself or something inside it, such as the label of a button:
    // a press there lands on the control above it.
    const bool reaches =
        control && (&control->object() == o || o->isDescendantOf(control->object()));
    if (!reaches) {
        return r.fail(
            line, fmt::format("'{}' cannot be pressed: the topmost thing at its centre is '{}'{}",
                              path, hit ? hit->path() : "nothing",
                              hit && !control ? " (not an interactable control)" : ""));
    }
    // The move is queued ahead of the button so that the press happens at the new position. A
    // frame runs between press and release, so the game sees the button down even when `held` is
    // 0: stepFor(0) adds no frames, and a click takes two in total. Nothing below uses `o` or
    // `control`, which may be gone once a click has changed the scene.
    engine.input().queueMouseMove(at);
    engine.input().queueMouseButton(0, true);
    r.step();
    r.stepFor(held);
    engine.input().queueMouseButton(0, false);
    r.step();
    return true;
}

bool drag(AutomationRunner& r, const ScriptLine& line) {
    const auto& path = line.args[0];
    Object* o = r.resolve(line, path);
    if (!o) return false;
    auto* control = o->get<ValueControl>();
    if (!control) return r.fail(line, fmt::format("'{}' is not a slider or scroll bar", path));
    if (!o->shown()) return r.fail(line, fmt::format("'{}' is not shown", path));
    Engine& engine = r.engine();
    Input& input = engine.input();
    // The line's check has already read this word as a Number, so the optional holds a value.
    const float target = static_cast<float>(*number(line.args[1]));
    const Rect rect = UiLayout::screenRect(*o, engine.screenSize());
    // The handle's present place and its goal are both worked out before the first frame, from the
    // same rectangle. The control moves during the drag, and reading its value later would shift
    // the path.
    const Vec2 from = control->pointFor(rect, control->value());
    const Vec2 to = control->pointFor(rect, target);
    // Stricter than press(): the topmost control at the handle must be this very one, since
    // grabbing a parent or a neighbour would move something else.
    if (engine.ui().controlAt(from) != control)
        return r.fail(line, fmt::format("'{}' cannot be grabbed: something covers it", path));
    // Grab the handle, move in a few steps as a finger would, let go.
    input.queueMouseMove(from);
    // The press gets a frame of its own at the starting point, so the control is grabbed before
    // the pointer moves away.
    input.queueMouseButton(0, true);
    r.step();
    constexpr int kSteps = 6;
    // With six steps the pointer goes 1/6, 2/6 and so on of the way, one frame each, and the last
    // step has the factor 1 and lands on the target.
    for (int i = 1; i <= kSteps; ++i) {
        input.queueMouseMove(from + (to - from) * (static_cast<float>(i) / kSteps));
        r.step();
    }
    // Let go in a frame after the last move, so the final position is handled while the button is
    // still down.
    input.queueMouseButton(0, false);
    r.step();
    return true;
}

// Presses the line's key, holds it for `held` seconds, lets go.
bool keyPress(AutomationRunner& r, const ScriptLine& line, double held) {
    // The word was checked as a Key, so the name is known. As with a click, the press and the
    // release each get a frame, and a `held` of 0 adds none between them.
    const Key k = *keyFromName(line.args[0]);
    r.engine().input().queueKey(k, true);
    r.step();
    r.stepFor(held);
    r.engine().input().queueKey(k, false);
    r.step();
    return true;
}

bool call(AutomationRunner& r, const ScriptLine& line) {
    const auto& a = line.args;
    // Whether the class is loaded depends on the scene of the moment, so it is tested here and not
    // when the script is parsed. With several scripts of one class the first in the engine's list
    // is called.
    auto scripts = r.engine().scriptsOfClass(a[0]);
    if (scripts.empty())
        return r.fail(line, fmt::format("no script of class '{}' is loaded", a[0]));
    Script* s = scripts.front();
    const Operation* o = s->operations().find(a[1]);
    if (!o) return r.fail(line, fmt::format("{} has no operation '{}'", a[0], a[1]));
    // Each argument is read as the type its parameter declares.
    const std::span<const std::string> texts(a.begin() + 2, a.end());
    // The count has to match exactly: parameters have no defaults here. The two messages differ so
    // that an operation without parameters is not shown with an empty signature.
    if (texts.size() != o->params.size()) {
        if (o->params.empty())
            return r.fail(line, fmt::format("{}.{} takes no argument", a[0], a[1]));
        return r.fail(line, fmt::format("{}.{} takes {}{}", a[0], a[1],
                                        o->params.size() == 1 ? "a " : "", o->signature()));
    }
    std::vector<Arg> args;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The whole list is parsed before the call, so a bad last argument leaves the operation
        // uncalled.
        auto arg = parseArg(o->params[i], texts[i]);
        if (!arg)
            return r.fail(line,
                          fmt::format("'{}' is not a {}", texts[i], argTypeName(o->params[i])));
        args.push_back(std::move(*arg));
    }
    // No frame is run afterwards. Whatever the operation sets going over time needs a wait line
    // before the script can expect its result.
    s->invoke(a[1], args);
    return true;
}

std::string checkSetPref(const ScriptLine& line) {
    // By now the type is known to be int, float or string, and any text will do for a string.
    // Parsing the value at this point is what lets setPref() dereference the result directly.
    const auto& type = line.args[0];
    const auto& value = line.args[2];
    if (type == "int" && !parseArg(ArgType::Int, value))
        return fmt::format("'{}' is not an int", value);
    if (type == "float" && !parseArg(ArgType::Float, value))
        return fmt::format("'{}' is not a float", value);
    return {};
}

bool setPref(AutomationRunner& r, const ScriptLine& line) {
    const auto& a = line.args;
    Prefs& p = r.engine().prefs();
    // The type is one of the three words, so exactly one of these lines acts. The preference takes
    // the type named in the script, whatever it held before.
    if (a[0] == "int") p.setInt(a[1], std::get<int>(*parseArg(ArgType::Int, a[2])));
    if (a[0] == "float") p.setFloat(a[1], std::get<float>(*parseArg(ArgType::Float, a[2])));
    if (a[0] == "string") p.setString(a[1], a[2]);
    return true;
}

bool expectText(AutomationRunner& r, const ScriptLine& line) {
    const auto& a = line.args;
    Object* o = r.resolve(line, a[0]);
    if (!o) return false;
    auto* t = o->get<Text>();
    if (!t) return r.fail(line, fmt::format("'{}' has no text", a[0]));
    // Everything after the path is the text; quotes keep outer blanks.
    std::string want;
    // Words are joined by one blank each: Lap  2 without quotes asks for "Lap 2" even if written
    // with two blanks. With nothing after the path the expected text is empty.
    for (std::size_t i = 1; i < a.size(); ++i) want += (i > 1 ? " " : "") + a[i];
    if (t->text == want) return true;
    return r.fail(line, fmt::format("expected '{}', actual '{}'", want, t->text));
}

bool expectShown(AutomationRunner& r, const ScriptLine& line) {
    Object* o = r.resolve(line, line.args[0]);
    if (!o) return false;
    // The word is true or false by the table's check, so anything else need not be handled.
    const bool want = line.args[1] == "true";
    if (o->shown() == want) return true;
    return r.fail(line, fmt::format("expected {}, actual {}", want, o->shown()));
}

// The loops' objects on the sound manager, by the names the script uses.
Object* soundObject(Bgsoundscript& m, std::string_view which) {
    // "master" is not here because it belongs to the mixer and not to an object; expectVolume()
    // deals with it before calling this.
    if (which == "music") return m.bgs;
    if (which == "gear") return m.gearbtnbg;
    if (which == "sunroof") return m.sunroofbg;
    if (which == "coins") return m.coinzsoundbg;
    return nullptr;
}

std::string checkVolume(const ScriptLine& line) {
    // These names must stay in step with soundObject(). A name added here alone would pass the
    // check and then fail at run time for want of a source.
    for (const char* w : {"master", "music", "gear", "sunroof", "coins"})
        if (line.args[0] == w) return {};
    return fmt::format("'{}' is not master, music, gear, sunroof or coins", line.args[0]);
}

bool expectVolume(AutomationRunner& r, const ScriptLine& line) {
    const std::string& which = line.args[0];
    const float want = std::stof(line.args[1]);
    // The mixer's own volume is the answer for "master"; for the other names it is replaced below
    // by that of the loop's source.
    float actual = r.engine().audio().masterVolume;
    if (which != "master") {
        Bgsoundscript* m = Bgsoundscript::Instance(r.engine());
        if (!m) return r.fail(line, "no sound manager");
        Object* o = soundObject(*m, which);
        const AudioSource* s = o ? o->get<AudioSource>() : nullptr;
        if (!s) return r.fail(line, fmt::format("the sound manager has no {} source", which));
        // A loop whose object is inactive plays nothing, whatever its volume says.
        actual = o->shown() || which == "music" ? s->volume : 0.f;
    }
    // Volumes count as equal within 0.01, so an expected 0.5 accepts 0.495 but not 0.48.
    if (std::abs(actual - want) <= 0.01f) return true;
    return r.fail(line, fmt::format("expected {} volume {}, actual {}", which, want, actual));
}

std::string checkPlayed(const ScriptLine& line) {
    if (line.args[0] == "none") return {};
    // The names come from the sound manager's own table, so a one-shot added there is accepted
    // without a change to this check.
    for (const auto& [name, field] : Bgsoundscript::oneShotFields())
        if (line.args[0] == name) return {};
    return fmt::format("'{}' is not a one-shot of the sound manager (impact, carhorn, ...) or none",
                       line.args[0]);
}

bool expectPlayed(AutomationRunner& r, const ScriptLine& line) {
    const Mixer& mixer = r.engine().audio();
    std::vector<std::string> played;
    // Serials from playedMark on are those started since the previous expect-played line. Loops
    // are left out, as they would otherwise show up beside the sounds a test asks about.
    for (const auto& s : mixer.history())
        if (s.oneShot && s.serial >= r.playedMark) played.push_back(s.clip);
    // The mark moves on before the verdict, so a line uses up what it has looked at. After impact
    // and carhorn have both played, expect-played impact passes, but a following expect-played
    // carhorn sees just what came later. An empty history leaves the mark where it was.
    r.playedMark = mixer.history().empty() ? r.playedMark : mixer.history().back().serial + 1;
    const auto list = [&] {
        return played.empty() ? std::string("none") : fmt::format("{}", fmt::join(played, ", "));
    };
    if (line.args[0] == "none") {
        if (played.empty()) return true;
        return r.fail(line, fmt::format("expected no one-shot, actual {}", list()));
    }
    Bgsoundscript* m = Bgsoundscript::Instance(r.engine());
    if (!m) return r.fail(line, "no sound manager");
    std::string clip;
    // The script's name is that of a field on the manager, while the history holds clip names, so
    // the one is turned into the other. A field with no clip leaves `clip` empty, and the line
    // fails. Two fields that hold clips of the same name cannot be told apart.
    for (const auto& [name, field] : Bgsoundscript::oneShotFields())
        if (line.args[0] == name && m->*field) clip = (m->*field)->name;
    if (!clip.empty() && std::find(played.begin(), played.end(), clip) != played.end()) return true;
    return r.fail(line, fmt::format("expected {} ({}) to have played, actual {}", line.args[0],
                                    clip, list()));
}

bool writeText(AutomationRunner& r, const ScriptLine& line, const std::string& text) {
    std::ofstream out(line.args[0]);
    out << text << '\n';
    // Also covers a file that could not be opened: writing to a failed stream leaves it failed.
    if (!out) return r.fail(line, fmt::format("cannot write '{}'", line.args[0]));
    return true;
}

bool dumpScene(AutomationRunner& r, const ScriptLine& line) {
    nlohmann::json j;
    j["scene"] = r.engine().activeSceneName();
    j["objects"] = nlohmann::json::array();
    // Objects of the loaded scenes go into one flat list, while "scene" names just the active one.
    // A scene loaded beside it therefore adds its roots without a mark of where they came from.
    for (Scene* s : r.engine().loadedScenes())
        for (const auto& root : s->roots()) j["objects"].push_back(dumpObject(*root));
    // Names and texts are for reading: a stray byte in one need not be kept.
    return writeText(r, line, j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool dumpPrefs(AutomationRunner& r, const ScriptLine& line) {
    return writeText(r, line, prefsJson(r.engine().prefs()));
}

bool screenshot(AutomationRunner& r, const ScriptLine& line) {
    // This text stands when the run has no screenshot hook; a hook that fails may put its own
    // reason in its place.
    std::string why = "no window: run with --offscreen to take screenshots";
    if (r.hooks().screenshot && r.hooks().screenshot(line.args[0], why)) return true;
    r.engine().log().info("script line {}: screenshot skipped: {}", line.number, why);
    // A missing picture is logged but does not fail the line, so the same script also runs where
    // there is no window.
    return true;
}

bool clockShift(AutomationRunner& r, const ScriptLine& line) {
    WallClock* clock = r.engine().service<WallClock>();
    if (!clock) return r.fail(line, "this run has no wall clock");
    // The shift is a whole number, with halves rounded away from zero: 2.5 becomes 3 and -2.5
    // becomes -3.
    clock->shift(static_cast<std::int64_t>(std::llround(*number(line.args[0]))));
    return true;
}

std::string checkLives(const ScriptLine& line) {
    // The table lists this word as plain text because the upper limit belongs to the settings and
    // not to a general kind of word. expectLives() must read it with the same limits.
    if (wholeNumber(line.args[0], 0, Settings::kMaxLives)) return {};
    return fmt::format("'{}' is not a number of lives from 0 to {}", line.args[0],
                       Settings::kMaxLives);
}

bool expectLives(AutomationRunner& r, const ScriptLine& line) {
    Lives* lives = r.engine().service<Lives>();
    if (!lives) return r.fail(line, "this run has no lives service");
    const long want = *wholeNumber(line.args[0], 0, Settings::kMaxLives);
    const int actual = lives->count();
    if (actual == want) return true;
    return r.fail(line, fmt::format("expected {} lives, actual {}", want, actual));
}

bool checkLayoutNow(AutomationRunner& r, const ScriptLine& line) {
    Engine& engine = r.engine();
    const auto faults = checkLayout(engine, engine.screenSize());
    if (faults.empty()) return true;
    // The faults are reported together in one message, so one run shows everything wrong with the
    // scene's layout.
    std::vector<std::string> lines;
    for (const auto& f : faults) lines.push_back(f.describe());
    return r.fail(
        line, fmt::format("in scene '{}' at {}x{}: {}", engine.activeSceneName(),
                          engine.screenSize().x, engine.screenSize().y, fmt::join(lines, "; ")));
}

bool autopilot(AutomationRunner& r, const ScriptLine& line) {
    std::string why = "the autopilot is not available in this scene";
    // Unlike a screenshot, an autopilot that cannot be switched fails the line, because the lines
    // after it count on the car driving itself. The hook may replace the reason given above.
    if (r.hooks().autopilot && r.hooks().autopilot(line.args[0] == "on", why)) return true;
    return r.fail(line, why);
}

// --- adverts ---

constexpr std::array<std::pair<std::string_view, BannerSlot>, kBannerSlots> kBannerWords = {{
    {"top-left", BannerSlot::TopLeft},
    {"top-right", BannerSlot::TopRight},
    {"top-centre", BannerSlot::TopCentre},
    {"bottom-left", BannerSlot::BottomLeft},
    {"bottom-right", BannerSlot::BottomRight},
    {"bottom-centre", BannerSlot::BottomCentre},
    {"medium", BannerSlot::Medium},
}};

// The words that scripts use for the two networks. An empty result serves the checks as a test,
// and the actions dereference it after those checks have passed.
std::optional<AdNetworkId> networkNamed(std::string_view word) {
    if (word == "primary") return AdNetworkId::Primary;
    if (word == "secondary") return AdNetworkId::Secondary;
    return std::nullopt;
}

HouseAds* houseAds(AutomationRunner& r, const ScriptLine& line) {
    HouseAds* h = r.engine().service<HouseAds>();
    // The failure is stored here, so callers just return false on a null pointer.
    if (!h) r.fail(line, "this run has no ad networks");
    return h;
}

std::string checkAdsFill(const ScriptLine& line) {
    if (networkNamed(line.args[0])) return {};
    return fmt::format("ads-fill takes primary or secondary, not '{}'", line.args[0]);
}

bool adsFill(AutomationRunner& r, const ScriptLine& line) {
    HouseAds* h = houseAds(r, line);
    if (!h) return false;
    h->network(*networkNamed(line.args[0])).setFill(line.args[1] == "on");
    return true;
}

std::optional<AdEnd> endNamed(std::string_view word) {
    if (word == "complete") return AdEnd::Completed;
    if (word == "skip") return AdEnd::Skipped;
    if (word == "fail") return AdEnd::Failed;
    return std::nullopt;
}

std::string checkAdsFinish(const ScriptLine& line) {
    if (endNamed(line.args[0])) return {};
    return fmt::format("ads-finish takes complete, skip or fail, not '{}'", line.args[0]);
}

bool adsFinish(AutomationRunner& r, const ScriptLine& line) {
    HouseAds* h = houseAds(r, line);
    if (!h) return false;
    // finish() refuses when there is no advert to end, and the script fails at that point instead
    // of at a later, less telling line.
    if (!h->finish(*endNamed(line.args[0]))) return r.fail(line, "no advert is on screen");
    r.step();  // the networks answer the game in this frame
    return true;
}

const char* formatWord(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "app-open";
    }
    return "?";
}

std::string checkExpectAd(const ScriptLine& line) {
    const auto& a = line.args;
    // The table makes the second word optional for the whole command, so the count is settled here
    // for each form: "NONE primary" and a bare "banner" both pass the table's count and are
    // refused below.
    if ((a[0] == "NONE" || a[0] == "app-open") && a.size() == 1) return {};
    if ((a[0] == "interstitial" || a[0] == "rewarded") && a.size() == 2 && networkNamed(a[1]))
        return {};
    if (a[0] == "banner" && a.size() == 2)
        for (const auto& [word, slot] : kBannerWords)
            if (a[1] == word) return {};
    return "expect-ad takes NONE, banner POSITION (top-left, top-right, top-centre, bottom-left, "
           "bottom-right, bottom-centre, medium), interstitial NETWORK, rewarded NETWORK or "
           "app-open, NETWORK being primary or secondary";
}

// A banner the network shows and the game draws: one with no room to keep off the controls
// waits unseen.
bool bannerDrawn(Engine& engine, const HouseAds& h, BannerSlot slot) {
    // The network's answer comes first: a slot it does not show is not drawn, whatever the scene
    // holds.
    if (!h.bannerVisible(slot)) return false;
    const Object* drawn = engine.find(fmt::format("Adverts/Banners/{}", bannerSlotName(slot)));
    // Where the scene has no object for the slot, the network's word alone decides, and the banner
    // counts as drawn.
    return !drawn || drawn->shown();
}

// What the screen shows: the full-screen advert, or the banners.
std::string adsOnScreen(Engine& engine, const HouseAds& h) {
    // A full-screen advert hides the banners from the answer, in keeping with expectAd(), where a
    // banner does not count while such an advert is up.
    if (const auto& s = h.showing()) {
        if (s->format == AdFormat::AppOpen) return "app-open";
        return fmt::format("{} {}", formatWord(s->format), adNetworkName(s->network));
    }
    std::string banners;
    for (const auto& [word, slot] : kBannerWords)
        if (bannerDrawn(engine, h, slot))
            banners += fmt::format("{}{}", banners.empty() ? "" : ", ", word);
    // NONE speaks of full-screen advert alone, so banners are added in brackets: with two up the
    // text reads "NONE (banners: top-left, medium)".
    return banners.empty() ? "NONE" : fmt::format("NONE (banners: {})", banners);
}

bool expectAd(AutomationRunner& r, const ScriptLine& line) {
    HouseAds* h = houseAds(r, line);
    if (!h) return false;
    const auto& a = line.args;
    const auto& showing = h->showing();
    bool ok = false;
    if (a[0] == "NONE") {
        // Banners do not matter to NONE: the line passes with any number of them on the screen.
        ok = !showing;
    } else if (a[0] == "banner") {
        for (const auto& [word, slot] : kBannerWords)
            if (a[1] == word) ok = !showing && bannerDrawn(r.engine(), *h, slot);
    } else if (a[0] == "app-open") {
        ok = showing && showing->format == AdFormat::AppOpen;
    } else {
        // `showing` is tested first because the rest reads through it. The second word is there
        // and names a network, since checkExpectAd() lets these two formats through in no other
        // form.
        ok = showing && a[0] == formatWord(showing->format) &&
             showing->network == *networkNamed(a[1]);
    }
    if (ok) return true;
    return r.fail(line,
                  fmt::format("expected {}, actual {}", line.rest, adsOnScreen(r.engine(), *h)));
}

std::string checkFocus(const ScriptLine& line) {
    if (line.args[0] == "lost" || line.args[0] == "gained") return {};
    return fmt::format("focus takes lost or gained, not '{}'", line.args[0]);
}

bool focus(AutomationRunner& r, const ScriptLine& line) {
    // As a phone sends them: losing the front pauses the app, coming back resumes it.
    Engine& e = r.engine();
    // Both notices are sent at once and no frame is run, so a script that wants to see the game's
    // response over time needs a wait line next.
    if (line.args[0] == "lost") {
        e.notifyFocus(false);
        e.notifyPause(true);
    } else {
        e.notifyFocus(true);
        e.notifyPause(false);
    }
    return true;
}

const ScriptCommand* findCommand(std::string_view name) {
    // The pointer leads into the static table and stays valid for the rest of the run. Null means
    // an unknown name.
    for (const auto& c : scriptCommands())
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace

const std::vector<ScriptCommand>& scriptCommands() {
    using W = ScriptWord;
    using R = AutomationRunner;
    using L = const ScriptLine&;
    // Each row holds the name, the kinds of its words, how many of the last words may be left out,
    // whether further words may follow, an extra check or null, and the action. The parser, the
    // checks and the runner all work from this table, so a new command needs just a row here. Its
    // action may rely on the word kinds and the extra check having passed.
    static const std::vector<ScriptCommand> table = {
        {"wait-frames",
         {W::Frames},
         0,
         false,
         nullptr,
         [](R& r, L l) {
             r.step(frames(l.args[0]));
             return true;
         }},
        {"wait-seconds",
         {W::Seconds},
         0,
         false,
         nullptr,
         [](R& r, L l) {
             Engine& e = r.engine();
             const double s = seconds(l.args[0]);
             // The wait is measured in game time, so at a time scale of 0.5 a wait of 2 s takes
             // about 4 s of unscaled time.
             const double end = e.clock().time() + s;
             // Game time at the fixed dt; a paused game (time scale 0) still ends by real time.
             const double realEnd = e.clock().unscaledTime() + s + R::kDefaultTimeout;
             // The small margin keeps rounding in the summed clock from costing one more frame
             // when the time falls a hair short of the end. Reaching the real-time limit or a
             // request to quit ends the wait without failing the line.
             while (e.clock().time() + 1e-9 < end && e.clock().unscaledTime() < realEnd &&
                    !e.quitRequested())
                 r.step();
             return true;
         }},
        {"wait-until-scene",
         {W::Text, W::Seconds},
         1,
         false,
         nullptr,
         [](R& r, L l) {
             const std::string& name = l.args[0];
             Engine& e = r.engine();
             return r.waitUntil(
                 l, timeout(l, 1), [&] { return Engine::sameSceneName(e.activeSceneName(), name); },
                 [&] {
                     return fmt::format("expected scene '{}', actual '{}'", name,
                                        e.activeSceneName());
                 });
         }},
        {"wait-until-pref", {W::Text, W::Text, W::Seconds}, 1, false, nullptr, waitUntilPref},
        {"load-scene",
         {W::Text},
         0,
         false,
         nullptr,
         [](R& r, L l) {
             // The scene names come from the engine, which the parser does not have, so an unknown
             // one is found when the line runs.
             if (!r.engine().sceneIndex(l.args[0]))
                 return r.fail(l, fmt::format("no scene named '{}'", l.args[0]));
             r.engine().loadScene(l.args[0]);
             r.step();
             return true;
         }},
        {"play-level",
         {W::Level},
         0,
         false,
         nullptr,
         [](R& r, L l) {
             // What the level grid sets when a level is picked, then the level scene.
             const int level = static_cast<int>(*wholeNumber(l.args[0], 1, kCourseCount));
             // The grid is only reached through a mode; without one the level has no course.
             const int mode = r.engine().prefs().getInt(keys::kModeSelection);
             // Tested before anything is changed, so a refused line leaves the level number and
             // the preference as they were.
             if (mode < 1 || mode > 4)
                 return r.fail(l, fmt::format("no mode is chosen (\"{}\" is {}): set it to 1 "
                                              "(Easy) to 4 (Random) first, e.g. set-pref int {} 1",
                                              keys::kModeSelection, mode, keys::kModeSelection));
             // The level number is kept in two places, this static and the preference. Both are
             // set to the same level before the scene is asked for.
             GuiManagers::lvlNumber = level;
             r.engine().prefs().setInt(keys::kTimerCheck, level);
             r.engine().loadScene("GamePlay");
             r.step();
             return true;
         }},
        {"click", {W::Text}, 0, false, nullptr, [](R& r, L l) { return press(r, l, 0); }},
        {"hold",
         {W::Text, W::Seconds},
         0,
         false,
         nullptr,
         [](R& r, L l) { return press(r, l, seconds(l.args[1])); }},
        {"drag", {W::Text, W::Number}, 0, false, nullptr, drag},
        {"key", {W::Key}, 0, false, nullptr, [](R& r, L l) { return keyPress(r, l, 0); }},
        {"key-hold",
         {W::Key, W::Seconds},
         0,
         false,
         nullptr,
         [](R& r, L l) { return keyPress(r, l, seconds(l.args[1])); }},
        {"call", {W::Text, W::Text}, 0, true, nullptr, call},
        {"set-pref", {W::PrefType, W::Text, W::Text}, 0, false, checkSetPref, setPref},
        {"expect-pref", {W::Text, W::Text}, 0, false, nullptr, expectPref},
        {"expect-text", {W::Text}, 0, true, nullptr, expectText},
        {"expect-shown", {W::Text, W::TrueFalse}, 0, false, nullptr, expectShown},
        {"expect-volume", {W::Text, W::Number}, 0, false, checkVolume, expectVolume},
        {"expect-played", {W::Text}, 0, false, checkPlayed, expectPlayed},
        {"dump-scene", {W::Text}, 0, false, nullptr, dumpScene},
        {"dump-prefs", {W::Text}, 0, false, nullptr, dumpPrefs},
        {"screenshot", {W::Text}, 0, false, nullptr, screenshot},
        {"log",
         {},
         0,
         true,
         nullptr,
         [](R& r, L l) {
             // Uses the rest of the line as written, not the split words, so quotes and runs of
             // blanks inside the message are kept.
             r.engine().log().info("script: {}", l.rest);
             return true;
         }},
        // A fixed moment for a test that kills the game: between two frames, with nothing
        // more run or saved, however slowly the test gets round to the kill.
        {"halt",
         {},
         0,
         false,
         nullptr,
         [](R&, L) {
             // pause() returns once a signal handler has run, so it is called again for as long as
             // the process lives. No frame runs meanwhile.
             for (;;) pause();
             return true;
         }},
        {"autopilot", {W::OnOff}, 0, false, nullptr, autopilot},
        {"clock-shift", {W::Number}, 0, false, nullptr, clockShift},
        {"expect-lives", {W::Text}, 0, false, checkLives, expectLives},
        {"check-layout", {}, 0, false, nullptr, checkLayoutNow},
        {"ads-fill", {W::Text, W::OnOff}, 0, false, checkAdsFill, adsFill},
        {"ads-finish", {W::Text}, 0, false, checkAdsFinish, adsFinish},
        {"expect-ad", {W::Text, W::Text}, 1, false, checkExpectAd, expectAd},
        {"focus", {W::Text}, 0, false, checkFocus, focus},
    };
    return table;
}

std::string checkScriptLine(const ScriptLine& line) {
    const ScriptCommand* c = findCommand(line.command);
    if (!c) return fmt::format("unknown command '{}'", line.command);
    // The count comes before the kinds and the extra check, so a check may read the required words
    // without testing that they are there.
    const int n = static_cast<int>(line.args.size());
    const int most = static_cast<int>(c->words.size());
    // wait-until-pref has three words with one optional, so it takes 2 to 3; call has two and free
    // text, so it takes 2 to any number.
    const int least = most - c->optional;
    if (n < least || (!c->freeText && n > most)) {
        const std::string takes =
            least == most && !c->freeText
                ? std::to_string(least)
                : fmt::format("{} to {}", least, c->freeText ? "any" : std::to_string(most));
        return fmt::format("'{}' takes {} word(s), got {}", line.command, takes, n);
    }
    // Bounded by both lists: an optional word may be missing, and the surplus words of a free-text
    // command have no kind to be tested against.
    for (std::size_t i = 0; i < c->words.size() && i < line.args.size(); ++i)
        if (auto why = checkWord(line.command, c->words[i], line.args[i]); !why.empty()) return why;
    // Comes last, so a command's own check can count on the number and the kinds of its words.
    return c->check ? c->check(line) : std::string();
}

// A bad line is noted and skipped, so one pass reports the errors of the whole script. The good
// lines are still returned beside them, and a result is complete only when `errors` is empty.
ScriptParse parseAutomationScript(std::string_view text) {
    ScriptParse out;
    int lineNo = 0;
    std::size_t pos = 0;
    // The last line needs no newline. For "a\nb", of size 3, `pos` goes 0, 2, then 4, which ends
    // the loop. A text that ends in a newline gives one empty last line, which is skipped.
    while (pos <= text.size()) {
        const auto end = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        // Blank and comment lines are counted too, so the number in a message is the one an editor
        // shows.
        ++lineNo;
        // A '#' outside quotes starts a comment.
        bool quoted = false;
        std::size_t cut = raw.size();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // The same toggle as in words(), so both agree on what is quoted: in set-pref string
            // colour "#fff" the # belongs to the value. Quoting starts afresh on each line.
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
        // Without this, a forgotten quote would silently swallow the blanks and words up to the
        // end of the line.
        if (unterminated) {
            fail("a quote is not closed");
            continue;
        }
        ScriptLine sl;
        sl.number = lineNo;
        // There is at least one word: the line is not empty after trimming, and even a bare ""
        // counts as a word.
        sl.command = w.front();
        sl.args.assign(w.begin() + 1, w.end());
        // `rest` is cut from the text before it was split, which is why it still has its quotes
        // and inner blanks. It is empty for a command without words.
        const auto space = line.find_first_of(" \t");
        sl.rest = space == std::string::npos ? "" : trim(std::string_view(line).substr(space));
        if (auto why = checkScriptLine(sl); !why.empty()) {
            fail(why);
            continue;
        }
        out.lines.push_back(std::move(sl));
    }
    return out;
}

AutomationRunner::AutomationRunner(Engine& engine, float dt, Hooks hooks)
    : engine_(engine), dt_(dt), hooks_(std::move(hooks)) {}

// Stops at the first line that fails, since later lines build on the state the earlier ones left.
// Returns 0 for success and 1 for failure; an empty script succeeds.
int AutomationRunner::run(const std::vector<ScriptLine>& lines) {
    for (const auto& line : lines) {
        if (!execute(line)) {
            engine_.log().line(failure_);
            return 1;
        }
        // A line may make the game quit, and that is a normal end: the lines after it are not run
        // and the result is still 0.
        if (engine_.quitRequested()) break;
    }
    return 0;
}

bool AutomationRunner::execute(const ScriptLine& line) {
    // Lines made by hand, not read from a script, are held to the same rules.
    if (auto why = checkScriptLine(line); !why.empty()) return fail(line, why);
    // findCommand() cannot return null here, as the check above has refused unknown commands.
    return findCommand(line.command)->run(*this, line);
}

// Returns false so that an action can fail with a single return statement. A later call replaces
// the stored message; run() logs the one that stands when the line has failed.
bool AutomationRunner::fail(const ScriptLine& line, std::string message) {
    failure_ = fmt::format("script line {}: {}: {}", line.number, line.command, message);
    return false;
}

void AutomationRunner::step(long frames) {
    // The request to quit is looked at before each frame, so a long wait ends at the frame in
    // which the game asked for it. The hook runs once per frame, including those within presses,
    // drags and waits.
    for (long i = 0; i < frames && !engine_.quitRequested(); ++i) {
        engine_.frame(dt_);
        if (hooks_.afterFrame) hooks_.afterFrame();
    }
}

void AutomationRunner::stepFor(double seconds) {
    // Unscaled time keeps a press finite while the game is paused. The length is rounded up to
    // whole frames: with frames of 1/60 s, 0.02 s takes two.
    const double end = engine_.clock().unscaledTime() + seconds;
    while (engine_.clock().unscaledTime() + 1e-9 < end && !engine_.quitRequested()) step();
}

bool AutomationRunner::waitUntil(const ScriptLine& line, double timeout,
                                 const std::function<bool()>& done,
                                 const std::function<std::string()>& describe) {
    const double end = engine_.clock().unscaledTime() + timeout;
    // The condition is tested before any frame is run, so one that already holds passes at once,
    // even with a timeout of 0. After the last frame it is tested once more before the time limit
    // is.
    while (!done()) {
        // A request to quit fails the line too, because the awaited state can no longer come
        // about; a plain wait-seconds treats it as an ordinary end.
        if (engine_.clock().unscaledTime() >= end || engine_.quitRequested())
            return fail(line, fmt::format("timed out after {} s; {}", timeout, describe()));
        step();
    }
    return true;
}

Object* AutomationRunner::resolve(const ScriptLine& line, const std::string& path) {
    Object* o = engine_.find(path);
    // The scene is named in the message because a path that is right in one scene is often tried
    // while another is still active.
    if (!o)
        fail(line, fmt::format("no object at '{}' in scene '{}'", path, engine_.activeSceneName()));
    return o;
}

}  // namespace lumi
