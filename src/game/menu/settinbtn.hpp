#pragma once

#include "engine/script.hpp"

namespace lumi {

// Opens and closes the settings panel.
class settinbtn : public Cloneable<settinbtn, Script> {
public:
    Ref<Object> settingPanel;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void settingpanels();
    void close();
};

}  // namespace lumi
