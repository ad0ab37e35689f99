#pragma once

namespace lumi {

class Scene;

void buildGamePlayScene(Scene& scene);

}  // namespace lumi
