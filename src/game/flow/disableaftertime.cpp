/*
 * Lists diss as an operation; the timed hiding is in the header.
 */
#include "game/flow/disableaftertime.hpp"

namespace lumi {

const OpTable& disableaftertime::table() {
    static const OpTable t("disableaftertime", {op("diss", &disableaftertime::diss)});
    return t;
}

}  // namespace lumi
