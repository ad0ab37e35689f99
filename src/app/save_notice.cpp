/*
 * Adds a hidden line of text to the persistent scene and a script that checks the prefs each
 * frame, shows the line when they report a reason for not saving, and hides it when its time is
 * up.
 */
#include "app/save_notice.hpp"

#include <fmt/format.h>

#include "engine/engine.hpp"

namespace lumi {

namespace {

constexpr float kShownSeconds = 6.f;

class SaveNotice : public Cloneable<SaveNotice, Script> {
public:
    Ref<Object> line;
    static const OpTable& table() {
        static const OpTable t("SaveNotice", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override {
        // told_ stays true, so a later or different reason does not bring the line back.
        if (!told_ && !prefs().notSaving().empty()) {
            told_ = true;
            left_ = kShownSeconds;
            line->get<Text>()->text =
                fmt::format("Progress is not being saved: {}.", prefs().notSaving());
            line->setShown(true);
            return;
        }
        if (left_ <= 0.f) return;
        left_ -= deltaTime();
        if (left_ <= 0.f) line->setShown(false);
    }

private:
    bool told_ = false;
    float left_ = 0.f;
};

}  // namespace

void addSaveNotice(Engine& engine) {
    Object& root = engine.persistentScene().create("SaveNotice");
    root.add<Canvas>().sortOrder = 1000;
    Object& line = root.addChild("Text");
    line.add<UiRect>(Vec2(0.5f, 0.93f), Vec2(0.f), Vec2(1800.f, 70.f));
    line.add<Text>("", 44.f, Color(1.f, 0.85f, 0.4f, 1.f));
    line.setShown(false);
    // The script sits on the root, not on the line it shows and hides.
    root.add<SaveNotice>().line = &line;
}

}  // namespace lumi
