#pragma once

#include "engine/script.hpp"

namespace lumi {

// The mute pair: `so` shows while sound is on, `sof` while muted; pressing the visible one
// switches the whole game's output. "soundd" holds 10 (on) or 20 (muted).
class soundsbtn : public Cloneable<soundsbtn, Script> {
public:
    Ref<Object> so;
    Ref<Object> sof;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void soundon();  // bound to `so`: mutes
    void soudoff();  // bound to `sof`: unmutes

protected:
    void started() override;

private:
    void showPair(bool soundOn);
};

}  // namespace lumi
