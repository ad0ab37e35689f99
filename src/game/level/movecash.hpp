#pragma once

#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace lumi {

// One flying coin of the user interface: drifts towards x = 0 and upwards, faster the
// farther it is, and hides itself 1.5 s after it was shown, free to fly again from the next
// burst. Its rect is anchored at the bottom-left corner with y up being negative, so (x, y)
// is its place from that corner.
class movecash : public Cloneable<movecash, Script> {
public:
    static constexpr float kLife = 1.5f;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void destroyit();

protected:
    void created() override;
    void shown() override;
    void frame() override;

private:
    Ref<UiRect> rect_;  // looked up once: a burst keeps dozens of coins in flight
    bool flying_ = false;
};

}  // namespace lumi
