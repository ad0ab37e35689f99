// Draws every course from above with the game's renderer, off screen, into one contact sheet
// PNG: a grid of thumbnails, each with its layout number, the planned route of the largest
// car (cyan forwards, magenta in reverse), rings round the three stars, and what the moving
// props may reach (orange boxes; a thrower's throw point as an orange ring).
//
//   course_contact_sheet [--out FILE.png] [--dir COURSES] [--size PX] [--columns N]
//                        [--first I] [--count N] [--plain] [--first-view [--car N]]
//
// --plain leaves the route and the rings out, to judge the courses as a player sees them.
// --first-view draws instead each course's first driving frame: the real level scene of
// Easy mode with car --car N (default 0), run past its intro flight, seen through the chase
// camera, so a sheet shows at a glance whether any course starts with the view blocked.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "desktop/desktop_host.hpp"
#include "desktop/renderer.hpp"
#include "engine/engine.hpp"
#include "engine/image_io.hpp"
#include "game/level/CourseAmbience.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "scenes/course.hpp"
#include "scenes/course_check.hpp"
#include "scenes/course_format.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/scenes.hpp"

namespace {

using namespace lumi;

constexpr float kFov = 30.f;

struct Options {
    std::filesystem::path out = "course_contact_sheet.png";
    std::filesystem::path dir = courseDirectory();
    int size = 200;
    int columns = 13;
    int first = 0;
    int count = kCourseCount;
    bool plain = false;
    bool firstView = false;
    int car = 0;
};

// --- drawing on a texture: row 0 is the top ---

void blend(Texture& t, int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
    const Color old = t.pixel(x, y);
    t.setPixel(x, y, Color(glm::mix(Vec3(old), Vec3(c), c.a), 1.f));
}

void line(Texture& t, Vec2 a, Vec2 b, Color c) {
    const int n = std::max(1, static_cast<int>(std::ceil(glm::length(b - a))));
    for (int i = 0; i <= n; ++i) {
        const Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
        blend(t, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), c);
    }
}

void ring(Texture& t, Vec2 centre, float radius, Color c) {
    for (int i = 0; i < 48; ++i) {
        const float a0 = static_cast<float>(i) * 6.2831853f / 48.f,
                    a1 = static_cast<float>(i + 1) * 6.2831853f / 48.f;
        line(t, centre + radius * Vec2(std::cos(a0), std::sin(a0)),
             centre + radius * Vec2(std::cos(a1), std::sin(a1)), c);
    }
}

// Digits of a 3 x 5 pixel font, one row of three bits per line, top first.
constexpr std::array<std::array<int, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

void number(Texture& t, int value, int x, int y, int scale) {
    const std::string text = std::to_string(value);
    const int w = static_cast<int>(text.size()) * 4 * scale + scale, h = 7 * scale;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) blend(t, x + xx, y + yy, {0.f, 0.f, 0.f, 0.65f});
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto& glyph = kDigits[static_cast<std::size_t>(text[i] - '0')];
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph[static_cast<std::size_t>(row)] & (4 >> col))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            blend(t, x + scale + (static_cast<int>(i) * 4 + col) * scale + sx,
                                  y + scale + row * scale + sy, colors::kWhite);
    }
}

// --- one course, from above ---

float cameraHeight(const CourseLayout& l) {
    const float extent = std::max(l.groundSize.x, l.groundSize.y) * 0.5f + 3.f;
    return extent / std::tan(kFov * 0.5f * 3.14159265f / 180.f);
}

// Where a ground point lands in the thumbnail of the camera straight above the origin.
Vec2 project(Vec2 ground, const CourseLayout& l, int size) {
    const float half = cameraHeight(l) * std::tan(kFov * 0.5f * 3.14159265f / 180.f);
    return {(0.5f + 0.5f * ground.x / half) * static_cast<float>(size),
            (0.5f - 0.5f * ground.y / half) * static_cast<float>(size)};
}

void buildSheetScene(Scene& scene, const CourseLayout& layout, int index) {
    buildLevelLights(scene);

    Object& eye = scene.create("TopCamera");
    eye.setPosition({0.f, cameraHeight(layout), 0.f});
    eye.setEuler({90.f, 0.f, 0.f});  // straight down, +z at the top of the picture
    auto& camera = eye.add<Camera>();
    camera.fieldOfView = kFov;
    // From this high a near plane close to the eye leaves too little depth precision to
    // tell the paint from the paving.
    camera.nearClip = cameraHeight(layout) * 0.5f;
    camera.farClip = cameraHeight(layout) * 2.f;

    Object& levels = scene.create("Levels");
    Object& course = buildCourse(levels, layout, index);
    course.setShown(true);
    if (const auto* ambience = course.get<CourseAmbience>()) {
        ambience->apply(scene.engine());
        scene.engine().renderSettings().shadowDistance = cameraHeight(layout) + 60.f;
    }
}

void overlay(Texture& t, const CourseLayout& l, int size) {
    const vehicle::PlanResult route = vehicle::planPath(courseRoute(l, largestCarShape()));
    for (std::size_t i = 1; i < route.points.size(); ++i) {
        const Color c =
            route.points[i].reverse ? Color{1.f, 0.2f, 0.9f, 0.9f} : Color{0.1f, 0.95f, 1.f, 0.9f};
        line(t, project(route.points[i - 1].position, l, size),
             project(route.points[i].position, l, size), c);
    }
    const float starPx =
        std::max(3.f, project({kStarRadius, 0.f}, l, size).x - project({0.f, 0.f}, l, size).x);
    for (const Vec3& s : l.stars)
        ring(t, project({s.x, s.z}, l, size), starPx + 1.f, {1.f, 0.9f, 0.f, 1.f});
    // The moving parts' sweeps, so a course's challenge shows from above.
    const Color sweep{1.f, 0.5f, 0.05f, 0.95f};
    for (const vehicle::Obstacle& b : propSweeps(l)) {
        const Vec2 f = vehicle::forwardOf(b.heading) * b.halfExtents.y;
        const Vec2 r = vehicle::sideOf(b.heading) * b.halfExtents.x;
        const Vec2 corners[] = {b.center + f + r, b.center + f - r, b.center - f - r,
                                b.center - f + r};
        for (int k = 0; k < 4; ++k)
            line(t, project(corners[k], l, size), project(corners[(k + 1) % 4], l, size), sweep);
    }
    for (const CourseProp& p : l.props) {
        if (p.kind != PropKind::Thrower) continue;
        const Vec2 from{p.throwPoint.x, p.throwPoint.z};
        const float px = project({1.5f, 0.f}, l, size).x - project({0.f, 0.f}, l, size).x;
        ring(t, project(from, l, size), std::max(2.f, px), sweep);
    }
    if (!route.found) {
        line(t, {0.f, 0.f}, {static_cast<float>(size), static_cast<float>(size)},
             {1.f, 0.f, 0.f, 1.f});
        line(t, {static_cast<float>(size), 0.f}, {0.f, static_cast<float>(size)},
             {1.f, 0.f, 0.f, 1.f});
    }
}

// The level that plays layout `index` in Easy mode, run until the chase camera has taken over
// from the intro flight; its camera, or null.
Camera* firstDrivingView(Engine& engine, int index, int car) {
    engine.prefs().setInt(keys::kModeSelection, 1);
    engine.prefs().setInt(keys::kCarUnlockedPermanent, car);
    GuiManagers::lvlNumber = index + 1;
    // Stepped without drawing: only the last frame is looked at.
    RenderBackend* renderer = engine.renderer();
    engine.setRenderer(nullptr);
    engine.loadScene("GamePlay");
    engine.runSeconds(5.2, 1.f / 60.f);
    engine.setRenderer(renderer);
    Object* eye = engine.find("ChaseCamera");
    return eye ? eye->get<Camera>() : nullptr;
}

constexpr int kGap = 4;

// Copies a thumbnail into cell `cell` of the sheet, labelled with layout number `index`.
void place(Texture& sheet, const Texture& thumb, int index, int cell, int columns, int width,
           int height) {
    const int x0 = kGap + (cell % columns) * (width + kGap),
              y0 = kGap + (cell / columns) * (height + kGap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sheet.setPixel(x0 + x, y0 + y, thumb.pixel(x, y));
    number(sheet, index, x0 + 2, y0 + 2, 2);
}

int run(const Options& o) {
    Log log;
    log.setQuiet(true);
    Engine engine(log, nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    desktop::DesktopOptions window;
    window.offscreen = true;
    window.width = o.size;
    window.height = o.size;
    auto frontend = desktop::DesktopHost::create(engine, window, log);
    if (!frontend) {
        const auto lines = log.recent();
        std::fprintf(stderr, "no off-screen renderer: %s\n",
                     lines.empty() ? "?" : lines.back().c_str());
        return 3;
    }
    const int last = std::min(kCourseCount, o.first + o.count);
    const int cells = std::max(0, last - o.first);
    const int rows = (cells + o.columns - 1) / o.columns;
    const int cellHeight = o.firstView ? o.size * 9 / 16 : o.size;
    Texture sheet(o.columns * (o.size + kGap) + kGap, rows * (cellHeight + kGap) + kGap,
                  {0.12f, 0.12f, 0.14f, 1.f});
    if (o.firstView) registerGameScenes(engine);
    for (int index = o.first; index < last; ++index) {
        if (o.firstView) {
            Camera* camera = firstDrivingView(engine, index, o.car);
            if (!camera) continue;
            auto thumb =
                frontend->renderer().renderToTexture(engine, *camera, o.size, o.size * 9 / 16);
            place(sheet, *thumb, index, index - o.first, o.columns, o.size, o.size * 9 / 16);
            continue;
        }
        std::string error;
        const auto layout = loadCourseFile(o.dir / courseFileName(index), index, error);
        if (!layout) {
            std::fprintf(stderr, "%s\n", error.c_str());
            continue;
        }
        const std::string name = fmt::format("Sheet{}", index);
        engine.registerScene(name,
                             [l = *layout, index](Scene& s) { buildSheetScene(s, l, index); });
        engine.loadScene(name);
        engine.frame(1.f / 60.f);
        Object* eye = engine.find("TopCamera");
        Camera* camera = eye ? eye->get<Camera>() : nullptr;
        if (!camera) continue;
        auto thumb = frontend->renderer().renderToTexture(engine, *camera, o.size, o.size);
        if (!o.plain) overlay(*thumb, *layout, o.size);
        place(sheet, *thumb, index, index - o.first, o.columns, o.size, o.size);
    }
    std::string why;
    if (!writePng(sheet, o.out, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    std::printf("wrote %s (%d courses)\n", o.out.string().c_str(), cells);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--out" && more)
            o.out = argv[++i];
        else if (a == "--dir" && more)
            o.dir = argv[++i];
        else if (a == "--size" && more)
            o.size = std::clamp(std::atoi(argv[++i]), 32, 2048);
        else if (a == "--columns" && more)
            o.columns = std::clamp(std::atoi(argv[++i]), 1, 64);
        else if (a == "--first" && more)
            o.first = std::clamp(std::atoi(argv[++i]), 0, kCourseCount - 1);
        else if (a == "--count" && more)
            o.count = std::clamp(std::atoi(argv[++i]), 1, kCourseCount);
        else if (a == "--plain")
            o.plain = true;
        else if (a == "--first-view")
            o.firstView = true;
        else if (a == "--car" && more)
            o.car = std::clamp(std::atoi(argv[++i]), 0, 4);
        else {
            std::fprintf(stderr,
                         "usage: course_contact_sheet [--out FILE.png] [--dir COURSES] [--size PX] "
                         "[--columns N]"
                         " [--first I] [--count N] [--plain] [--first-view [--car N]]\n");
            return 2;
        }
    }
    return run(o);
}
