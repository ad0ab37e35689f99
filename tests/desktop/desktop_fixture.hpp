#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "desktop/desktop_host.hpp"
#include "desktop/renderer.hpp"
#include "desktop/window.hpp"
#include "engine/engine.hpp"
#include "engine/procedural_mesh.hpp"

#include <glm/gtx/string_cast.hpp>

namespace lumi::desktop::testing {

// An engine with an off-screen desktop front end; sound goes to SDL's dummy device.
struct Desktop {
    Log log;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<DesktopHost> frontend;

    bool start(int width, int height) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        DesktopOptions options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        // Pictures are checked pixel by pixel at full quality; the software preset has its own.
        options.renderPreset = RenderPreset::Full;
        frontend = DesktopHost::create(*engine, options, log);
        return frontend != nullptr;
    }
    std::string why() const {
        auto lines = log.recent();
        return lines.empty() ? "no reason logged" : lines.back();
    }
    // Builds a fresh scene with the default look, lets it go live and draws it.
    void load(SceneBuilder builder) {
        const std::string name = "Test" + std::to_string(engine->sceneCount());
        engine->renderSettings() = RenderSettings{};
        engine->input().releaseAll();
        engine->registerScene(name, std::move(builder));
        engine->loadScene(name);
        engine->frame(1.f / 60.f);
        frontend->present();
    }
    void resize(int width, int height) {
        frontend->window().resize(width, height);
        frontend->pumpEvents();
    }
    std::shared_ptr<Texture> frame() { return frontend->renderer().captureFrame(*engine); }
};

#define LUMI_START_DESKTOP(desktop, w, h) \
    if (!(desktop).start(w, h)) GTEST_SKIP() << "no OpenGL context here: " << (desktop).why()

// One desktop per test suite: a GL context and its shaders take a few hundred milliseconds.
// Each test sizes the window and loads its own scene.
class DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desktop_ = std::make_unique<Desktop>();
        if (!desktop_->start(320, 240)) {
            why_ = desktop_->why();
            desktop_.reset();
        }
    }
    static void TearDownTestSuite() { desktop_.reset(); }
    void SetUp() override {
        if (!desktop_) GTEST_SKIP() << "no OpenGL context here: " << why_;
    }
    Desktop& desktop(int width, int height) {
        desktop_->resize(width, height);
        return *desktop_;
    }

    static inline std::unique_ptr<Desktop> desktop_;
    static inline std::string why_;
};

inline std::shared_ptr<Material> flat(Color c, bool unlit = false) {
    auto m = std::make_shared<Material>();
    m->setColor("_Color", c);
    m->unlit = unlit;
    return m;
}

inline Object& solid(Scene& s, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m, Vec3 at) {
    Object& o = s.create("Solid");
    o.localPosition = at;
    o.add<MeshRenderer>(std::move(mesh), std::move(m));
    return o;
}

// Sky above, grey ground below, a red box in the middle, a sun.
inline void buildTestScene(Scene& s) {
    RenderSettings& look = s.engine().renderSettings();
    look = RenderSettings{};
    look.skyTop = {0.2f, 0.4f, 0.9f, 1.f};
    look.skyHorizon = {0.6f, 0.75f, 0.95f, 1.f};
    solid(s, meshes::plane({400.f, 400.f}), flat({0.5f, 0.5f, 0.5f, 1.f}), Vec3(0.f));
    solid(s, meshes::box(Vec3(1.f)), flat({0.9f, 0.1f, 0.08f, 1.f}), {0.f, 0.5f, 0.f}).name =
        "RedBox";
    Object& sun = s.create("Sun");
    sun.setLocalEuler({50.f, 30.f, 0.f});
    sun.add<Light>().shadows = true;
    Object& cam = s.create("Camera");
    cam.localPosition = {0.f, 1.5f, -5.f};
    cam.lookAt({0.f, 0.5f, 0.f});
    cam.add<Camera>();
}

// Equal after the round trip through 8-bit channels.
inline bool near(Color a, Color b, float tolerance = 1.5f / 255.f) {
    const Color d = glm::abs(a - b);
    return d.r <= tolerance && d.g <= tolerance && d.b <= tolerance && d.a <= tolerance;
}

inline bool reddish(Color c) {
    return c.r > 0.5f && c.g < 0.3f && c.b < 0.3f;
}
inline bool skyish(Color c) {
    return c.b > 0.6f && c.b > c.r + 0.15f;
}
inline bool greyish(Color c) {
    return c.r > 0.15f && c.r < 0.9f && std::abs(c.r - c.g) < 0.06f && std::abs(c.g - c.b) < 0.08f;
}

}  // namespace lumi::desktop::testing
