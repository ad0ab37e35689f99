#pragma once

#include "game/level/CameraView.hpp"

namespace lumi {

// The view beside the front wheel, from the car's wheel mount.
class wheelcameracheck : public Cloneable<wheelcameracheck, CameraView> {
public:
    static const OpTable& table() {
        static const OpTable t("wheelcameracheck", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }
    int view() const override { return 2; }
};

}  // namespace lumi
