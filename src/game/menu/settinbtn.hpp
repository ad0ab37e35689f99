#pragma once

#include "engine/script.hpp"

namespace lumi {

// Opens and closes the settings panel.
class settinbtn : public Cloneable<settinbtn, Script> {
public:
    Object* settingPanel = nullptr;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }
    void remap(const ObjectRemap& r) override { r.apply(settingPanel); }

    void settingpanels();
    void close();
};

}  // namespace lumi
