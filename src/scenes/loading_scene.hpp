#pragma once

namespace lumi {

class Scene;

void buildLoadingScene(Scene& scene);

}  // namespace lumi
