/*
 * Hands out copies of one template, preferring one that is already built and hidden. A take scans
 * the kept copies in order, resets the first free one by walking it alongside the template, and
 * falls back to make() when none qualifies, so the pool grows by one. Without a template, filling
 * does nothing and taking gives null.
 */
#include "engine/copy_pool.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/ui.hpp"

namespace lumi {

namespace {
// `copy` back to how `from` has it, down the tree.
void restore(const Object& from, Object& copy) {
    copy.localPosition = from.localPosition;
    copy.localRotation = from.localRotation;
    copy.localScale = from.localScale;
    if (const auto* r = from.get<UiRect>()) {
        if (auto* c = copy.get<UiRect>()) {
            c->anchorMin = r->anchorMin;
            c->anchorMax = r->anchorMax;
            c->pivot = r->pivot;
            c->position = r->position;
            c->size = r->size;
        }
    }
    if (const auto* i = from.get<Image>())
        if (auto* c = copy.get<Image>()) c->color = i->color;
    // Children are paired by index; those past the shorter list's end stay as they are.
    const std::size_t n = std::min(from.childCount(), copy.childCount());
    for (std::size_t i = 0; i < n; ++i) restore(*from.child(i), *copy.child(i));
}
}  // namespace

Object& CopyPool::make() {
    Object& copy = engine().instantiateHidden(*original, &object());
    copies_.emplace_back(copy);
    return copy;
}

void CopyPool::fill(std::size_t count) {
    if (!original) return;
    copies_.reserve(count);
    while (copies_.size() < count) make();
}

Object* CopyPool::take() {
    const Object* from = original;
    if (!from) return nullptr;
    for (const Ref<Object>& ref : copies_) {
        Object* copy = ref;
        if (!copy || copy->activeSelf() || copy->destroyPending() || copy->parent() != &object())
            continue;
        restore(*from, *copy);
        // The copy is already among the children counted, so this is the last index.
        copy->setSiblingIndex(object().childCount() - 1);
        return copy;
    }
    return &make();
}

}  // namespace lumi
