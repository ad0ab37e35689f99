#pragma once

#include "engine/script.hpp"

namespace lumi {

// The star group of a result panel: child 0 is the no-star picture, children 1 to 3 the
// one-, two- and three-star pictures; shows the one for the level's star count.
class Star_Count : public Cloneable<Star_Count, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
