#pragma once

#include <memory>
#include <vector>

#include "game/garage/car_look.hpp"

namespace lumi {

// The second renderer's paint (mirrors and trim): the picked colour while the shop's second
// tab is open; in a scene named "GameFinal", the equipped colour while that tab was last open.
class changetexture2 : public Cloneable<changetexture2, CarLookScript> {
public:
    std::vector<std::shared_ptr<Texture>> m_MainTexture;  // paint colour i is element i

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void created() override;
    void frame() override;
};

}  // namespace lumi
