#pragma once

#include "engine/script.hpp"

namespace lumi {

// Sits on the player's car body. Decides from the car's contacts whether the level is
// failed or completed (reported through "pausefailcompleteStatus"), collects the stars,
// signals the stop lines, applies the chosen speed as the body's drag and starts the
// completion confetti.
class Failecomplete_check : public Cloneable<Failecomplete_check, Script> {
public:
    Ref<Object> confetti;    // template, copied twice per burst
    Ref<Object> confittego;  // shown at completion
    Ref<Object> firstpoint;  // where the two copies appear
    Ref<Object> secondpoint;
    bool onetime = false;                 // completion effects started
    bool onetime_pointofcontact = false;  // the decisive contact has happened
    int num = 0;                          // stars picked up in this run
    bool num_bool = false;                // a star was counted less than 0.1 s ago

    // The body of the decisive contact (the obstacle hit, or the spot); the end camera
    // looks at it. It belongs to the running level and is cleared with the car.
    static inline Ref<Object> pointofcontact;
    static inline bool cashonkro = false;  // a star was picked up (coin burst clears it)
    static inline bool onstop = false;     // the car crossed a stop line (barrier clears it)
    static void resetClassWide();

    static constexpr float kStopDrag = 5.f;
    static constexpr int kStarCash = 200;
    // Bursts of confetti on screen at most: one from each point, and a burst outlives the
    // 1.5 s to the next one.
    static constexpr std::size_t kConfettiInFlight = 4;
    // Drag of each speed of the speed selector (1..3); lower drag, faster car.
    static float dragForSpeed(int speed);

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void boolfalsedd();
    void sounofff();
    void sounofffz();
    void confettinagain();
    void confettinagainz();

    void contactBegan(const Contact& contact) override;
    void triggerEntered(Object& other) override;
    void triggerStayed(Object& other) override;
    void triggerLeft(Object& other) override;

protected:
    void started() override;
    void frame() override;
    void destroyed() override;

private:
    bool parkedIn(const Object& finish) const;
    // Easy and Time mode: the level is won once the car stands wholly in the bay.
    void completeIn(Object& finish);
    void startCompletionEffects();
    void burst();
    void setDrag(float drag);
};

}  // namespace lumi
