#pragma once

#include "engine/script.hpp"

namespace lumi {

// One of the level's three camera views: each frame it switches the camera on its object on
// while the camera switch (GameManager::cameranum) selects its view, and off otherwise.
class CameraView : public Script {
public:
    virtual int view() const = 0;

protected:
    void frame() override;
};

}  // namespace lumi
