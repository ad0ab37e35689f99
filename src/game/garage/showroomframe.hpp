#pragma once

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

class CameraController;
class Image;
class cameraMovingScript_menu;
class planeselection;

// Frames the showroom car around the shop: while the shop page is open the car is drawn in
// the part of the view the shop panel leaves free, and in the side view (the turntable's
// third preset) the camera closes in on the car's nearest tyre there. Also hands the camera
// between the follow view and the free orbit (`freeview`); the shop takes the follow view.
class showroomframe : public Cloneable<showroomframe, Script> {
public:
    Ref<CameraController> camera;
    Ref<cameraMovingScript_menu> orbit;
    Ref<Image> freeviewButton;  // lit while the free orbit has the camera
    Color lit{1.f}, unlit{1.f};
    Ref<Object> target;  // the camera's resting target; moved onto the tyre and back
    Ref<planeselection> garage;
    Ref<Object> page;           // the shop page
    Ref<Object> cover;          // the panel over the view while the page is open
    float tyreDistance = 7.5f;  // camera distance in the side view, at most
    float follow = 5.f;         // per second, the target's glide onto the tyre and back
    float lift = 0.1f;          // the target's height on screen without the panel, -1..1
    float fieldOfView = 34.f;   // vertical, degrees, on a window of kKeptWidth or wider
    // The narrowest view kept, as the width of a view one unit high: 70 % of a 16:9 view.
    static constexpr float kKeptWidth = 16.f / 9.f * 0.7f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void freeview();

protected:
    void created() override;
    void frame() override;

private:
    Vec3 home_{0.f};
    bool onTyre_ = false;
    bool wasOpen_ = false;
    float savedDistance_ = 0.f;
    Vec3 nearestTyre() const;
    void useOrbit(bool free);
};

}  // namespace lumi
