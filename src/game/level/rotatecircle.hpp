#pragma once

#include <string>

#include "engine/script.hpp"

namespace lumi {

// The parking fill circle (Hard and Random mode): fills by a fixed step each frame while
// shown, and reports the completion once when full. Its first child holds the text.
class rotatecircle : public Cloneable<rotatecircle, Script> {
public:
    float nn = 0.f;      // fill 0..1
    bool onkro = false;  // completion already reported

    static constexpr float kStep = 0.008f;  // 125 frames fill the circle
    // "42% Wait.." for a fill of 0.42.
    static std::string caption(float fill);

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void started() override { restart(); }
    void shown() override { restart(); }
    void hidden() override { restart(); }
    void frame() override;

private:
    void restart();
    void showFill();
    int steps_ = 0;  // counted, so 125 steps make exactly a full circle
};

}  // namespace lumi
