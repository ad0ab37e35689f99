#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math.hpp"

namespace lumi {

class Object;
class MeshRenderer;
struct Material;
struct Texture;

namespace vehicle {

// The garage's catalogues of parts that every car carries.
constexpr int kTyreModelCount = 26;
constexpr int kFlagCount = 16;
// What every new car's number plate reads.
inline constexpr std::string_view kPlateLettering = "Quellory";

// Names of the parts of a car that its look is made of and that later code moves; find them
// with findPart().
namespace parts {
inline constexpr std::array<std::string_view, 4> kWheels{"WheelFL", "WheelFR", "WheelRL",
                                                         "WheelRR"};
inline constexpr std::string_view kTyreHolder = "TyreHolder";  // under each wheel; holds the tyres
inline constexpr std::string_view kRim = "Rim";                // under each wheel
inline constexpr std::array<std::string_view, 2> kPaintBodies{"BodyPaint1", "BodyPaint2"};
inline constexpr std::array<std::string_view, 2> kDecalBodies{"BodyDecal1", "BodyDecal2"};
inline constexpr std::string_view kSecondaryBody = "BodySecondary";
inline constexpr std::string_view kNumberPlate = "NumberPlate";
inline constexpr std::string_view kPlateText = "PlateText";  // child of the plate
inline constexpr std::string_view kFlags = "Flags";          // holds Flag0..Flag15
inline constexpr std::string_view kSunroof = "Sunroof";
inline constexpr std::string_view kSunroofClosed = "SunroofClosedPos";
inline constexpr std::string_view kSunroofOpen = "SunroofOpenPos";
inline constexpr std::string_view kHoodCam = "HoodCamMount";
inline constexpr std::string_view kWheelCam = "WheelCamMount";
}  // namespace parts

// The first descendant of `car`, depth first, with this name; nullptr if there is none.
Object* findPart(const Object& car, std::string_view name);

// Shows child `index` of `group` and hides the others (a tyre holder's tyres, the flags).
// An index outside the children changes nothing and returns false.
bool showOnlyChild(Object& group, int index);

// Which of a car's two bodies is on show: the painted one or the one that carries a decal.
enum class BodyLook { Paint, Decal };

// Whose material a change of paint or tint reaches.
enum class Reach {
    Shared,   // the material the car shares with its copies (a template and what it spawned)
    ThisCar,  // the car's own copy, made on first use: other copies keep their look
};

// The tuning offsets of a car's tyres, added to the holder's base scale: width along the
// axle (x), height to y and z alike.
struct TyreTuning {
    float width = 0.f;
    float height = 0.f;
};
Vec3 tunedTyreScale(Vec3 base, TyreTuning tuning);

// The rims' tint for a tyre model of the catalogue: the upper half has tinted rims.
Color rimTint(int tyreModel);

// The decal body's face: `decal`, whose alpha says where it covers, laid over `paint`, at
// the larger of the two sizes; both tile. Named after both, so a cache can key it by name.
std::shared_ptr<Texture> decalOnPaint(const Texture& paint, const Texture& decal);

// The plate's face: `text` in dark letters on `background` inside a thin border. Characters
// outside A-Z and 0-9 are left as gaps.
std::shared_ptr<Texture> plateTexture(std::string_view text,
                                      Color background = {0.96f, 0.96f, 0.92f, 1.f});

// The look of one car built by the scenes: paint, decal, tyres, rims, tuning, plate and flag.
// It finds the car's parts when made, so make one for the frame it is used in; parts a car
// lacks are skipped. Everything here is deterministic and runs headless.
class Livery {
public:
    explicit Livery(Object& car);

    Object& car() const { return car_; }

    // Main body's paint ("_MainTex" of both painted bodies) and the second renderer's.
    void paint(std::shared_ptr<Texture> colour, Reach reach = Reach::Shared);
    void paintSecondary(std::shared_ptr<Texture> colour, Reach reach = Reach::Shared);
    std::shared_ptr<Texture> paintTexture() const;
    // The image the decal bodies carry.
    void setDecal(std::shared_ptr<Texture> decal, Reach reach = Reach::Shared);
    void showBody(BodyLook look);
    BodyLook bodyLook() const;

    // Shows tyre model `model` on every wheel; false (nothing changes) outside the catalogue.
    bool showTyre(int model);
    void tintRims(Color tint, Reach reach = Reach::Shared);
    // Every tyre holder's local scale; tyreScale() reads the first one's.
    void setTyreScale(Vec3 scale);
    Vec3 tyreScale() const;
    // For a car that no physics holds up (the showroom's): each wheel's hub rises from where
    // it was built by what its tyre grew below it, `growth` of its radius, so the car stands
    // on its tyres, body where it was, whatever their size, as a driven car's springs do.
    void standOnTyres(float growth);
    // Leans every wheel about the car's length by `radians`; negative tips the tops in. For a
    // car standing still: a driven car's wheels lean as its physics says.
    void leanWheels(float radians);

    // The plate's lettering: its text and the face drawn on it.
    void setPlateText(std::string_view text);
    // Shows flag `flag`; false (nothing changes) outside 0..kFlagCount-1.
    bool showFlag(int flag);

    const std::vector<Object*>& tyreHolders() const { return holders_; }

private:
    Object& car_;
    std::array<Object*, 2> paintBodies_{};
    std::array<Object*, 2> decalBodies_{};
    Object* secondary_ = nullptr;
    std::vector<Object*> wheels_;
    std::vector<Vec3> hubs_;    // each wheel's as built
    std::vector<float> radii_;  // each wheel's tyre as designed
    std::vector<Object*> holders_;
    std::vector<Object*> rims_;
    Object* plate_ = nullptr;
    Object* flags_ = nullptr;
};

}  // namespace vehicle
}  // namespace lumi
