#pragma once

#include "engine/script.hpp"

namespace lumi {

// Hides its object 1.5 s after each time it is shown.
class disableaftertime : public Cloneable<disableaftertime, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void diss() { object().setShown(false); }

protected:
    void shown() override { callLater(&disableaftertime::diss, 1.5f); }
};

}  // namespace lumi
