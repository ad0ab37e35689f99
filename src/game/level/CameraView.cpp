/*
 * Writes the camera's enabled flag each frame by comparing the shared camera number with view().
 */
#include "game/level/CameraView.hpp"

#include "engine/render.hpp"
#include "game/level/GameManager.hpp"

namespace lumi {

void CameraView::frame() {
    if (auto* camera = object().get<Camera>()) camera->enabled = GameManager::cameranum == view();
}

}  // namespace lumi
