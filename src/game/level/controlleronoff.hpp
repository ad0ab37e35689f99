#pragma once

#include <vector>

#include "engine/script.hpp"

namespace lumi {

// Shows the vehicle controller's on-screen elements 3 s after the level starts.
class controlleronoff : public Cloneable<controlleronoff, Script> {
public:
    std::vector<Ref<Object>> controllerelementsz;  // the first five are shown

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void showelements();

    static constexpr float kDelay = 3.f;
    static constexpr std::size_t kShown = 5;

protected:
    void started() override { callLater(&controlleronoff::showelements, kDelay); }
};

}  // namespace lumi
