/*
 * Polls the keyboard each frame and turns keys that are down into button clicks and gear lever
 * moves. Both passes ask reachable first, so a control the pointer could not hit ignores its key.
 * The button pass runs before the lever pass.
 */
#include "game/level/LevelKeys.hpp"

#include <set>

#include "engine/engine.hpp"

namespace lumi {

const OpTable& LevelKeys::table() {
    static const OpTable t("LevelKeys", {});
    return t;
}

bool LevelKeys::reachable(const Object& control) const {
    if (!control.shown() || control.destroyPending()) return false;
    const auto* c = control.get<Control>();
    if (!c || !c->interactable) return false;
    const Rect rect = UiLayout::screenRect(control, engine().screenSize());
    return engine().ui().controlAt(rect.center()) == c;
}

void LevelKeys::frame() {
    const Input& in = input();
    // A key counts as used only once it has clicked a button, so an unreachable entry leaves it
    // free for a later one. Lever stops do not consult this set.
    std::set<Key> used;
    for (const Press& p : presses) {
        if (!p.control || used.count(p.key) || !in.keyDown(p.key) || !reachable(*p.control))
            continue;
        if (auto* button = p.control->get<Button>()) {
            used.insert(p.key);
            button->click(engine());
        }
    }
    for (const LeverStop& stop : leverStops) {
        if (!in.keyDown(stop.key)) continue;
        for (Object* lever : levers) {
            if (!lever || !reachable(*lever)) continue;
            if (auto* bar = lever->get<Scrollbar>()) {
                // And the release a finger would make, so the lever hears the key as a hand.
                bar->setValue(engine(), stop.value);
                bar->onPointerUp.invoke(engine());
            }
        }
    }
}

}  // namespace lumi
