#pragma once

#include <array>
#include <string>

#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

class Text;

// Names the car on show ("carselected") in the garage.
class showroomcarname : public Cloneable<showroomcarname, Script> {
public:
    Ref<Text> label;
    std::array<std::string, 5> names{};  // by car index

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
