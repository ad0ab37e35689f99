#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.hpp"

namespace lumi {

class Component;
class Engine;
class Object;
class Scene;

using ObjectId = std::uint64_t;  // never reused within a process; 0 is no object

template <typename T>
class Ref;
namespace detail {
void locate(const Component& component, ObjectId& id, std::uint32_t& slot, std::uint32_t& index);
}

// Something attached to a scene object: a script, a collider, a renderer, a widget.
class Component {
public:
    Component() = default;
    Component(const Component&) {}  // a copy belongs to no object until it is attached
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Engine& engine() const;

    // A deep copy for copies of templates; Cloneable<> below implements it. Ref members
    // pointing into the template point into the copy by themselves.
    virtual std::unique_ptr<Component> clone() const = 0;

protected:
    friend class Object;
    friend class Engine;
    virtual void attached() {}
    // The object's effective shown state changed (including when its scene goes live).
    virtual void shownChanged(bool /*shown*/) {}
    virtual void detaching() {}

private:
    friend void detail::locate(const Component&, ObjectId&, std::uint32_t&, std::uint32_t&);
    Object* object_ = nullptr;
};

template <typename Derived, typename Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// A scene object: name, tag, layer, shown flag, hierarchy, transform and components.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    // Local transform; the world transform is derived from the parents.
    Vec3 localPosition{0.f};
    Quat localRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale{1.f};

    ObjectId id() const { return id_; }
    Scene* scene() const { return scene_; }
    Engine& engine() const;

    // --- shown state ---
    bool activeSelf() const { return active_; }
    // Own flag and every parent's, in a live scene.
    bool shown() const { return shown_; }
    void setShown(bool shown);
    bool destroyPending() const { return destroyPending_; }

    // --- hierarchy ---
    Object* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Object* child(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object& addChild(std::string childName);
    // Moves this object under `newParent` (nullptr: a root of its scene). With keepWorld the
    // world pose stays; otherwise the local values do.
    void setParent(Object* newParent, bool keepWorld = false);
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    // A descendant by relative path "a/b/c"; nullptr if absent.
    Object* find(std::string_view path) const;
    Object* findChild(std::string_view childName) const;
    // Path from the scene root: "Canvas/Panel/Button".
    std::string path() const;
    bool isDescendantOf(const Object& other) const;

    // --- transform ---
    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 localEuler() const { return eulerFromQuat(localRotation); }
    void setLocalEuler(Vec3 degrees) { localRotation = quatFromEuler(degrees); }
    Vec3 euler() const { return eulerFromQuat(rotation()); }
    void setEuler(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    void lookAt(Vec3 worldTarget, Vec3 worldUp = kUp);
    void translate(Vec3 delta, bool worldSpace = false);
    void rotate(Vec3 eulerDegrees, bool worldSpace = false);
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // --- components ---
    template <typename T, typename... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <typename T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; shown ones only unless asked.
    template <typename T>
    T* getInChildren(bool includeHidden = false) const {
        if (!includeHidden && !shown_ && scene_live()) return nullptr;
        if (auto* t = get<T>()) return t;
        for (const auto& c : children_)
            if (auto* t = c->getInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeHidden = true) const {
        if (!includeHidden && !shown_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& c : children_) c->collectInChildren(out, includeHidden);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Engine;
    friend class SceneManager;
    template <typename T>
    friend class Ref;
    friend void detail::locate(const Component&, ObjectId&, std::uint32_t&, std::uint32_t&);
    Object(Scene& scene, std::string name);

    void attach(std::unique_ptr<Component> component);
    bool scene_live() const;
    void refreshShown(bool notify);
    void setSceneRecursive(Scene* scene);

    ObjectId id_ = 0;
    std::uint32_t slot_ = 0;  // in the ObjectTable
    Scene* scene_ = nullptr;
    Object* parent_ = nullptr;
    bool active_ = true;
    bool shown_ = false;
    bool destroyPending_ = false;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace lumi
