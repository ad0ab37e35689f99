#pragma once

#include <string_view>

#include "engine/script.hpp"

namespace lumi {

// A failure panel text: "Reason:Wrong Drive" after a collision, "Reason:Time Finished"
// after a time-out.
class resonoffailure : public Cloneable<resonoffailure, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // Writes `prefix` and the reason from "failedduetotime" on the script's own text; any
    // other value leaves the text as it is.
    static void writeReason(Script& script, std::string_view prefix);

protected:
    void frame() override { writeReason(*this, "Reason:"); }
};

}  // namespace lumi
