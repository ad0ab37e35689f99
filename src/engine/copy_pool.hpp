#pragma once

#include <cstddef>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace lumi {

// Copies of one template kept on the object they are placed under, to be handed out again:
// a copy is free while its own shown flag is off (its scripts hide it once it has played).
// Filled ahead with the scene, a burst of copies plays without allocating; another copy is
// made only when every one is out.
class CopyPool : public Cloneable<CopyPool> {
public:
    Ref<Object> original;

    // Makes hidden copies until `count` are kept.
    void fill(std::size_t count);
    // A free copy (a new one when none is), as the template made it: the transforms, rects
    // and image colours its scripts moved are the template's again. Left hidden and last
    // among its siblings, so that once shown it draws over the copies already out, as a new
    // copy would; the caller places it and shows it. Null without a template.
    Object* take();
    std::size_t size() const { return copies_.size(); }

private:
    Object& make();
    std::vector<Ref<Object>> copies_;
};

}  // namespace lumi
