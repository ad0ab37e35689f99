/*
 * Reads and writes courses as JSON and hands them to the game by number. Reading is strict: small
 * readers each check one value and throw a Refusal that carries the field's path, and parseCourse
 * turns whatever goes wrong into a single line of text. Writing goes through courseJson, which
 * leaves out values the reader would fill in by itself, and saveCourseFile, which swaps the
 * finished file into place. CourseLibrary loads a course when it is first asked for, keeps it on a
 * shelf shared under a mutex, and puts the fallback course in the place of a file that is refused.
 */
#include "scenes/course_format.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// Enforced in array(), so it bounds stop lines, props and a walker's waypoints as well.
constexpr std::size_t kMaxEntries = 4000;  // obstacles or decorations in one course

// --- names of the enums as the files spell them ---

template <typename E, std::size_t N>
using Names = std::array<std::pair<E, std::string_view>, N>;

// These tables serve both directions, named() for reading and nameOf() for writing, so changing a
// spelling makes existing files unreadable. Keep the count equal to the entries: a larger one
// would pad the table with an empty name.
constexpr Names<CourseSetting, 7> kSettings{{
    {CourseSetting::CityLot, "CityLot"},
    {CourseSetting::Harbour, "Harbour"},
    {CourseSetting::Park, "Park"},
    {CourseSetting::Garage, "Garage"},
    {CourseSetting::Street, "Street"},
    {CourseSetting::Night, "Night"},
    {CourseSetting::MultiStorey, "MultiStorey"},
}};
constexpr Names<ObstacleKind, 8> kObstacleKinds{{
    {ObstacleKind::Cone, "Cone"},
    {ObstacleKind::Barrier, "Barrier"},
    {ObstacleKind::Wall, "Wall"},
    {ObstacleKind::Planter, "Planter"},
    {ObstacleKind::ParkedCar, "ParkedCar"},
    {ObstacleKind::Kerb, "Kerb"},
    {ObstacleKind::Pillar, "Pillar"},
    {ObstacleKind::Fence, "Fence"},
}};
constexpr Names<DecorationKind, 8> kDecorationKinds{{
    {DecorationKind::Tree, "Tree"},
    {DecorationKind::Bush, "Bush"},
    {DecorationKind::LampPost, "LampPost"},
    {DecorationKind::Building, "Building"},
    {DecorationKind::Container, "Container"},
    {DecorationKind::Bench, "Bench"},
    {DecorationKind::Marking, "Marking"},
    {DecorationKind::Verge, "Verge"},
}};

// A new kind needs an entry here and its fields in propFields. Without the entry the writer puts
// "?" for it, which the reader refuses.
constexpr Names<PropKind, 8> kPropKinds{{
    {PropKind::SwingArm, "SwingArm"},
    {PropKind::Slider, "Slider"},
    {PropKind::Nodder, "Nodder"},
    {PropKind::Walker, "Walker"},
    {PropKind::Thrower, "Thrower"},
    {PropKind::Coin, "Coin"},
    {PropKind::Blinker, "Blinker"},
    {PropKind::FollowLight, "FollowLight"},
}};

template <typename E, std::size_t N>
std::string_view nameOf(E value, const Names<E, N>& names) {
    for (const auto& [v, n] : names)
        if (v == value) return n;
    return "?";
}

// --- reading: a refusal names the field and why, and unwinds to parseCourse ---

struct Refusal {
    // Path of the offending value, such as "obstacles[3].pose.x". Empty when the refusal concerns
    // the whole document; parseCourse then prints the reason alone.
    std::string field;
    std::string why;
};

// At the top level the path is empty and the key stands alone, without a leading dot.
std::string member(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string element(const std::string& path, std::size_t i) {
    return fmt::format("{}[{}]", path, i);
}

// An object whose fields are read by name; a field it does not know is refused, so a
// misspelt key never goes unnoticed.
void expectObject(const json& j, const std::string& path,
                  const std::vector<std::string_view>& known) {
    if (!j.is_object()) throw Refusal{path, "not an object"};
    for (const auto& item : j.items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || item.key() == k;
        if (!ok) throw Refusal{member(path, item.key()), "unknown field"};
    }
}

// The result refers into `obj`, so the parsed document must outlive it.
const json& required(const json& obj, const std::string& path, std::string_view key) {
    const auto it = obj.find(key);
    if (it == obj.end()) throw Refusal{member(path, key), "missing"};
    return *it;
}

// Null means the key is absent. A key that is present with a JSON null still reaches the type
// check of its reader and is refused there.
const json* optional(const json& obj, std::string_view key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::string show(float v) {
    return fmt::format("{:g}", v);
}

// The range is tested on the double, before narrowing: 1e30 fits in a float, so the cast cannot
// overflow.
float number(const json& j, const std::string& path) {
    if (!j.is_number()) throw Refusal{path, "not a number"};
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e30) throw Refusal{path, "not a finite number"};
    return static_cast<float>(v);
}

// Both ends are allowed. Plain comparisons are enough, since number() has already turned away
// anything that is not finite.
float numberWithin(const json& j, const std::string& path, float lo, float hi) {
    const float v = number(j, path);
    if (v < lo || v > hi)
        throw Refusal{path, fmt::format("{} is outside {}..{}", show(v), show(lo), show(hi))};
    return v;
}

// Tested after narrowing to float, so a value as tiny as 1e-60, which becomes 0, is refused too.
float positive(const json& j, const std::string& path, float max) {
    const float v = number(j, path);
    if (!(v > 0.f)) throw Refusal{path, fmt::format("{} is not above 0", show(v))};
    if (v > max) throw Refusal{path, fmt::format("{} is above {}", show(v), show(max))};
    return v;
}

// Goes by how the number is written: 3 is accepted, 3.0 is a floating-point number to the library
// and is refused.
int integer(const json& j, const std::string& path) {
    if (!j.is_number_integer()) throw Refusal{path, "not a whole number"};
    // Read unsigned first: past INT64_MAX a signed read would wrap to a small number.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > 1000000)
        throw Refusal{path, fmt::format("{} is out of range", j.get<std::uint64_t>())};
    const std::int64_t v = j.get<std::int64_t>();
    if (v < -1000000 || v > 1000000) throw Refusal{path, fmt::format("{} is out of range", v)};
    return static_cast<int>(v);
}

std::string text(const json& j, const std::string& path) {
    if (!j.is_string()) throw Refusal{path, "not a string"};
    return j.get<std::string>();
}

const json& array(const json& j, const std::string& path) {
    if (!j.is_array()) throw Refusal{path, "not an array"};
    if (j.size() > kMaxEntries)
        throw Refusal{path, fmt::format("{} entries, at most {}", j.size(), kMaxEntries)};
    return j;
}

// Names must match exactly, capitals included. The list for the message grows during the search,
// and it is complete when nothing matched because the loop has then passed every name.
template <typename E, std::size_t N>
E named(const json& j, const std::string& path, const Names<E, N>& names) {
    const std::string s = text(j, path);
    std::string all;
    for (const auto& [v, n] : names) {
        if (n == s) return v;
        all += all.empty() ? "" : ", ";
        all += n;
    }
    throw Refusal{path, fmt::format("unknown name \"{}\" (one of {})", s, all)};
}

// [a, b] or [a, b, c] of sizes above 0.
template <int N>
std::array<float, N> sizes(const json& j, const std::string& path) {
    // Also used for the ground itself, so no side of any size may exceed kCourseMaxGround.
    if (!j.is_array() || j.size() != N)
        throw Refusal{path, fmt::format("not an array of {} numbers", N)};
    std::array<float, N> out{};
    for (int i = 0; i < N; ++i)
        out[static_cast<std::size_t>(i)] =
            positive(j[static_cast<std::size_t>(i)], element(path, i), kCourseMaxGround);
    return out;
}

float coordinate(const json& obj, const std::string& path, std::string_view key) {
    return numberWithin(required(obj, path, key), member(path, key), -kCourseMaxCoordinate,
                        kCourseMaxCoordinate);
}

// The file's z lands in position.y, because a course position is a point on the ground plane. The
// heading stays in degrees and is not wrapped: 450 is kept as 450.
CoursePose pose(const json& j, const std::string& path) {
    expectObject(j, path, {"x", "z", "heading"});
    CoursePose p;
    p.position = {coordinate(j, path, "x"), coordinate(j, path, "z")};
    p.heading = numberWithin(required(j, path, "heading"), member(path, "heading"), -720.f, 720.f);
    return p;
}

// Zero stands for "not given". It cannot be mistaken for a real size, as sizes() refuses zeros,
// and kindEntry leaves it out again when writing.
Vec3 optionalSize(const json& obj, const std::string& path) {
    const json* s = optional(obj, "size");
    if (!s) return Vec3(0.f);
    const auto v = sizes<3>(*s, member(path, "size"));
    return {v[0], v[1], v[2]};
}

int optionalVariant(const json& obj, const std::string& path) {
    const json* v = optional(obj, "variant");
    if (!v) return 0;
    const int n = integer(*v, member(path, "variant"));
    if (n < 0 || n > 999)
        throw Refusal{member(path, "variant"), fmt::format("{} is outside 0..999", n)};
    return n;
}

// Needs l.groundSize to be set already. Ground of 40 by 30 allows x from -20 to 20 and z from -15
// to 15, edges included. Only the point is tested, not the extent of what stands there.
void mustBeOnGround(Vec2 p, const CourseLayout& l, const std::string& path) {
    const Vec2 h = l.groundSize * 0.5f;
    if (std::fabs(p.x) > h.x || std::fabs(p.y) > h.y)
        throw Refusal{
            path, fmt::format("({}, {}) is off the ground ({} by {} around the origin)", show(p.x),
                              show(p.y), show(l.groundSize.x), show(l.groundSize.y))};
}

bool boolean(const json& j, const std::string& path) {
    if (!j.is_boolean()) throw Refusal{path, "not true or false"};
    return j.get<bool>();
}

// The fallback is not held to the range, so a caller can pass a value no file may contain as a
// sign for "not given", as readProp does with a length of 0 where files start at 0.5.
float optionalWithin(const json& obj, const std::string& path, std::string_view key, float lo,
                     float hi, float otherwise) {
    const json* v = optional(obj, key);
    return v ? numberWithin(*v, member(path, key), lo, hi) : otherwise;
}

// The fields each kind of prop reads; any other is refused.
std::vector<std::string_view> propFields(PropKind kind) {
    // Used by the reader to refuse stray fields and by courseJson to choose what it writes, so the
    // two cannot drift apart for the kinds that go through it.
    switch (kind) {
        case PropKind::SwingArm:
            return {"kind", "pose", "length", "phase"};
        case PropKind::Slider:
            return {"kind", "pose", "length", "range"};
        case PropKind::Nodder:
            return {"kind", "pose", "length", "amplitude", "speed"};
        case PropKind::Walker:
            return {"kind", "waypoints", "speed", "loop", "pause"};
        case PropKind::Thrower:
            return {"kind", "pose", "throwPoint"};
        case PropKind::Coin:
        case PropKind::FollowLight:
            return {"kind", "pose", "height"};
        case PropKind::Blinker:
            break;
    }
    return {"kind", "pose"};
}

CourseProp readProp(const json& e, const std::string& path, const CourseLayout& l) {
    // The kind has to be read before expectObject can know which fields are allowed, so the object
    // test is made here first.
    if (!e.is_object()) throw Refusal{path, "not an object"};
    CourseProp prop;
    prop.kind = named(required(e, path, "kind"), member(path, "kind"), kPropKinds);
    expectObject(e, path, propFields(prop.kind));
    // A walker has no pose of its own in the file; it gets one from its waypoints further down.
    if (prop.kind != PropKind::Walker) {
        prop.pose = pose(required(e, path, "pose"), member(path, "pose"));
        mustBeOnGround(prop.pose.position, l, member(path, "pose"));
    }
    // No test of the kind is needed for these: a field the kind does not have was refused above,
    // so it is simply absent here and the prop keeps its fallback.
    prop.length = optionalWithin(e, path, "length", 0.5f, 30.f, 0.f);
    prop.range = optionalWithin(e, path, "range", 1.f, 60.f, prop.range);
    // Only whole numbers from 1 to 60 are taken, although the prop stores a float. This is why the
    // writer rounds it to an integer.
    if (const json* v = optional(e, "phase")) {
        const int phase = integer(*v, member(path, "phase"));
        if (phase < 1 || phase > 60)
            throw Refusal{member(path, "phase"), fmt::format("{} is outside 1..60", phase)};
        prop.phase = static_cast<float>(phase);
    }
    prop.amplitude = optionalWithin(e, path, "amplitude", 1.f, 180.f, prop.amplitude);
    prop.speed = optionalWithin(e, path, "speed", 0.1f, 100.f, 0.f);
    prop.pause = optionalWithin(e, path, "pause", 0.f, 600.f, 0.f);
    prop.height = optionalWithin(e, path, "height", 0.f, 20.f, 0.f);
    if (const json* v = optional(e, "loop")) prop.loop = boolean(*v, member(path, "loop"));
    if (prop.kind == PropKind::Walker) {
        const std::string at = member(path, "waypoints");
        const json& points = array(required(e, path, "waypoints"), at);
        if (points.size() < 2)
            throw Refusal{at, fmt::format("{} given, a walker needs at least 2", points.size())};
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string pp = element(at, i);
            if (!points[i].is_array() || points[i].size() != 2)
                throw Refusal{pp, "not an array of 2 numbers"};
            const Vec2 w{numberWithin(points[i][0], element(pp, 0), -kCourseMaxCoordinate,
                                      kCourseMaxCoordinate),
                         numberWithin(points[i][1], element(pp, 1), -kCourseMaxCoordinate,
                                      kCourseMaxCoordinate)};
            mustBeOnGround(w, l, pp);
            prop.waypoints.push_back(w);
        }
        // Gives the walker a position like the other props: its first waypoint, with heading 0.
        // Reading `front()` relies on the minimum of 2 points checked above.
        prop.pose = {prop.waypoints.front(), 0.f};
    }
    if (prop.kind == PropKind::Thrower) {
        const std::string at = member(path, "throwPoint");
        const json& t = required(e, path, "throwPoint");
        if (!t.is_array() || t.size() != 3) throw Refusal{at, "not an array of 3 numbers"};
        // The order is x, height, z. The height runs from 0 to 30, and only x and z are compared
        // with the ground.
        prop.throwPoint = {
            numberWithin(t[0], element(at, 0), -kCourseMaxCoordinate, kCourseMaxCoordinate),
            numberWithin(t[1], element(at, 1), 0.f, 30.f),
            numberWithin(t[2], element(at, 2), -kCourseMaxCoordinate, kCourseMaxCoordinate)};
        mustBeOnGround({prop.throwPoint.x, prop.throwPoint.z}, l, at);
    }
    return prop;
}

CourseLayout readCourse(const json& j, int index) {
    // The order in this function matters: the version decides whether props may appear, and the
    // ground must be known before any position is checked against it.
    expectObject(j, "",
                 {"format", "layout", "name", "setting", "ground", "spawn", "bay", "stars",
                  "stopLines", "obstacles", "decorations", "props"});
    const int version = integer(required(j, "", "format"), "format");
    if (version < 1 || version > kCourseFormatVersion)
        throw Refusal{"format",
                      fmt::format("version {} is not read by this game (it reads 1 to {})", version,
                                  kCourseFormatVersion)};
    if (version < 2 && optional(j, "props")) throw Refusal{"props", "needs format 2"};
    // The number inside must agree with the one the caller expects, so a file copied under another
    // course's name is refused instead of quietly playing twice.
    const int layoutNumber = integer(required(j, "", "layout"), "layout");
    if (layoutNumber != index)
        throw Refusal{"layout",
                      fmt::format("the file says {}, its name says {}", layoutNumber, index)};

    CourseLayout l;
    l.name = text(required(j, "", "name"), "name");
    if (l.name.empty()) throw Refusal{"name", "empty"};
    l.setting = named(required(j, "", "setting"), "setting", kSettings);
    // Read before the spawn, bay, stars and props, whose positions are checked against it.
    const auto ground = sizes<2>(required(j, "", "ground"), "ground");
    l.groundSize = {ground[0], ground[1]};

    l.spawn = pose(required(j, "", "spawn"), "spawn");
    mustBeOnGround(l.spawn.position, l, "spawn");

    const json& bay = required(j, "", "bay");
    expectObject(bay, "bay", {"pose", "size"});
    l.bay = pose(required(bay, "bay", "pose"), "bay.pose");
    mustBeOnGround(l.bay.position, l, "bay.pose");
    const auto baySize = sizes<2>(required(bay, "bay", "size"), "bay.size");
    l.baySize = {baySize[0], baySize[1]};

    const json& stars = array(required(j, "", "stars"), "stars");
    // The layout holds its stars in a fixed number of slots, so too few or too many are both
    // refused before the loop fills them.
    if (stars.size() != l.stars.size())
        throw Refusal{"stars", fmt::format("{} given, a course has exactly {}", stars.size(),
                                           l.stars.size())};
    for (std::size_t i = 0; i < stars.size(); ++i) {
        const std::string path = element("stars", i);
        expectObject(stars[i], path, {"x", "z", "height"});
        const Vec2 at{coordinate(stars[i], path, "x"), coordinate(stars[i], path, "z")};
        mustBeOnGround(at, l, path);
        const json* h = optional(stars[i], "height");
        const float height = h ? numberWithin(*h, member(path, "height"), 0.f, 20.f) : 0.f;
        l.stars[i] = worldPoint(at, height);
    }

    if (const json* lines = optional(j, "stopLines")) {
        // Called for its checks alone; a list that is absent simply leaves the layout's own empty.
        array(*lines, "stopLines");
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const std::string path = element("stopLines", i);
            const json& e = (*lines)[i];
            expectObject(e, path, {"pose", "width"});
            CourseStopLine s;
            s.pose = pose(required(e, path, "pose"), member(path, "pose"));
            // Without a width the stop line keeps the default of CourseStopLine.
            if (const json* w = optional(e, "width"))
                s.width = positive(*w, member(path, "width"), 50.f);
            l.stopLines.push_back(s);
        }
    }

    // The key is required even when the list is empty. Obstacle poses are held to the coordinate
    // range only, not to the ground, and the same goes for stop lines and decorations.
    const json& obstacles = array(required(j, "", "obstacles"), "obstacles");
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        const std::string path = element("obstacles", i);
        const json& e = obstacles[i];
        expectObject(e, path, {"kind", "pose", "size", "variant"});
        CourseObstacle o;
        o.kind = named(required(e, path, "kind"), member(path, "kind"), kObstacleKinds);
        o.pose = pose(required(e, path, "pose"), member(path, "pose"));
        o.size = optionalSize(e, path);
        o.variant = optionalVariant(e, path);
        l.obstacles.push_back(o);
    }

    if (const json* decorations = optional(j, "decorations")) {
        array(*decorations, "decorations");
        for (std::size_t i = 0; i < decorations->size(); ++i) {
            const std::string path = element("decorations", i);
            const json& e = (*decorations)[i];
            expectObject(e, path, {"kind", "pose", "size", "variant"});
            CourseDecoration d;
            d.kind = named(required(e, path, "kind"), member(path, "kind"), kDecorationKinds);
            d.pose = pose(required(e, path, "pose"), member(path, "pose"));
            d.size = optionalSize(e, path);
            d.variant = optionalVariant(e, path);
            l.decorations.push_back(d);
        }
    }

    if (const json* props = optional(j, "props")) {
        array(*props, "props");
        // The layout is passed along half built, because readProp needs its ground size.
        for (std::size_t i = 0; i < props->size(); ++i)
            l.props.push_back(readProp((*props)[i], element("props", i), l));
    }
    return l;
}

// --- writing ---

// Millimetres are plenty; whole numbers are written without a decimal point.
ordered_json num(float v) {
    // Rounding as a double also drops the noise of the float: 0.1f is written as 0.1 and 12.3456
    // as 12.346. A value like -0.0004 rounds to minus zero and comes out as plain 0 through the
    // integer branch, whose limit of 1e9 keeps the cast in range.
    const double d = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    if (d == std::floor(d) && std::fabs(d) < 1e9) return static_cast<std::int64_t>(d);
    return d;
}

// position.y goes out under the key z, the reverse of pose(). The ordered type keeps the keys in
// the order given here.
ordered_json poseJson(const CoursePose& p) {
    return {{"x", num(p.position.x)}, {"z", num(p.position.y)}, {"heading", num(p.heading)}};
}

template <typename Item>
void kindEntry(ordered_json& e, const Item& item) {
    // Writes only what differs from the reader's fallbacks, so a size or variant that was not
    // given stays absent after a round trip.
    if (item.size != Vec3(0.f)) e["size"] = {num(item.size.x), num(item.size.y), num(item.size.z)};
    if (item.variant != 0) e["variant"] = item.variant;
}

// One entry to a line.
void writeList(std::ostringstream& out, std::string_view key,
               const std::vector<ordered_json>& items, bool last) {
    // The comma goes in front of every entry but the first, so none trails. An empty list becomes
    // "[]" on the same line, and `last` drops the comma after the final list, which JSON does not
    // allow.
    out << "  \"" << key << "\": [";
    for (std::size_t i = 0; i < items.size(); ++i)
        out << (i ? ",\n    " : "\n    ") << items[i].dump();
    out << (items.empty() ? "]" : "\n  ]") << (last ? "\n" : ",\n");
}

}  // namespace

// Pads to three digits: 7 gives course_007.json, while 1000 simply takes four.
std::string courseFileName(int index) {
    return fmt::format("course_{:03}.json", index);
}

std::optional<CourseLayout> parseCourse(std::string_view text, std::string_view fileName, int index,
                                        std::string& error) {
    const std::string prefix = fmt::format("{}: layout {}: ", fileName, index);
    // Checked before parsing, so an oversized text costs no parsing work.
    if (text.size() > kCourseMaxBytes) {
        error = prefix + fmt::format("larger than {} bytes", kCourseMaxBytes);
        return std::nullopt;
    }
    // Every way a file can fail ends here as one line: the library's own errors (a number
    // too large for a double is one of its range errors, not a parse error) and ours.
    try {
        json j;
        try {
            j = json::parse(text.begin(), text.end());
        } catch (const json::exception& e) {
            std::string what = e.what();
            // Cuts the library's bracketed prefix, which ends at the first "] ", and keeps the
            // readable part of its message.
            if (const auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
            throw Refusal{"", "not valid JSON: " + what};
        }
        // Refusal does not derive from std::exception, so it needs the handler of its own below.
        // On success `error` is left untouched.
        return readCourse(j, index);
    } catch (const Refusal& r) {
        error = prefix + (r.field.empty() ? r.why : r.field + ": " + r.why);
    } catch (const std::exception& e) {  // a value out of an int's range, and the like
        error = prefix + e.what();
    }
    return std::nullopt;
}

std::optional<CourseLayout> loadCourseFile(const fs::path& file, int index, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    // One byte past the limit is enough to refuse a file as too large, whatever its size.
    std::string text(kCourseMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer is the usual case, so the text is cut to the bytes that
    // arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A short read sets both the fail and the end-of-file flag and is fine. Failure without end of
    // file means the file could not be opened or read. An empty file passes here and is refused by
    // parseCourse as invalid JSON.
    if (in.bad() || (!in && !in.eof())) {
        error = fmt::format("{}: layout {}: cannot be read from {}", file.filename().string(),
                            index, file.parent_path().string());
        return std::nullopt;
    }
    return parseCourse(text, file.filename().string(), index, error);
}

std::string courseJson(const CourseLayout& l, int index) {
    std::ostringstream out;
    out << "{\n";
    // The current version is written whatever version the layout was read from, so saving brings
    // an older file up to date.
    out << "  \"format\": " << kCourseFormatVersion << ",\n";
    out << "  \"layout\": " << index << ",\n";
    // Going through the library escapes quotes and backslashes in the name. The setting below
    // comes from the fixed table and needs none of that.
    out << "  \"name\": " << json(l.name).dump() << ",\n";
    out << "  \"setting\": \"" << nameOf(l.setting, kSettings) << "\",\n";
    out << "  \"ground\": " << ordered_json{num(l.groundSize.x), num(l.groundSize.y)}.dump()
        << ",\n";
    out << "  \"spawn\": " << poseJson(l.spawn).dump() << ",\n";
    ordered_json bay{{"pose", poseJson(l.bay)}, {"size", {num(l.baySize.x), num(l.baySize.y)}}};
    out << "  \"bay\": " << bay.dump() << ",\n";

    // One vector is reused for each list, so it must be cleared before the next one is filled.
    std::vector<ordered_json> items;
    for (const Vec3& s : l.stars) {
        ordered_json e{{"x", num(s.x)}, {"z", num(s.z)}};
        if (s.y != 0.f) e["height"] = num(s.y);
        items.push_back(std::move(e));
    }
    writeList(out, "stars", items, false);

    items.clear();
    for (const CourseStopLine& s : l.stopLines)
        items.push_back({{"pose", poseJson(s.pose)}, {"width", num(s.width)}});
    writeList(out, "stopLines", items, false);

    items.clear();
    for (const CourseObstacle& o : l.obstacles) {
        ordered_json e{{"kind", nameOf(o.kind, kObstacleKinds)}, {"pose", poseJson(o.pose)}};
        kindEntry(e, o);
        items.push_back(std::move(e));
    }
    writeList(out, "obstacles", items, false);

    items.clear();
    for (const CourseDecoration& d : l.decorations) {
        ordered_json e{{"kind", nameOf(d.kind, kDecorationKinds)}, {"pose", poseJson(d.pose)}};
        kindEntry(e, d);
        items.push_back(std::move(e));
    }
    writeList(out, "decorations", items, false);

    items.clear();
    for (const CourseProp& p : l.props) {
        ordered_json e{{"kind", nameOf(p.kind, kPropKinds)}};
        // Walkers are handled apart: they write waypoints in place of a pose, and the pose that
        // readProp derived for them is dropped because reading derives it again.
        if (p.kind == PropKind::Walker) {
            ordered_json points = ordered_json::array();
            for (Vec2 w : p.waypoints) points.push_back({num(w.x), num(w.y)});
            e["waypoints"] = points;
            if (p.speed > 0.f) e["speed"] = num(p.speed);
            // Written only when looping is off.
            if (!p.loop) e["loop"] = false;
            if (p.pause > 0.f) e["pause"] = num(p.pause);
            items.push_back(std::move(e));
            continue;
        }
        e["pose"] = poseJson(p.pose);
        const auto fields = propFields(p.kind);
        // Asking propFields keeps a value left in an unused member out of the file, where the
        // reader would refuse it.
        auto has = [&](std::string_view f) {
            return std::find(fields.begin(), fields.end(), f) != fields.end();
        };
        if (has("length") && p.length > 0.f) e["length"] = num(p.length);
        // Compared with a freshly made prop, since that default is what readProp keeps when the
        // field is absent. For length, phase, speed and height the mark for "not given" is 0.
        if (has("range") && p.range != CourseProp{}.range) e["range"] = num(p.range);
        if (has("phase") && p.phase > 0.f) e["phase"] = static_cast<int>(std::lround(p.phase));
        if (has("amplitude") && p.amplitude != CourseProp{}.amplitude)
            e["amplitude"] = num(p.amplitude);
        if (has("speed") && p.speed > 0.f) e["speed"] = num(p.speed);
        if (has("height") && p.height > 0.f) e["height"] = num(p.height);
        // Written without a test of its value, because the reader requires it for the kinds that
        // have it.
        if (has("throwPoint"))
            e["throwPoint"] = {num(p.throwPoint.x), num(p.throwPoint.y), num(p.throwPoint.z)};
        items.push_back(std::move(e));
    }
    writeList(out, "props", items, true);
    out << "}\n";
    return out.str();
}

bool saveCourseFile(const fs::path& file, const CourseLayout& layout, int index, std::string* why) {
    // The text goes to a neighbouring file first, such as course_007.json.tmp, so a write that
    // fails halfway leaves the old course whole. Being in the same directory lets the rename take
    // its place without copying.
    const fs::path temp = fs::path(file).concat(".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << courseJson(layout, index);
        // Closing before the test matters: buffered bytes may reach the disk only now, and a full
        // disk would otherwise go unnoticed.
        out.close();
        if (!out) {
            if (why) *why = fmt::format("cannot write {}", temp.string());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        if (why) *why = fmt::format("cannot replace {}: {}", file.string(), ec.message());
        // Reuses `ec`, so the message above has to be built first. A failure to remove the
        // leftover is ignored.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

fs::path courseDirectory() {
    // The environment variable comes first and is taken without looking whether the directory
    // exists; an empty value counts as unset.
    if (const char* env = std::getenv("LUMI_ASSET_DIR"); env && *env)
        return fs::path(env) / "courses";
    std::error_code ec;
    // This link names the running program on Linux. Where it cannot be read, the search goes
    // straight to the path set at build time.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path bin = exe.parent_path();
        // A directory counts only if it holds course 0. For a program in /opt/game/bin, the assets
        // folder inside bin is tried first, then the share folder beside bin.
        for (const fs::path& dir :
             {bin / "assets" / "courses", bin.parent_path() / "share" / "lumiroad" / "courses"})
            if (fs::is_regular_file(dir / courseFileName(0), ec)) return dir;
    }
    return fs::path(LUMI_ASSET_DIR) / "courses";
}

// Relies on there being at least one built-in course, as `front()` of an empty list is undefined.
const CourseLayout& fallbackCourse() {
    return builtinCourses().front();
}

// The state behind a CourseLibrary, held by shared pointer so that several library objects use the
// same loaded courses.
struct CourseLibrary::Shelf {
    fs::path dir;
    // Guards `slots`, which are filled while the library is in use.
    std::mutex mutex;
    // An empty slot has not been asked for yet. The vector gets its size in the constructor and
    // keeps it, so references to loaded courses stay valid.
    std::vector<std::optional<CourseLayout>> slots;
};

CourseLibrary::CourseLibrary(fs::path dir, Log& log, int count)
    : shelf_(std::make_shared<Shelf>()), log_(log) {
    shelf_->dir = std::move(dir);
    // A negative count is taken as 0; every index then gives the fallback course.
    shelf_->slots.resize(static_cast<std::size_t>(std::max(0, count)));
}

std::size_t CourseLibrary::size() const {
    return shelf_->slots.size();
}

// Const to the caller, yet it fills the slot on first use. The lock is held during loading, so two
// threads asking for the same course read its file once, and requests for other courses wait
// meanwhile.
const CourseLayout& CourseLibrary::operator[](std::size_t index) const {
    std::lock_guard lock(shelf_->mutex);
    // An index past the end gets the fallback without a log line.
    if (index >= shelf_->slots.size()) return fallbackCourse();
    auto& slot = shelf_->slots[index];
    if (!slot) {
        std::string error;
        slot = loadCourseFile(shelf_->dir / courseFileName(static_cast<int>(index)),
                              static_cast<int>(index), error);
        if (!slot) {
            // The fallback is stored in the slot, so a bad file is logged once and not tried again
            // for as long as the shelf lives, even if it is corrected on disk.
            log_.info("{}; the level plays the fallback course", error);
            slot = fallbackCourse();
        }
    }
    // The reference is used after the lock is released. That works because a filled slot is not
    // written again.
    return *slot;
}

CourseLibrary gameCourses(Engine& engine) {
    // The maker builds a temporary library just to set up its shelf and keeps only that. The shelf
    // holds no log, so each library returned here is given the engine's.
    auto shelf = engine.assets().get<CourseLibrary::Shelf>(
        "game courses", [&] { return CourseLibrary(courseDirectory(), engine.log()).shelf_; });
    return {std::move(shelf), engine.log()};
}

}  // namespace lumi
