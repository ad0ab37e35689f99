#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace lumi {

// Things made once per engine and shared by all its scenes: meshes, textures and data that
// code builds. Each engine has its own, dropped when it shuts down, so two engines share
// nothing and nothing outlives the engine (or the renderer that draws it).
// What it holds is shared: treat it as read-only. Anything a scene changes, such as a
// material, belongs to that scene instead. Main thread only.
class AssetCache {
public:
    // The item of type T under `key`, made by `make()` (a std::shared_ptr<T>) the first time.
    template <typename T, typename Make>
    std::shared_ptr<T> get(std::string_view key, Make&& make) {
        auto& slot = items_[Key{std::type_index(typeid(T)), std::string(key)}];
        if (!slot) slot = std::shared_ptr<T>(std::forward<Make>(make)());
        return std::static_pointer_cast<T>(slot);
    }
    std::size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }

private:
    using Key = std::pair<std::type_index, std::string>;
    std::map<Key, std::shared_ptr<void>> items_;
};

}  // namespace lumi
