#pragma once

#include <string_view>

#include "engine/script.hpp"

namespace lumi {

// Rotating tips on a loading screen, one every 1.5 s. While a level loads from the main
// menu they name the chosen level and mode; in Time mode the time tip follows the stars
// tip after only 0.5 s.
class Loadingwritings : public Cloneable<Loadingwritings, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void one();
    void two();
    void three();
    void four();

protected:
    void started() override;

private:
    bool inMainMenu() const;
    int mode() const;
    void say(std::string_view text);
};

}  // namespace lumi
