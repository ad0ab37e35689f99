#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/script.hpp"

namespace lumi {

class Scrollbar;
namespace vehicle {
class Autopilot;
}

// The level's autopilot (automation and QA): once the ignition key has been turned and the
// lever's start-up sweep is over, it parks the player's car in the bay. It moves the on-screen
// gear lever as a player would, so the car's switch-off rule applies unchanged, and works gas,
// brake and steering through the vehicle controller. In Hard and Random mode it then waits in
// the bay while the circle fills. It lets go once the level is decided.
class LevelAutopilot : public Cloneable<LevelAutopilot, Script> {
public:
    Ref<Object> keyPrompt;               // hidden once the key has been turned
    std::vector<Ref<Scrollbar>> levers;  // the gear levers of both hands
    float settleSeconds = 2.3f;          // after the key: the lever's sweep takes 2 s

    LevelAutopilot();
    LevelAutopilot(const LevelAutopilot& other);
    ~LevelAutopilot() override;

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void engage();
    void disengage();
    bool engaged() const { return engaged_; }
    // What it is doing, for logs and tests.
    std::string state() const;

protected:
    void frame() override;
    void destroyed() override { disengage(); }

private:
    void selectGear(bool reverse);
    bool engaged_ = false;
    double keyTurnedAt_ = -1.0;
    std::unique_ptr<vehicle::Autopilot> pilot_;
    std::vector<ScriptId> hazardScripts_;  // the course's moving parts, shown or not
};

}  // namespace lumi
