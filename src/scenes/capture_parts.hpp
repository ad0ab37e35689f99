#pragma once

namespace lumi {

class Object;
class Scene;
class ScreenCapture;
class SHAREIT;

// Puts screenshots on the camera of `cameraObject`: the capture script in the format the
// settings choose, and a top canvas of its own with the flash and the "Saved …" toast.
// The capture draws the camera alone, so the interface is never in the picture.
ScreenCapture& addScreenCapture(Scene& scene, Object& cameraObject);

// The share panel over `layer` (a canvas), opened by `shareButton`: "Share" holds the
// sharing script and stays shown; its child "Panel" is the panel.
SHAREIT& addSharePanel(Object& layer, Object& shareButton);

}  // namespace lumi
