#pragma once

#include "engine/script.hpp"

namespace lumi {

// The level grid's header: names the chosen mode and keeps the paging buttons usable only
// where there is a page to go to.
class selectedtask : public Cloneable<selectedtask, Script> {
public:
    Ref<Object> nextbtn;  // next-page button
    Ref<Object> backbtn;  // previous-page button

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

protected:
    void frame() override;
};

}  // namespace lumi
