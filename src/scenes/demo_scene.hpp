#pragma once

namespace lumi {

class Scene;

// A car on a sunny parking lot, for the desktop front end's screenshots and benchmark: an
// asphalt lot with painted bays and a highlighted target bay, parked cars, cones, barriers,
// bollards and lamp posts, a shadowing sun, a chase camera and a small interface (a title,
// a parking ring and a button that switches between the chase and the top view).
void buildDemoScene(Scene& scene);

}  // namespace lumi
