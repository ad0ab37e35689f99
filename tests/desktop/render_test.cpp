#include <unistd.h>

#include <array>
#include <filesystem>

#include "desktop_fixture.hpp"
#include "engine/image_io.hpp"
#include "engine/physics/body.hpp"

namespace lumi::desktop::testing {
namespace {

class DesktopRender : public DesktopTest {};

// A camera `height` metres above the origin looking straight down (+x right, +z up the
// picture), on black.
void lookDown(Scene& s, float height) {
    Object& cam = s.create("Camera");
    cam.localPosition = {0.f, height, 0.f};
    cam.setLocalEuler({90.f, 0.f, 0.f});
    auto& c = cam.add<Camera>();
    c.clear = Camera::Clear::SolidColor;
    c.clearColor = colors::kBlack;
}

struct Smoothing {
    const char* name;
    int samples;
    bool post;
    RenderPreset preset = RenderPreset::Full;
};

class DesktopSmoothing : public DesktopTest, public ::testing::WithParamInterface<Smoothing> {
protected:
    void TearDown() override {
        if (!desktop_) return;
        auto& r = desktop_->frontend->renderer();  // back to what the driver chose
        r.setMultisampling(r.softwareRasteriser() ? 0 : 4);
        r.setPostAntialiasing(false);
        r.setPreset(RenderPreset::Full);
    }
};

// Every way of smoothing edges gives the same picture away from the edges, and a frame of the
// window's size, also where the scene is drawn smaller and scaled up.
TEST_P(DesktopSmoothing, ScreenshotShowsSkyGroundAndTheRedBox) {
    Desktop& d = desktop(320, 240);
    d.frontend->renderer().setMultisampling(GetParam().samples);
    d.frontend->renderer().setPostAntialiasing(GetParam().post);
    d.frontend->renderer().setPreset(GetParam().preset);
    d.load(buildTestScene);
    EXPECT_EQ(d.frontend->renderer().sceneScale() < 1.f,
              GetParam().preset == RenderPreset::Software);
    const auto file =
        std::filesystem::path(::testing::TempDir()) /
        ("lumi_render_" + std::string(GetParam().name) + "_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(d.frontend->writeScreenshot(file)) << d.why();
    std::string why;
    const auto png = readImage(file, &why);
    std::filesystem::remove(file);
    ASSERT_TRUE(png) << why;
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 240);
    // The corners too: a scene scaled up covers the whole frame.
    for (auto [x, y] : {std::pair{160, 4}, {3, 3}, {316, 3}})
        EXPECT_TRUE(skyish(png->pixel(x, y))) << x << "," << y;
    for (auto [x, y] : {std::pair{160, 235}, {3, 236}, {316, 236}})
        EXPECT_TRUE(greyish(png->pixel(x, y))) << x << "," << y;
    EXPECT_TRUE(reddish(png->pixel(160, 120))) << glm::to_string(png->pixel(160, 120));
    EXPECT_EQ(png->pixel(5, 5).a, 1.f);
    for (const std::string& line : d.log.recent())  // no variant fell back to another
        EXPECT_EQ(line.find("shader does not"), std::string::npos) << line;
    if (GetParam().samples > 1) {
        EXPECT_EQ(d.frontend->renderer().samples(), GetParam().samples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DesktopSmoothing,
    ::testing::Values(Smoothing{"Multisampling", 4, false}, Smoothing{"Fxaa", 0, true},
                      Smoothing{"None", 0, false},
                      Smoothing{"SoftwarePreset", 0, false, RenderPreset::Software},
                      Smoothing{"SoftwarePresetMultisampled", 4, false, RenderPreset::Software}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopRender, RenderToTextureReadsBackTopRowFirst) {
    Desktop& d = desktop(64, 64);
    d.load(buildTestScene);
    Camera* cam = d.engine->find("Camera")->get<Camera>();
    const auto t = d.engine->renderToTexture(*cam, 96, 48);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->width, 96);
    ASSERT_EQ(t->height, 48);
    EXPECT_TRUE(skyish(t->pixel(48, 1))) << glm::to_string(t->pixel(48, 1));
    EXPECT_TRUE(reddish(t->pixel(48, 24))) << glm::to_string(t->pixel(48, 24));
    EXPECT_TRUE(greyish(t->pixel(48, 46))) << glm::to_string(t->pixel(48, 46));
}

// Screenshots have smooth edges, even where frames at play speed do not (software rasteriser).
TEST_F(DesktopRender, ScreenshotsAreSmoothed) {
    Desktop& d = desktop(96, 96);
    d.load([](Scene& s) {
        solid(s, meshes::box(Vec3(2.f)), flat({1.f, 0.f, 0.f, 1.f}, true), {0.f, 0.f, 6.f})
            .setLocalEuler({0.f, 0.f, 30.f});
        auto& c = s.create("Camera").add<Camera>();
        c.clear = Camera::Clear::SolidColor;
        c.clearColor = colors::kBlack;
    });
    auto partlyCovered = [](const Texture& t) {
        int n = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                n += t.pixel(x, y).r > 0.15f && t.pixel(x, y).r < 0.85f;
        return n;
    };
    if (!d.frontend->renderer().smoothsEdges()) {
        EXPECT_EQ(partlyCovered(*d.frame()), 0);
    }
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      ("lumi_smooth_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(d.frontend->writeScreenshot(file));
    const auto png = readImage(file);
    std::filesystem::remove(file);
    ASSERT_TRUE(png);
    EXPECT_GT(partlyCovered(*png), 20);
}

// A camera with a render target draws into a texture the interface can show, upright.
TEST_F(DesktopRender, ARenderTargetShowsItsPictureUpright) {
    Desktop& d = desktop(160, 120);
    auto target = std::make_shared<RenderTarget>();
    target->width = 80;
    target->height = 60;
    target->color = std::make_shared<Texture>(80, 60, colors::kClear);
    d.load([&](Scene& s) {
        buildTestScene(s);
        s.find("Camera")->get<Camera>()->target = target;
        Object& canvas = s.create("Canvas");
        canvas.add<Canvas>();
        Object& screen = canvas.addChild("Screen");
        screen.add<UiRect>(UiRect::stretch());
        screen.add<Image>(colors::kWhite).texture = target->color;
    });
    const auto f = d.frame();
    EXPECT_TRUE(skyish(f->pixel(80, 3))) << glm::to_string(f->pixel(80, 3));
    EXPECT_TRUE(reddish(f->pixel(80, 60))) << glm::to_string(f->pixel(80, 60));
    EXPECT_TRUE(greyish(f->pixel(80, 116))) << glm::to_string(f->pixel(80, 116));
}

// Cameras draw in depth order into their viewports, whose origin is the top-left corner.
TEST_F(DesktopRender, CamerasDrawByDepthIntoTheirViewports) {
    Desktop& d = desktop(200, 100);
    d.load([](Scene& s) {
        auto camera = [&](const char* name, int depth, Color clear, Vec4 viewport) {
            auto& c = s.create(name).add<Camera>();
            c.clear = Camera::Clear::SolidColor;
            c.clearColor = clear;
            c.depth = depth;
            c.viewport = viewport;
            return &c;
        };
        camera("Over", 1, {0.f, 0.f, 1.f, 1.f}, {0.f, 0.f, 0.5f, 0.5f});  // top-left quarter
        camera("Under", 0, {0.f, 1.f, 0.f, 1.f}, {0.f, 0.f, 1.f, 1.f});
        camera("Off", 2, {1.f, 0.f, 0.f, 1.f}, {0.f, 0.f, 1.f, 1.f})->enabled = false;
    });
    const auto f = d.frame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixel(20, 20), Color(0.f, 0.f, 1.f, 1.f));   // top-left: the later camera
    EXPECT_EQ(f->pixel(150, 20), Color(0.f, 1.f, 0.f, 1.f));  // elsewhere: the first
    EXPECT_EQ(f->pixel(20, 80), Color(0.f, 1.f, 0.f, 1.f));
}

// A window camera is left out where a later one fills its viewport whole with its sky or its
// clear colour; cameras into textures never reach the window.
TEST(WindowCameras, ThoseALaterOneHidesAreLeftOut) {
    struct Setup {
        Vec4 viewport{0.f, 0.f, 1.f, 1.f};
        Camera::Clear clear = Camera::Clear::Sky;
        bool target = false;
    };
    const Vec4 whole{0.f, 0.f, 1.f, 1.f}, quarter{0.f, 0.f, 0.5f, 0.5f};
    struct Case {
        const char* name;
        std::vector<Setup> cameras;  // in depth order
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"a sky over the same viewport", {{whole}, {whole}}, {1}},
        {"a clear colour over a wider one", {{quarter}, {whole, Camera::Clear::SolidColor}}, {1}},
        {"a quarter over the whole", {{whole}, {quarter}}, {0, 1}},
        {"depth only over the same", {{whole}, {whole, Camera::Clear::DepthOnly}}, {0, 1}},
        {"into a texture over the same", {{whole}, {whole, Camera::Clear::Sky, true}}, {0}},
        {"past the window's edge", {{{0.5f, 0.f, 0.5f, 1.f}}, {{-0.5f, 0.f, 2.f, 1.f}}}, {1}},
        {"beside it", {{{0.5f, 0.f, 0.5f, 1.f}}, {{0.f, 0.f, 0.5f, 1.f}}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Camera> cameras(c.cameras.size());
        std::vector<Camera*> order;
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            cameras[i].viewport = c.cameras[i].viewport;
            cameras[i].clear = c.cameras[i].clear;
            if (c.cameras[i].target) cameras[i].target = std::make_shared<RenderTarget>();
            order.push_back(&cameras[i]);
        }
        std::vector<Camera*> seen;
        windowCamerasShown(order, seen);
        std::vector<int> shown;
        for (const Camera* s : seen) shown.push_back(static_cast<int>(s - cameras.data()));
        EXPECT_EQ(shown, c.shown);
    }
}

// A texture or mesh that changes (its version bumps) is uploaded again.
TEST_F(DesktopRender, ChangedTexturesAndMeshesAreUploadedAgain) {
    Desktop& d = desktop(64, 64);
    auto texture = std::make_shared<Texture>(4, 4, Color(1.f, 0.f, 0.f, 1.f));
    std::shared_ptr<Mesh> quad;
    d.load([&](Scene& s) {
        auto m = flat(colors::kWhite, true);
        m->setTexture("_MainTex", texture);
        quad = meshes::plane({4.f, 4.f});
        solid(s, quad, m, Vec3(0.f));
        lookDown(s, 3.f);
    });
    EXPECT_EQ(d.frame()->pixel(32, 32), Color(1.f, 0.f, 0.f, 1.f));

    texture->fill(Color(0.f, 0.f, 1.f, 1.f));
    d.frontend->renderer().render(*d.engine);
    EXPECT_EQ(d.frame()->pixel(32, 32), Color(0.f, 0.f, 1.f, 1.f));

    for (Vec3& p : quad->positions) p *= 0.1f;  // shrinks out of the middle ring of pixels
    ++quad->version;
    d.frontend->renderer().render(*d.engine);
    EXPECT_EQ(d.frame()->pixel(32, 32), Color(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(d.frame()->pixel(8, 8), colors::kBlack);
}

// A wide ground or a small slab: neither lies where the shadows fade out.
TEST_F(DesktopRender, SunShadowsDarkenTheGroundBelowACaster) {
    for (const float ground : {60.f, 2.5f}) {
        Desktop& d = desktop(64, 64);
        d.load([&](Scene& s) {
            solid(s, meshes::plane({ground, ground}), flat({0.8f, 0.8f, 0.8f, 1.f}), Vec3(0.f));
            solid(s, meshes::box({2.f, 0.2f, 2.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), {0.f, 3.f, 0.f})
                .name = "Roof";
            Object& sun = s.create("Sun");
            sun.setLocalEuler({90.f, 0.f, 0.f});  // straight down
            sun.add<Light>().shadows = true;
            Object& cam = s.create("Camera");
            cam.localPosition = {6.f, 6.f, 0.f};
            cam.lookAt(Vec3(0.f));
            cam.add<Camera>();
        });
        Camera& cam = *d.engine->find("Camera")->get<Camera>();
        const Color shaded = d.engine->renderToTexture(cam, 64, 64)->pixel(32, 32);
        d.engine->find("Roof")->get<MeshRenderer>()->castShadows = false;
        const Color lit = d.engine->renderToTexture(cam, 64, 64)->pixel(32, 32);
        EXPECT_LT(shaded.r, lit.r * 0.7f)
            << ground << ": " << glm::to_string(shaded) << " vs " << glm::to_string(lit);
        EXPECT_GT(shaded.r, 0.1f);  // ambient light still reaches it
    }
}

// The still casters' shadows are kept from frame to frame; a moving caster's shadow follows
// it and leaves nothing behind.
TEST_F(DesktopRender, AMovingShadowLeavesNoTraceBesideStillOnes) {
    Desktop& d = desktop(64, 64);
    d.load([](Scene& s) {
        solid(s, meshes::plane({60.f, 60.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), Vec3(0.f));
        solid(s, meshes::box({2.f, 0.2f, 2.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), {-3.f, 3.f, 0.f});
        solid(s, meshes::box({2.f, 0.2f, 2.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), {3.f, 3.f, 3.f})
            .name = "Mover";
        Object& sun = s.create("Sun");
        sun.setLocalEuler({45.f, 0.f, 0.f});  // shadows fall 3 m up the picture
        sun.add<Light>().shadows = true;
        Object& cam = s.create("Camera");
        cam.localPosition = {0.f, 14.f, 0.f};
        cam.setLocalEuler({90.f, 0.f, 0.f});
        cam.add<Camera>();
    });
    Renderer& r = d.frontend->renderer();
    Object& mover = *d.engine->find("Mover");
    // The shadows of the still roof and of the mover where it ends, and where it fell before.
    auto light = [&](int x, int y) { return d.frame()->pixel(x, y).r; };
    for (float z : {3.f, 3.f, 3.f, 3.f, 0.f, -3.f}) {  // still long enough to merge, then away
        mover.localPosition.z = z;
        r.render(*d.engine);
    }
    const float still = light(20, 20), moved = light(44, 32), left = light(44, 20);
    EXPECT_LT(still, left * 0.7f) << "the still roof's shadow";
    EXPECT_LT(moved, left * 0.7f) << "the mover's shadow where it is now";
    EXPECT_GT(left, 0.4f) << "nothing where it was";
    EXPECT_GT(r.mergedRenderers(), 0u);
}

// The sun's map stays put while the view's sphere lies inside it; a new one leads the way the
// sphere went, and always holds it.
TEST(ShadowRegionFit, KeepsLeadsOrStartsAfresh) {
    const Vec3 down{0.f, -1.f, 0.f}, slant = glm::normalize(Vec3{0.f, -1.f, 1.f});
    const ShadowRegion fitted{{0.f, 0.f, 0.f}, 25.f, 20.f, down, {0.f, 0.f, 0.f}};
    struct Case {
        const char* name;
        ShadowRegion last;
        Vec3 centre;
        float radius;
        Vec3 sun;
        bool kept;
        Vec3 lead;  // which way the new region lies from the sphere (0: around it)
    };
    const Case cases[] = {
        {"none yet", {}, {3.f, 0.f, 0.f}, 20.f, down, false, Vec3(0.f)},
        {"still inside", fitted, {4.f, 0.f, 0.f}, 20.f, down, true, Vec3(0.f)},
        {"out along x", fitted, {6.f, 0.f, 0.f}, 20.f, down, false, {1.f, 0.f, 0.f}},
        {"out backwards", fitted, {0.f, 0.f, -7.f}, 20.f, down, false, {0.f, 0.f, -1.f}},
        {"the sun turned", fitted, {1.f, 0.f, 0.f}, 20.f, slant, false, Vec3(0.f)},
        {"the view widened", fitted, {1.f, 0.f, 0.f}, 22.f, down, false, Vec3(0.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShadowRegion r = fitShadowRegion(c.last, c.centre, c.radius, c.sun);
        EXPECT_EQ(r == c.last, c.kept);
        EXPECT_LE(glm::length(c.centre - r.centre) + c.radius, r.radius) << "holds the sphere";
        if (c.kept) continue;
        EXPECT_EQ(r.radius, std::ceil(c.radius * 1.25f));
        EXPECT_EQ(r.fittedAt, c.centre);
        EXPECT_EQ(r.direction, c.sun);
        const Vec3 ahead = r.centre - c.centre;
        if (c.lead == Vec3(0.f)) {
            EXPECT_LT(glm::length(ahead), 1e-4f);
        } else {
            EXPECT_GT(glm::dot(ahead, c.lead), (r.radius - c.radius) * 0.8f);
        }
    }
}

// The sun's map draws a caster's stand-in, and the camera a far mesh once the object is far.
TEST_F(DesktopRender, StandInMeshesReplaceTheMeshWhereTheyShould) {
    Desktop& d = desktop(64, 64);
    d.load([](Scene& s) {
        solid(s, meshes::plane({60.f, 60.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), Vec3(0.f));
        Object& sun = s.create("Sun");
        sun.setLocalEuler({90.f, 0.f, 0.f});
        sun.add<Light>().shadows = true;
        Object& cam = s.create("Camera");
        cam.localPosition = {0.f, 8.f, -6.f};
        cam.lookAt(Vec3(0.f));
        cam.add<Camera>();
    });
    Scene& scene = *d.engine->activeScene();
    Camera& cam = *d.engine->find("Camera")->get<Camera>();
    auto centre = [&] { return d.engine->renderToTexture(cam, 64, 64)->pixel(32, 32); };
    const Color open = centre();

    // A tiny caster high above: with a roof-sized stand-in, the ground below is shaded.
    Object& post =
        solid(scene, meshes::box({0.05f, 0.05f, 0.05f}), flat(colors::kWhite), {0.f, 4.f, 0.f});
    EXPECT_NEAR(centre().r, open.r, 0.02f);
    post.get<MeshRenderer>()->shadowMesh = meshes::box({3.f, 0.2f, 3.f});
    EXPECT_LT(centre().r, open.r * 0.7f);
    post.setShown(false);

    // A small red marker whose far look is a wide slab.
    Object& marker = solid(scene, meshes::box({1.f, 0.3f, 1.f}), flat({1.f, 0.f, 0.f, 1.f}),
                           Vec3(0.f, 0.15f, 0.f));
    auto& look = *marker.get<MeshRenderer>();
    look.farMesh = meshes::box({6.f, 0.3f, 6.f});
    auto beside = [&] { return d.engine->renderToTexture(cam, 64, 64)->pixel(44, 32); };
    look.farDistance = 30.f;  // the camera is 10 m away
    EXPECT_GT(centre().r, 0.5f);
    EXPECT_NEAR(beside().r, open.r, 0.05f) << "near: only the small box";
    look.farDistance = 5.f;
    EXPECT_GT(beside().r, 0.5f);
    EXPECT_LT(beside().g, 0.2f) << "far: the slab";
}

// The software preset draws a mesh's coarse stand-in in its place, merged with what holds
// still or on its own while it moves, and so does its shadow; full quality draws the mesh.
TEST_F(DesktopRender, TheSoftwarePresetDrawsCoarseStandIns) {
    Desktop& d = desktop(64, 64);
    d.load([](Scene& s) {
        solid(s, meshes::plane({40.f, 40.f}), flat({0.5f, 0.5f, 0.5f, 1.f}, true), Vec3(0.f));
        // A small red box whose stand-in is a wide slab: a pixel beside the box tells them apart.
        solid(s, meshes::withCoarse(meshes::box({1.f, 0.3f, 1.f}), meshes::box({6.f, 0.3f, 6.f})),
              flat({1.f, 0.f, 0.f, 1.f}, true), {0.f, 0.15f, 0.f})
            .name = "Marker";
        // A tiny caster high above whose stand-in is a roof: only the roof shades the ground.
        solid(s, meshes::withCoarse(meshes::box(Vec3(0.05f)), meshes::box({3.f, 0.2f, 3.f})),
              flat(colors::kWhite), {-4.f, 4.f, 0.f});
        solid(s, meshes::plane({6.f, 6.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), {-4.f, 0.01f, 0.f});
        Object& sun = s.create("Sun");
        sun.setLocalEuler({90.f, 0.f, 0.f});
        sun.add<Light>().shadows = true;
        lookDown(s, 12.f);
    });
    struct Case {
        RenderPreset preset;
        bool moving;  // drawn on its own rather than merged
        bool coarse;  // the stand-ins drawn
    };
    const Case cases[] = {
        {RenderPreset::Full, false, false},
        {RenderPreset::Software, false, true},
        {RenderPreset::Software, true, true},
        {RenderPreset::Full, true, false},  // the meshes back after the software preset's
    };
    Renderer& r = d.frontend->renderer();
    Object& marker = *d.engine->find("Marker");
    for (const Case& c : cases) {
        r.setPreset(c.preset);
        for (int i = 0; i < 4; ++i) {
            if (c.moving) marker.localPosition.y = 0.15f + 0.01f * static_cast<float>(i % 2);
            r.render(*d.engine);
        }
        const auto f = d.frame();
        const std::string what =
            std::string(renderPresetName(c.preset)) + (c.moving ? ", moving" : ", still");
        EXPECT_GT(f->pixel(32, 32).r, 0.8f) << what << ": the box itself";
        EXPECT_EQ(f->pixel(40, 32).r > 0.8f, c.coarse) << what << ": beside the box";
        // The lit patch under the caster (it lies left of the middle, 4 m: 18 pixels).
        const Color under = f->pixel(14, 32), open = f->pixel(14, 20);
        EXPECT_EQ(under.r < open.r * 0.8f, c.coarse)
            << what << ": under the caster " << glm::to_string(under) << " beside "
            << glm::to_string(open);
    }
}

// Fog pulls far surfaces towards its colour, and leaves near ones nearly as they were.
TEST_F(DesktopRender, FogTintsTheDistance) {
    Desktop& d = desktop(64, 64);
    d.load([](Scene& s) {
        solid(s, meshes::plane({400.f, 400.f}), flat({0.2f, 0.2f, 0.2f, 1.f}), Vec3(0.f));
        Object& cam = s.create("Camera");
        cam.localPosition = {0.f, 1.5f, 0.f};
        cam.setLocalEuler({6.f, 0.f, 0.f});
        cam.add<Camera>().clear = Camera::Clear::SolidColor;
    });
    Camera& cam = *d.engine->find("Camera")->get<Camera>();
    RenderSettings& settings = d.engine->renderSettings();
    auto picture = [&] { return d.engine->renderToTexture(cam, 64, 64); };
    const auto clear = picture();
    settings.fog = true;
    settings.fogColor = {1.f, 0.f, 1.f, 1.f};
    settings.fogDensity = 0.08f;
    const auto fogged = picture();
    // Row 0 is the top: the horizon's ground, far away; the bottom row is a few metres off.
    EXPECT_GT(fogged->pixel(32, 34).b, clear->pixel(32, 34).b + 0.3f);
    EXPECT_NEAR(fogged->pixel(32, 63).b, clear->pixel(32, 63).b, 0.05f);
}

// A ground of small tiles takes its fog per vertex, a ground of two triangles per pixel: from
// the camera's feet to where the fog has swallowed it, they look the same.
TEST_F(DesktopRender, FogLooksTheSameOnFineAndCoarseMeshes) {
    Desktop& d = desktop(64, 64);
    auto fine = [] {
        std::vector<meshes::MeshPart> tiles;
        auto tile = meshes::plane({2.f, 2.f});
        for (int z = 0; z < 60; ++z)
            for (int x = -15; x < 15; ++x)
                tiles.push_back(
                    {tile, glm::translate(Mat4(1.f), Vec3(x * 2.f + 1.f, 0.f, z * 2.f - 5.f))});
        return meshes::merge(tiles);
    };
    auto picture = [&](std::shared_ptr<Mesh> ground, Vec3 at) {
        d.load([&](Scene& s) {
            solid(s, ground, flat({0.2f, 0.3f, 0.2f, 1.f}), at);
            Object& cam = s.create("Camera");
            cam.localPosition = {0.f, 1.5f, 0.f};
            cam.setLocalEuler({8.f, 0.f, 0.f});
            cam.add<Camera>().clear = Camera::Clear::SolidColor;
        });
        RenderSettings& settings = d.engine->renderSettings();
        settings.fog = true;
        settings.fogColor = {0.9f, 0.5f, 0.9f, 1.f};
        settings.fogDensity = 0.02f;  // a 2 m tile's diagonal is short enough, 60 m is not
        return d.engine->renderToTexture(*d.engine->find("Camera")->get<Camera>(), 64, 64);
    };
    const auto tiled = picture(fine(), Vec3(0.f));
    const auto whole = picture(meshes::plane({60.f, 120.f}), {0.f, 0.f, 55.f});
    int differ = 0, fogged = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            differ += !near(tiled->pixel(x, y), whole->pixel(x, y), 2.5f / 255.f);
            fogged += whole->pixel(x, y).b > 0.45f;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(fogged, 100) << "far ground, well into the fog, to compare";
}

// A level floor is drawn in bands of rows, where its shadows are whole and where they fade:
// the picture is the one drawn without bands, from low and high, with the sun high or low,
// casters from near to past the shadows' reach.
TEST_F(DesktopRender, AFloorDrawnInBandsLooksAsDrawnWhole) {
    struct Case {
        const char* view;
        Vec3 eye, euler, sun;
    };
    const Case cases[] = {
        {"low, along the floor", {0.f, 1.5f, -20.f}, {6.f, 0.f, 0.f}, {45.f, 100.f, 0.f}},
        {"high, looking down", {0.f, 12.f, -30.f}, {25.f, 20.f, 0.f}, {60.f, -120.f, 0.f}},
        {"low sun, rolled", {5.f, 3.f, -10.f}, {10.f, -15.f, 20.f}, {25.f, 80.f, 0.f}},
    };
    Desktop& d = desktop(96, 64);
    Renderer& r = d.frontend->renderer();
    for (const Case& c : cases) {
        d.load([&](Scene& s) {
            solid(s, meshes::plane({400.f, 400.f}), flat({0.7f, 0.7f, 0.7f, 1.f}), Vec3(0.f));
            for (int i = 0; i < 40; ++i)  // posts from near to well past the shadows' reach
                solid(s, meshes::box({0.4f, 2.f, 0.4f}), flat({0.5f, 0.4f, 0.3f, 1.f}),
                      {(i % 5 - 2) * 2.5f, 1.f, -17.f + (i / 5) * (i / 5) * 1.5f});
            Object& sun = s.create("Sun");
            sun.setLocalEuler(c.sun);
            sun.add<Light>().shadows = true;
            Object& cam = s.create("Camera");
            cam.localPosition = c.eye;
            cam.setLocalEuler(c.euler);
            cam.add<Camera>();
        });
        Camera& cam = *d.engine->find("Camera")->get<Camera>();
        const auto banded = d.engine->renderToTexture(cam, 96, 64);
        r.setFloorBands(false);
        const auto whole = d.engine->renderToTexture(cam, 96, 64);
        r.setFloorBands(true);
        d.engine->find("Sun")->get<Light>()->shadows = false;
        const auto unshadowed = d.engine->renderToTexture(cam, 96, 64);
        int differ = 0, shadowed = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x) {
                differ += !near(banded->pixel(x, y), whole->pixel(x, y));
                shadowed += !near(whole->pixel(x, y), unshadowed->pixel(x, y));
            }
        EXPECT_EQ(differ, 0) << c.view;

        EXPECT_GT(shadowed, 50) << c.view << ": shadows to compare";
    }
}

// The sun's disc and glow show where the view can see them, and leave the sky as it is where
// it cannot: ahead, just past either edge of the view, well to the side, behind.
TEST_F(DesktopRender, TheSunGlowsWhereTheViewSeesIt) {
    struct Case {
        const char* where;
        float yaw;  // of the camera; the sun stands low in the north
        bool glows;
    };
    const Case cases[] = {
        {"ahead", 0.f, true},
        {"past the left edge", 45.f, true},
        {"past the right edge", -45.f, true},
        {"well to the side", 90.f, false},
        {"behind", 180.f, false},
    };
    Desktop& d = desktop(64, 64);
    for (const Case& c : cases) {
        d.load([&](Scene& s) {
            Object& sun = s.create("Sun");
            sun.setLocalEuler({10.f, 180.f, 0.f});  // shining south
            sun.add<Light>();
            Object& cam = s.create("Camera");
            cam.setLocalEuler({0.f, c.yaw, 0.f});
            auto& camera = cam.add<Camera>();
            camera.clear = Camera::Clear::Sky;
            camera.fieldOfView = 60.f;
        });
        Camera& cam = *d.engine->find("Camera")->get<Camera>();
        const auto lit = d.engine->renderToTexture(cam, 64, 64);
        d.engine->find("Sun")->get<Light>()->enabled = false;
        const auto plain = d.engine->renderToTexture(cam, 64, 64);
        int differ = 0;
        float most = 0.f;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                differ += !near(lit->pixel(x, y), plain->pixel(x, y));
                most = std::max(most, lit->pixel(x, y).r - plain->pixel(x, y).r);
            }
        if (c.glows) {
            EXPECT_GT(most, 0.05f) << c.where;
        } else {
            EXPECT_EQ(differ, 0) << c.where;
        }
    }
}

// The sky is left out only where the ground surely covers the view: past the ground's edges,
// beside a strip, under a ground seen from below, the sky still shows.
TEST_F(DesktopRender, TheSkyFillsWhateverTheGroundLeavesOpen) {
    struct Case {
        const char* view;
        Vec2 ground;  // its size, at the origin
        Vec3 eye, euler;
        bool groundBelow;  // the bottom middle shows the ground
    };
    const Case cases[] = {
        {"a wide ground to the horizon", {400.f, 400.f}, {0.f, 1.5f, 0.f}, {4.f, 0.f, 0.f}, true},
        {"a ground ending short of the horizon",
         {20.f, 20.f},
         {0.f, 1.5f, -9.f},
         {2.f, 0.f, 0.f},
         true},
        {"a strip with sky beside it", {3.f, 400.f}, {0.f, 1.5f, 0.f}, {8.f, 0.f, 0.f}, true},
        {"a rolled view", {400.f, 400.f}, {0.f, 1.5f, 0.f}, {4.f, 0.f, 35.f}, true},
        {"a ground seen from below", {400.f, 400.f}, {0.f, -2.f, 0.f}, {-40.f, 0.f, 0.f}, false},
    };
    const Color unpainted{1.f, 0.f, 1.f, 1.f};
    Desktop& d = desktop(64, 64);
    for (const Case& c : cases) {
        d.load([&](Scene& s) {
            solid(s, meshes::plane(c.ground), flat({0.5f, 0.5f, 0.5f, 1.f}), Vec3(0.f));
            Object& cam = s.create("Camera");
            cam.localPosition = c.eye;
            cam.setLocalEuler(c.euler);
            auto& camera = cam.add<Camera>();
            camera.clear = Camera::Clear::Sky;
            camera.clearColor = unpainted;
        });
        const auto f = d.engine->renderToTexture(*d.engine->find("Camera")->get<Camera>(), 64, 64);
        int open = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) open += near(f->pixel(x, y), unpainted, 0.1f);
        EXPECT_EQ(open, 0) << c.view;
        EXPECT_EQ(greyish(f->pixel(32, 63)), c.groundBelow)
            << c.view << ": " << glm::to_string(f->pixel(32, 63));
    }
}

// Up to sixteen point and spot lights light a surface together; out of range, they do not.
TEST_F(DesktopRender, PointAndSpotLightsAddUp) {
    Desktop& d = desktop(64, 64);
    d.load([](Scene& s) {
        s.engine().renderSettings().ambient = colors::kBlack;
        s.engine().renderSettings().ground = colors::kBlack;
        solid(s, meshes::plane({40.f, 40.f}), flat(colors::kWhite), Vec3(0.f));
        Object& cam = s.create("Camera");
        cam.localPosition = {0.f, 10.f, 0.f};
        cam.setLocalEuler({90.f, 0.f, 0.f});
        auto& c = cam.add<Camera>();
        c.clear = Camera::Clear::SolidColor;
    });
    Camera& cam = *d.engine->find("Camera")->get<Camera>();
    auto brightness = [&] { return d.engine->renderToTexture(cam, 64, 64)->pixel(32, 32).r; };
    const float dark = brightness();
    Scene& scene = *d.engine->activeScene();
    std::vector<Light*> lights;
    for (int i = 0; i < 8; ++i) {
        Object& o = scene.create("Lamp");
        o.localPosition = {0.f, 1.f + 0.2f * i, 0.f};
        o.setLocalEuler({90.f, 0.f, 0.f});
        auto& l = o.add<Light>();
        l.type = i % 2 ? Light::Type::Spot : Light::Type::Point;
        l.intensity = 0.08f;
        l.range = 6.f;
        lights.push_back(&l);
    }
    const float eight = brightness();
    for (int i = 4; i < 8; ++i) lights[i]->enabled = false;
    const float four = brightness();
    for (Light* l : lights) l->object().localPosition.y = 20.f;  // out of range of the ground
    const float far = brightness();
    EXPECT_LT(dark, 0.02f);
    EXPECT_GT(four, dark + 0.1f);
    EXPECT_GT(eight, four + 0.1f);
    EXPECT_LT(far, 0.02f);

    // The first directional light is the sun; another one fills in.
    auto directional = [&](float intensity) {
        Object& o = scene.create("Directional");
        o.setLocalEuler({90.f, 0.f, 0.f});
        o.add<Light>().intensity = intensity;
    };
    directional(0.3f);
    const float sun = brightness();
    directional(0.3f);
    const float filled = brightness();
    EXPECT_NEAR(sun, 0.3f, 0.03f);
    EXPECT_NEAR(filled, 0.6f, 0.05f);
}

// The variants of the surface shader that a draw turns to as the view moves (a light coming
// into reach, its shadows whole, fading or gone) are built with the first, not in a frame of
// the drive: a fresh renderer, so that no earlier test built them.
TEST(DesktopPrograms, VariantsADrawTurnsToAreBuiltAhead) {
    Desktop d;
    LUMI_START_DESKTOP(d, 64, 64);
    d.load([](Scene& s) {
        solid(s, meshes::plane({400.f, 400.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), Vec3(0.f));
        solid(s, meshes::box(Vec3(1.f)), flat(colors::kWhite), {0.f, 0.5f, 0.f});
        Object& sun = s.create("Sun");
        sun.setLocalEuler({50.f, 30.f, 0.f});
        sun.add<Light>().shadows = true;
        Object& lamp = s.create("Lamp");
        lamp.localPosition = {0.f, 80.f, 0.f};  // out of reach of everything
        auto& l = lamp.add<Light>();
        l.type = Light::Type::Point;
        l.range = 3.f;
        Object& cam = s.create("Camera");
        cam.localPosition = {3.f, 2.f, -3.f};
        cam.lookAt(Vec3(0.f));
        cam.add<Camera>();
    });
    const Renderer::Work& work = d.frontend->renderer().work();
    const long built = work.programBuilds;
    auto frame = [&] {
        d.engine->frame(1.f / 60.f);
        d.frontend->present();
    };
    d.engine->find("Lamp")->localPosition = {0.f, 1.5f, 0.f};
    frame();
    Object& cam = *d.engine->find("Camera");
    for (const float away : {12.f, 22.f, 120.f}) {
        cam.localPosition = {away, 3.f, -away};
        cam.lookAt(Vec3(0.f));
        frame();
    }
    EXPECT_GT(built, 0);
    EXPECT_EQ(work.programBuilds, built);
}

// Each build keeps a megabyte resident: a draw gets variants without lights only where it can
// be out of reach of them all, and with them only where a light lit per pixel can come in.
TEST(DesktopPrograms, LightVariantsAreBuiltOnlyWhereADrawCanTurnToThem) {
    enum class Extra { None, DirectionalFill, PointLamp };
    struct Case {
        const char* what;
        Extra extra;
        RenderPreset preset;
        int timesNone;  // builds, as a multiple of the same preset's without a light
    };
    const Case cases[] = {
        {"no light past the sun", Extra::None, RenderPreset::Full, 1},
        {"a fill reaches everything: only variants with lights", Extra::DirectionalFill,
         RenderPreset::Full, 1},
        {"a point lamp may come into reach: both", Extra::PointLamp, RenderPreset::Full, 2},
        {"no light past the sun, software", Extra::None, RenderPreset::Software, 1},
        {"the software preset lights a fill per vertex", Extra::DirectionalFill,
         RenderPreset::Software, 1},
    };
    long none[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop d;
        LUMI_START_DESKTOP(d, 64, 64);
        d.frontend->renderer().setPreset(c.preset);
        const long before = d.frontend->renderer().work().programBuilds;
        d.load([&c](Scene& s) {
            solid(s, meshes::plane({400.f, 400.f}), flat({0.8f, 0.8f, 0.8f, 1.f}), Vec3(0.f));
            solid(s, meshes::box(Vec3(1.f)), flat(colors::kWhite), {0.f, 0.5f, 0.f});
            Object& sun = s.create("Sun");
            sun.setLocalEuler({50.f, 30.f, 0.f});
            sun.add<Light>().shadows = true;
            if (c.extra != Extra::None) {
                Object& o = s.create("Extra");
                o.localPosition = {0.f, 80.f, 0.f};
                o.setLocalEuler({-30.f, 140.f, 0.f});
                auto& l = o.add<Light>();
                l.intensity = 0.3f;
                if (c.extra == Extra::PointLamp) {
                    l.type = Light::Type::Point;
                    l.range = 3.f;
                }
            }
            Object& cam = s.create("Camera");
            cam.localPosition = {3.f, 2.f, -3.f};
            cam.lookAt(Vec3(0.f));
            cam.add<Camera>();
        });
        const long builds = d.frontend->renderer().work().programBuilds - before;
        long& base = none[c.preset == RenderPreset::Software ? 1 : 0];
        if (c.extra == Extra::None) base = builds;
        EXPECT_GT(builds, 0);
        EXPECT_EQ(builds, base * c.timesNone);
    }
}

// Still objects are drawn merged; whatever then changes about one of them shows at once.
TEST_F(DesktopRender, MergedStillObjectsFollowEveryChange) {
    struct Case {
        const char* change;
        void (*apply)(Object& middle);
        Color atMiddle;  // where the middle box stood
        Color atFront;   // two metres in front of it
    };
    const Color red{1.f, 0.f, 0.f, 1.f}, blue{0.f, 0.f, 1.f, 1.f}, grey{0.5f, 0.5f, 0.5f, 1.f};
    const Case cases[] = {
        {"moves", [](Object& o) { o.localPosition.z -= 2.f; }, grey, red},
        {"hides", [](Object& o) { o.setShown(false); }, grey, grey},
        {"is switched off", [](Object& o) { o.get<MeshRenderer>()->enabled = false; }, grey, grey},
        {"gets its own colour",
         [](Object& o) {
             o.get<MeshRenderer>()->material().setColor("_Color", {0.f, 0.f, 1.f, 1.f});
         },
         blue, grey},
        {"shares a recoloured material",
         [](Object& o) {
             o.get<MeshRenderer>()->sharedMaterial()->setColor("_Color", {0.f, 0.f, 1.f, 1.f});
         },
         blue, grey},
        {"changes its mesh",
         [](Object& o) {
             o.get<MeshRenderer>()->mesh = meshes::transformed(
                 *meshes::box(Vec3(1.f)), glm::translate(Mat4(1.f), Vec3(0.f, 0.f, -2.f)));
         },
         grey, red},
    };
    Desktop& d = desktop(64, 64);
    for (const Case& c : cases) {
        d.load([&](Scene& s) {
            solid(s, meshes::plane({40.f, 40.f}), flat(grey, true), Vec3(0.f));
            auto box = meshes::box(Vec3(1.f));
            auto paint = flat(red, true);
            for (int i = -3; i <= 3; ++i)  // a row of boxes across the middle
                solid(s, box, paint, {static_cast<float>(i) * 2.5f, 0.5f, 0.f}).name =
                    "Box" + std::to_string(i);
            lookDown(s, 12.f);
        });
        Renderer& r = d.frontend->renderer();
        for (int i = 0; i < 3; ++i) r.render(*d.engine);
        ASSERT_EQ(r.mergedRenderers(), 8u) << "the ground and the seven boxes";
        EXPECT_LT(r.drawCalls(), 4) << "one draw for all the boxes and one for the ground";
        EXPECT_TRUE(near(d.frame()->pixel(32, 32), red));

        c.apply(*d.engine->find("Box0"));
        r.render(*d.engine);
        const auto f = d.frame();
        // Two metres nearer is lower down the picture.
        EXPECT_TRUE(near(f->pixel(32, 32), c.atMiddle))
            << c.change << ": " << glm::to_string(f->pixel(32, 32));
        EXPECT_TRUE(near(f->pixel(32, 43), c.atFront))
            << c.change << ": " << glm::to_string(f->pixel(32, 43));
        EXPECT_TRUE(near(f->pixel(45, 32),
                         c.change == std::string("shares a recoloured material") ? blue : red))
            << c.change << ": the next box";
    }
}

// A box that a kinematic body moves within its root (a barrier's arm on its post) is left out
// of the batches from the first: when it moves, no batch is rebuilt and the still shadows are
// not drawn again. Bodies elsewhere leave it merged.
TEST_F(DesktopRender, BoxesScriptsMoveAreNeverMerged) {
    struct Case {
        const char* body;
        bool onBox, onHolder;  // where the body sits: the box, the holder it hangs from
        BodyKind kind;
        bool merged;
    };
    const Case cases[] = {
        {"none", false, false, BodyKind::Kinematic, true},
        {"kinematic on the box", true, false, BodyKind::Kinematic, false},
        {"kinematic on the holder", false, true, BodyKind::Kinematic, false},
        {"dynamic on the box", true, false, BodyKind::Dynamic, true},
    };
    Desktop& d = desktop(64, 64);
    for (const Case& c : cases) {
        Object* moved = nullptr;
        d.load([&](Scene& s) {
            const Color grey{0.5f, 0.5f, 0.5f, 1.f};
            solid(s, meshes::plane({40.f, 40.f}), flat(grey, true), Vec3(0.f));
            Object& sun = s.create("Sun");
            sun.setLocalEuler({50.f, 30.f, 0.f});
            sun.add<Light>().shadows = true;
            Object& post = solid(s, meshes::box(Vec3(1.f)), flat(grey, true), {2.f, 0.5f, 0.f});
            Object& holder = post.addChild("Holder");
            moved = &holder;
            Object& box = holder.addChild("Box");
            box.add<MeshRenderer>(meshes::box(Vec3(1.f)), flat({1.f, 0.f, 0.f, 1.f}, true));
            box.localPosition = {-2.f, 0.f, 0.f};
            if (c.onBox) box.add<RigidBody>(1.f, c.kind);
            if (c.onHolder) holder.add<RigidBody>(1.f, c.kind);
            lookDown(s, 12.f);
        });
        Renderer& r = d.frontend->renderer();
        for (int i = 0; i < 3; ++i) r.render(*d.engine);
        EXPECT_EQ(r.mergedRenderers(), c.merged ? 3u : 2u) << c.body;
        if (c.merged) continue;
        const Renderer::Work before = r.work();
        moved->localPosition.y += 1.f;
        r.render(*d.engine);
        EXPECT_EQ(r.work().rebuilds, before.rebuilds) << c.body;
        EXPECT_EQ(r.work().stillRedraws, before.stillRedraws) << c.body;
    }
}

// Copies of one mesh that keep moving are drawn together, each in its own place and colour.
TEST_F(DesktopRender, MovingCopiesOfAMeshKeepTheirPlacesAndColours) {
    const std::array<Color, 3> paints{Color{1.f, 0.f, 0.f, 1.f}, Color{0.f, 1.f, 0.f, 1.f},
                                      Color{0.f, 0.f, 1.f, 1.f}};
    Desktop& d = desktop(64, 64);
    d.load([&](Scene& s) {
        auto box = meshes::box(Vec3(1.f));
        for (std::size_t i = 0; i < paints.size(); ++i)
            solid(s, box, flat(paints[i], true), Vec3(0.f)).name = "Box" + std::to_string(i);
        lookDown(s, 12.f);
    });
    Renderer& r = d.frontend->renderer();
    for (int frame = 0; frame < 4; ++frame) {
        // Along x, a step further each frame: never still long enough to be merged.
        for (std::size_t i = 0; i < paints.size(); ++i)
            d.engine->find("Box" + std::to_string(i))->localPosition = {
                (static_cast<float>(i) - 1.f) * 2.5f, 0.5f, 0.25f * static_cast<float>(frame)};
        r.render(*d.engine);
    }
    EXPECT_EQ(r.mergedRenderers(), 0u);
    EXPECT_EQ(r.drawCalls(), 1) << "three boxes in one draw, on a cleared picture";
    const auto f = d.frame();
    // z = 0.75 is 4 px up.
    for (std::size_t i = 0; i < paints.size(); ++i) {
        const int x = 32 + (static_cast<int>(i) - 1) * 13;
        EXPECT_TRUE(near(f->pixel(x, 28), paints[i]))
            << i << ": " << glm::to_string(f->pixel(x, 28));
    }
    EXPECT_EQ(f->pixel(32, 50), colors::kBlack) << "nothing where the boxes were not";
}

// The benchmarks' floor draws the frame's state again after the same culling, flat: the same
// draws and triangles, white wherever the frame showed something, whether it was merged, drawn
// on its own or out of view.
TEST_F(DesktopRender, TheFloorDrawsTheFramesTrianglesFlat) {
    Desktop& d = desktop(64, 64);
    d.load([&](Scene& s) {
        auto box = meshes::box(Vec3(1.f));
        solid(s, box, flat(Color{1.f, 0.f, 0.f, 1.f}, true), {-2.5f, 0.5f, 0.f});
        solid(s, box, flat(Color{0.f, 0.f, 1.f, 1.f}, true), Vec3(0.f)).name = "Moving";
        solid(s, box, flat(Color{0.f, 1.f, 0.f, 1.f}, true), {40.f, 0.5f, 0.f});  // out of view
        lookDown(s, 12.f);
    });
    Renderer& r = d.frontend->renderer();
    for (int frame = 0; frame < 4; ++frame) {
        d.engine->find("Moving")->localPosition = {2.5f, 0.5f, 0.25f * static_cast<float>(frame)};
        r.render(*d.engine);
    }
    ASSERT_GT(r.mergedRenderers(), 0u) << "the still box is merged";
    const int calls = r.drawCalls();
    const long triangles = r.triangles();
    r.renderFloor(*d.engine);
    EXPECT_EQ(r.drawCalls(), calls);
    EXPECT_EQ(r.triangles(), triangles);
    const auto f = d.frame();
    EXPECT_EQ(f->pixel(19, 32), colors::kWhite);  // the still box
    EXPECT_EQ(f->pixel(45, 28), colors::kWhite);  // the moving one, where it was drawn last
    EXPECT_EQ(f->pixel(45, 40), colors::kBlack);
    EXPECT_EQ(f->pixel(32, 10), colors::kBlack);
}

// The frame has a depth buffer only while the scene is drawn straight into it: back at full
// quality after scaled-up frames, the nearer box still hides the farther one drawn after it.
TEST_F(DesktopRender, NearerHidesFartherWhicheverPresetDrewTheFrameBefore) {
    Desktop& d = desktop(64, 64);
    d.load([&](Scene& s) {
        auto box = meshes::box(Vec3(2.f));
        solid(s, box, flat(Color{1.f, 0.f, 0.f, 1.f}, true), {0.f, 5.f, 0.f});  // nearer
        solid(s, box, flat(Color{0.f, 0.f, 1.f, 1.f}, true), {0.f, 1.f, 0.f});
        lookDown(s, 12.f);
    });
    Renderer& r = d.frontend->renderer();
    for (RenderPreset preset : {RenderPreset::Full, RenderPreset::Software, RenderPreset::Full,
                                RenderPreset::Software, RenderPreset::Full}) {
        r.setPreset(preset);
        r.render(*d.engine);
        const Color c = d.frame()->pixel(32, 32);
        EXPECT_GT(c.r, 0.8f) << renderPresetName(preset) << " " << glm::to_string(c);
        EXPECT_LT(c.b, 0.2f) << renderPresetName(preset) << " " << glm::to_string(c);
    }
}

// The phone's path: an OpenGL ES 3.0 context builds the same shaders and draws the same scene.
TEST(DesktopGles, DrawsTheTestSceneToo) {
    Desktop d;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    d.log.setQuiet(true);
    d.engine = std::make_unique<Engine>(d.log, nullptr);
    DesktopOptions options;
    options.offscreen = true;
    options.width = 160;
    options.height = 120;
    options.gles = true;
    d.frontend = DesktopHost::create(*d.engine, options, d.log);
    if (!d.frontend) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << d.why();
    ASSERT_TRUE(d.frontend->window().gles());
    d.load(buildTestScene);
    const auto f = d.frame();
    EXPECT_TRUE(skyish(f->pixel(80, 2))) << glm::to_string(f->pixel(80, 2));
    EXPECT_TRUE(reddish(f->pixel(80, 60))) << glm::to_string(f->pixel(80, 60));
    EXPECT_TRUE(greyish(f->pixel(80, 117))) << glm::to_string(f->pixel(80, 117));
}

}  // namespace
}  // namespace lumi::desktop::testing
