#pragma once

namespace lumi {

class Scene;

void buildSplashScene(Scene& scene);

}  // namespace lumi
