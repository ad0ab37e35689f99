// Every caption of the menus, the quick-play screen and a level reads at 4.5:1 or better
// against what it is drawn on: the panels and buttons behind it, over a mid-grey world.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "game/menu/GuiManagers.hpp"
#include "game/state/keys.hpp"
#include "game/support/game_fixture.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/scenes.hpp"

namespace lumi {
namespace {

float channel(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(Color c) {
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The fills and pictures drawn before `text` that cover its middle, in drawing order: every canvas
// below its own, then its own tree up to it. Hidden panels count when they hold the text,
// so captions waiting hidden are judged as they will be seen.
// Whether `o` is shown whenever `text` is: hidden only by what hides the text too.
bool showsWith(const Object& o, const Object& text) {
    for (const Object* p = &o; p && p != &text && !text.isDescendantOf(*p); p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

void fillsUnder(const Object& o, const Object& text, Vec2 screen, Vec2 at, std::vector<Color>& out,
                bool& reached) {
    if (reached) return;
    if (&o == &text) reached = true;
    if (!showsWith(o, text)) return;
    if (const auto* img = o.get<Image>(); img && img->color.a > 0.f && o.get<UiRect>() &&
                                          UiLayout::screenRect(o, screen).contains(at)) {
        // A picture is taken as its tint over a middling grey: its pixels are not known here.
        Color c = img->color;
        if (img->texture) c = Color(Vec3(c) * 0.5f, c.a);
        out.push_back(c);
    }
    for (const auto& c : o.children()) fillsUnder(*c, text, screen, at, out, reached);
}

Color backdrop(const Engine& engine, const Object& text, Color world) {
    const Vec2 screen = engine.screenSize();
    const Vec2 at = UiLayout::screenRect(text, screen).center();
    const Canvas* own = UiLayout::canvasOf(text);
    std::vector<Canvas*> canvases = engine.findAll<Canvas>(true);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Color> fills;
    for (Canvas* c : canvases) {
        if (UiLayout::canvasOf(c->object()) != c) continue;
        bool reached = false;
        if (c == own) {
            fillsUnder(c->object(), text, screen, at, fills, reached);
            break;
        }
        if (c->object().shown() && c->sortOrder < own->sortOrder)
            fillsUnder(c->object(), c->object(), screen, at, fills, reached);
    }
    Color under = world;
    for (const Color& c : fills) under = Color(glm::mix(Vec3(under), Vec3(c), c.a), 1.f);
    return under;
}

class CaptionContrast : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
        registerGameScenes(*engine);
    }
    // Every caption with words in the loaded scenes, shown or waiting hidden.
    std::vector<std::string> faults(Color world) {
        std::vector<std::string> out;
        for (const Text* t : engine->findAll<Text>(true)) {
            if (t->text.empty() || t->color.a <= 0.f || !UiLayout::canvasOf(t->object())) continue;
            const float ratio = contrast(t->color, backdrop(*engine, t->object(), world));
            if (ratio < 4.5f)
                out.push_back(
                    fmt::format("{} \"{}\" {:.2f}:1", t->object().path(), t->text, ratio));
        }
        return out;
    }
};

TEST_F(CaptionContrast, EveryCaptionReadsAtFourAndAHalfToOne) {
    // Behind the interface: the menus' dark showroom and backdrop, a level's bright world.
    const struct {
        const char* scene;
        Color world;
    } scenes[] = {{"MainMenu", Color(0.1f, 0.1f, 0.12f, 1.f)},
                  {"ModeSelection", Color(0.05f, 0.07f, 0.11f, 1.f)},
                  {"GamePlay", Color(0.5f, 0.5f, 0.5f, 1.f)}};
    for (const auto& [scene, world] : scenes) {
        SCOPED_TRACE(scene);
        prefs().setInt(keys::kModeSelection, 1);
        prefs().setInt(keys::kTimerCheck, 1);
        GuiManagers::lvlNumber = 1;
        engine->loadScene(scene);
        frames(3);
        EXPECT_EQ(faults(world), std::vector<std::string>());
    }
}

}  // namespace
}  // namespace lumi
