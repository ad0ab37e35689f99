#pragma once

#include "engine/script.hpp"

namespace lumi {

class Text;

// Keeps "LEVEL : n" on the given text, n being the current level.
class levelselectedtext : public Cloneable<levelselectedtext, Script> {
public:
    Text* levelselectedt = nullptr;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void remap(const ObjectRemap& r) override { r.apply(levelselectedt); }

protected:
    void frame() override;
};

}  // namespace lumi
