#pragma once

#include "engine/script.hpp"

namespace lumi {

class Text;

// Keeps "LEVEL : n" on the given text, n being the current level.
class levelselectedtext : public Cloneable<levelselectedtext, Script> {
public:
    Ref<Text> levelselectedt;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
