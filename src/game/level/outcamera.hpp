#pragma once

#include "game/level/CameraView.hpp"

namespace lumi {

// The chase view, the one a level starts in.
class outcamera : public Cloneable<outcamera, CameraView> {
public:
    static const OpTable& table() {
        static const OpTable t("outcamera", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }
    int view() const override { return 0; }
};

}  // namespace lumi
