#pragma once

#include "engine/script.hpp"

namespace lumi {

// Shows the three coin bursts whenever a star was picked up. A burst still running from
// the star before starts again, so two quick stars give two rounds of coins.
class Instatiatecash : public Cloneable<Instatiatecash, Script> {
public:
    Object* cashbuh = nullptr;
    Object* cashbuh1 = nullptr;
    Object* cashbuh2 = nullptr;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void remap(const ObjectRemap& r) override;

protected:
    void frame() override;
    // Reads and clears this counter's one-shot signal.
    virtual bool consumeSignal();
};

}  // namespace lumi
