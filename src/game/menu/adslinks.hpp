#pragma once

#include "engine/script.hpp"

namespace lumi {

// The link to the store page of the maker's other game.
class adslinks : public Cloneable<adslinks, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void SKYVOLT();
};

}  // namespace lumi
