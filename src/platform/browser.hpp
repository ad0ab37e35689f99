#pragma once

#include <string_view>

#include "engine/service.hpp"

namespace lumi {

// Opens a web address outside the game (store pages, the privacy policy).
class Browser : public Service {
public:
    // False when the address was refused or nothing could open it.
    virtual bool open(std::string_view url) = 0;
};

}  // namespace lumi
