#pragma once

#include <memory>
#include <vector>

#include "game/garage/car_look.hpp"

namespace lumi {

// The main body's paint: in the menu the picked colour, when the shop asks and the paint
// tab is open, and whenever the car comes on show; in the level the equipped colour, once.
class changetexture1 : public Cloneable<changetexture1, CarLookScript> {
public:
    std::vector<std::shared_ptr<Texture>> m_MainTexture;  // paint colour i is element i
    bool onebool = false;                                 // the level colour is on

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void created() override;
    void shown() override;
    void frame() override;

private:
    void apply(int colour);
};

}  // namespace lumi
