#pragma once

#include "engine/routine.hpp"
#include "engine/script.hpp"

namespace lumi {

// One coin burst: while shown, sends flying coins from its own place on three overlapping
// beats, and hides itself 2 s after it was shown.
class cashnew : public Cloneable<cashnew, Script> {
public:
    Ref<Object> cashonn;  // the flying coin template

    static constexpr float kLife = 2.f;
    // Its coins in flight at most: its beats send 20 a second, each lives 1.5 s, and a beat's
    // edge may add one more.
    static constexpr std::size_t kMostInFlight = 32;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void shown() override;

private:
    Routine spawnEvery(double first, double period);
    Routine hideLater();
    void spawn();
};

}  // namespace lumi
