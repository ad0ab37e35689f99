#pragma once

#include "game/level/CameraView.hpp"

namespace lumi {

// The view over the bonnet, from the car's hood mount.
class hoodcameracheck : public Cloneable<hoodcameracheck, CameraView> {
public:
    static const OpTable& table() {
        static const OpTable t("hoodcameracheck", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }
    int view() const override { return 1; }
};

}  // namespace lumi
