#pragma once

#include "game/level/Instatiatecash.hpp"

namespace lumi {

// The same three coin bursts, for the seatbelt reward.
class Instatiatecashseatbelt : public Cloneable<Instatiatecashseatbelt, Instatiatecash> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    bool consumeSignal() override;
};

}  // namespace lumi
