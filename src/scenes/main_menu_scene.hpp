#pragma once

namespace lumi {

class Scene;

void buildMainMenuScene(Scene& scene);

}  // namespace lumi
