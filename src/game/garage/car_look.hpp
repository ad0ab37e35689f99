#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "engine/script.hpp"
#include "platform/vehicle/livery.hpp"

namespace lumi {

// What the garage's appliers share: the scene they run in decides whose choice they follow
// (the menu previews the picked items, the level wears the equipped ones), and the parts of
// the car they dress, found once per car.
namespace garage {
inline bool inMenu(const Engine& e) {
    return Engine::sameSceneName(e.activeSceneName(), "MainMenu");
}
inline bool inLevel(const Engine& e) {
    return Engine::sameSceneName(e.activeSceneName(), "gameplay");
}
// The texture of catalogue entry `index`; null outside the list.
inline std::shared_ptr<Texture> entry(const std::vector<std::shared_ptr<Texture>>& list,
                                      int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? list[static_cast<std::size_t>(index)]
               : nullptr;
}
}  // namespace garage

// A script on a car's root that dresses the car through its livery.
class CarLookScript : public Script {
public:
    CarLookScript() = default;
    // A copy finds its own car's parts.
    CarLookScript(const CarLookScript& other) : Script(other) {}

protected:
    vehicle::Livery& look() {
        if (!look_) look_.emplace(object());
        return *look_;
    }
    bool inMenu() const { return garage::inMenu(engine()); }
    bool inLevel() const { return garage::inLevel(engine()); }

private:
    std::optional<vehicle::Livery> look_;
};

}  // namespace lumi
