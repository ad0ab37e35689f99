#pragma once

#include <memory>
#include <vector>

#include "game/garage/car_look.hpp"

namespace lumi {

// Which body is on show, the painted one or the one that carries the decal, and the decal it
// carries: the chosen design over the chosen paint. In the menu the shop's signals switch the
// body and the picks choose the design; in the level the equipped decal does both, so the
// car wears what was bought.
class carbodyOnOff : public Cloneable<carbodyOnOff, CarLookScript> {
public:
    std::vector<std::shared_ptr<Texture>> m_MainTexture;  // paint colour i is element i
    std::vector<std::shared_ptr<Texture>> m_Decals;       // decal i; element 0 (none) unused

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void created() override;
    void frame() override;

private:
    // The decal bodies carry `decal` over `colour`; nothing for decal 0 or an unknown one.
    void dress(int colour, int decal);
    int dressedColour_ = -1, dressedDecal_ = -1;
};

}  // namespace lumi
