/*
 * Builds one small UI scene and registers it under two names. The button's click is bound by name
 * to the counter's "press" operation, which raises a number kept in the preferences, and the label
 * is rewritten from that number on every frame of the counter. The count is therefore not held in
 * the component, and both scenes work on the same one.
 */
#include "app/automation_scenes.hpp"

#include <fmt/format.h>

#include "engine/engine.hpp"
#include "game/audio/Bgsoundscript.hpp"
#include "game/state/keys.hpp"
#include "scenes/shared_instances.hpp"

namespace lumi {

namespace {

// Counts presses of its button into "placeholderClicks" and shows the count.
class PlaceholderCounter : public Cloneable<PlaceholderCounter, Script> {
public:
    // Set by the scene builder after the component is added; while it is null, presses still count
    // but no text changes.
    Ref<Text> label;
    static const OpTable& table() {
        // The click binding finds "press" by this string, so a rename here must be matched in the
        // scene builder.
        static const OpTable t("PlaceholderCounter", {op("press", &PlaceholderCounter::press),
                                                      op("add", &PlaceholderCounter::add)});
        return t;
    }
    const OpTable& operations() const override { return table(); }
    void press() { add(1); }
    void add(int n) {
        // With 4 stored, add(3) writes 7 and a press then writes 8; a negative n lowers the count.
        prefs().setInt("placeholderClicks", prefs().getInt("placeholderClicks") + n);
        if (auto* sound = Bgsoundscript::Instance(engine())) sound->clicksoundplay();
    }

protected:
    void created() override {
        // Written only when the key is absent, so a stored choice is kept.
        if (!prefs().has(keys::kSoundToggle)) prefs().setString(keys::kSoundToggle, "on");
    }
    void frame() override {
        if (label) label->text = fmt::format("Presses: {}", prefs().getInt("placeholderClicks"));
    }
};

void buildPlaceholderScene(Scene& scene) {
    buildSharedInstances(scene);
    buildAdBootstrap(scene);
    Object& canvasObj = scene.create("Canvas");
    canvasObj.add<Canvas>();
    Object& bg = canvasObj.addChild("Background");
    bg.add<UiRect>(UiRect::stretch());
    bg.add<Image>(Color(0.12f, 0.16f, 0.22f, 1.f));

    Object& title = canvasObj.addChild("Title");
    title.add<UiRect>(Vec2(0.5f, 0.2f), Vec2(0.f), Vec2(1200.f, 140.f));
    title.add<Text>("Lumiroad", 110.f);

    Object& count = canvasObj.addChild("Count");
    count.add<UiRect>(Vec2(0.5f, 0.4f), Vec2(0.f), Vec2(800.f, 80.f));
    auto& countText = count.add<Text>("Presses: 0", 56.f);

    Object& button = canvasObj.addChild("PressButton");
    button.add<UiRect>(Vec2(0.5f, 0.6f), Vec2(0.f), Vec2(520.f, 150.f));
    auto& img = button.add<Image>(Color(0.15f, 0.65f, 0.3f, 1.f), Shape::RoundedRect);
    img.cornerRadius = 40.f;
    auto& counter = button.add<PlaceholderCounter>();
    counter.label = &countText;
    button.add<Button>().onClick.bind(counter, "press");
    Object& label = button.addChild("Label");
    label.add<UiRect>(UiRect::stretch());
    label.add<Text>("Press", 64.f);
}

}  // namespace

void registerAutomationScenes(Engine& engine) {
    for (const char* name : {"Placeholder", "Placeholder2"})
        engine.registerScene(name, buildPlaceholderScene);
}

}  // namespace lumi
