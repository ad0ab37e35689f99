#include "app/front_end.hpp"

#include "engine/log.hpp"

namespace lumi {

std::unique_ptr<FrontEnd> FrontEnd::create(Engine&, const Options&, Log& log) {
    log.line("no window front end in this build; use --headless");
    return nullptr;
}

}  // namespace lumi
