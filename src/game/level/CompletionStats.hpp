#pragma once

#include "engine/script.hpp"

namespace lumi {

class Text;

// The completion panel's figures, written while it is shown: this run's time, the level's
// quickest win ("fastest" + mode + level) and the cash the level paid (the completion
// bonus, the cash picked up on the way and the panel's own bonus).
class CompletionStats : public Cloneable<CompletionStats, Script> {
public:
    Ref<Text> time;
    Ref<Text> best;
    Ref<Text> paid;

    // What a completed level pays on top of the cash picked up in it.
    static int bonuses();

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
