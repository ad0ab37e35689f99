#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/engine.hpp"
#include "game/menu/GuiManagers.hpp"
#include "game/state/class_wide.hpp"
#include "game/state/keys.hpp"
#include "platform/vehicle/livery.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "scenes/scenes.hpp"

namespace lumi {
namespace {

// Easy level 16 plays a course with parked cars, trees, fences and markings: most of what the
// scenes build and paint.
constexpr int kLevel = 16;

// One run of the game: an engine with the game's scenes, as the tests and the automation
// runner make them, several in one process.
struct Game {
    Game() {
        log.setQuiet(true);
        engine = std::make_unique<Engine>(log, nullptr);
        registerClassWideResets(*engine);
        engine->addService(std::make_unique<vehicle::VehicleController>(*engine));
        registerGameScenes(*engine);
    }
    void load(const std::string& scene) {
        engine->prefs().setInt(keys::kModeSelection, 1);
        engine->prefs().setInt(keys::kTimerCheck, kLevel);
        GuiManagers::lvlNumber = kLevel;
        engine->loadScene(scene);
        engine->runFrames(2, 1.f / 60.f);
    }
    // Every mesh, material and texture the loaded scenes draw.
    std::set<const void*> drawn() const {
        std::set<const void*> out;
        for (MeshRenderer* r : engine->findAll<MeshRenderer>(true)) {
            for (const auto& m : {r->mesh, r->shadowMesh, r->farMesh})
                if (m) out.insert(m.get());
            for (const auto& mat : r->sharedMaterials) {
                out.insert(mat.get());
                for (const auto& [name, t] : mat->textures)
                    if (t) out.insert(t.get());
            }
        }
        for (Image* i : engine->findAll<Image>(true))
            if (i->texture) out.insert(i->texture.get());
        return out;
    }
    Object& find(std::string_view name) const {
        Object* found = nullptr;
        for (Scene* s : engine->loadedScenes())
            for (const auto& root : s->roots()) {
                if (found) break;
                found = root->name == name ? root.get() : vehicle::findPart(*root, name);
            }
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    Material& sharedMaterialOf(std::string_view name) const {
        return *find(name).get<MeshRenderer>()->sharedMaterial();
    }

    Log log;
    std::unique_ptr<Engine> engine;
};

TEST(SceneAssets, TwoEnginesShareNothingTheyDraw) {
    for (const char* scene : {"GamePlay", "MainMenu"}) {
        SCOPED_TRACE(scene);
        Game a, b;
        a.load(scene);
        b.load(scene);
        const auto drawnByA = a.drawn(), drawnByB = b.drawn();
        ASSERT_FALSE(drawnByA.empty());
        std::size_t shared = 0;
        for (const void* p : drawnByB) shared += drawnByA.count(p);
        EXPECT_EQ(shared, 0u);
    }
}

TEST(SceneAssets, MaterialEditsStayInTheirEngineAndScene) {
    Game a, b;
    a.load("GamePlay");
    b.load("GamePlay");
    const Color untouched = b.sharedMaterialOf("Paving").color();
    auto red = std::make_shared<Texture>(2, 2, Color{1.f, 0.f, 0.f, 1.f});
    const auto carPaint = vehicle::Livery(b.find("Car0")).paintTexture();

    // The scene's own materials, edited where every object that shares them sees it.
    a.sharedMaterialOf("Paving").setColor("_Color", {0.f, 1.f, 0.f, 1.f});
    vehicle::Livery(a.find("Car0")).paint(red);
    vehicle::Livery(a.find("Body")).paint(red);  // a parked car

    EXPECT_EQ(b.sharedMaterialOf("Paving").color(), untouched);
    EXPECT_EQ(vehicle::Livery(b.find("Car0")).paintTexture(), carPaint);
    EXPECT_NE(vehicle::Livery(b.find("Body")).paintTexture(), red);

    // The next level scene of the same engine starts from the unedited look.
    a.load("GamePlay");
    EXPECT_EQ(a.sharedMaterialOf("Paving").color(), untouched);
    EXPECT_NE(vehicle::Livery(a.find("Car0")).paintTexture(), red);
    EXPECT_NE(vehicle::Livery(a.find("Body")).paintTexture(), red);
}

}  // namespace
}  // namespace lumi
