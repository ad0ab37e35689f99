#pragma once

namespace lumi {

class Scene;

void buildGamePlayScene(Scene& scene);

// The level's sun (with shadows) and its cool sky fill, shared by every view of a course.
void buildLevelLights(Scene& scene);

}  // namespace lumi
