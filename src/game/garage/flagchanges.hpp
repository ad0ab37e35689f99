#pragma once

#include <vector>

#include "engine/ref.hpp"
#include "game/garage/car_look.hpp"

namespace lumi {

// The flag on the car's antenna ("flageselected", 0..15) and, in the menu, the picker that
// chooses it with a mark on the picked flag.
class flagchanges : public Cloneable<flagchanges, CarLookScript> {
public:
    static constexpr int kFlags = vehicle::kFlagCount;
    std::vector<Ref<Object>> cars;  // the cars it dresses; empty: the car it sits on
    Ref<Object> flagpanel;          // the picker
    Ref<Object> flagselected;       // its children 0..15 mark the picked flag

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void openflapanel();
    void ocloseflapanel();
    void flagez(int flag);

protected:
    void created() override;

private:
    void showFlag(int flag, bool marks);
};

}  // namespace lumi
