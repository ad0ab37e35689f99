#pragma once

#include "engine/script.hpp"

namespace lumi {

// Shows the three coin bursts whenever a star was picked up. A burst still running from
// the star before starts again, so two quick stars give two rounds of coins.
class Instatiatecash : public Cloneable<Instatiatecash, Script> {
public:
    Ref<Object> cashbuh;
    Ref<Object> cashbuh1;
    Ref<Object> cashbuh2;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
    // Reads and clears this counter's one-shot signal.
    virtual bool consumeSignal();
};

}  // namespace lumi
