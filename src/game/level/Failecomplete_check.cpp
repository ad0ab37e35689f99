/*
 * Turns the car's physics callbacks into preference strings and polls those strings in frame().
 * Touching a "hurdle" fails the level at once. In modes 1 and 3 a wholly parked car completes it
 * at once, while modes 2 and 4 only report the car's state in kCompletedTrigger and win when
 * kCompletedTriggerZz reads kDone. onetime_pointofcontact latches a hit or a direct win, and
 * onetime keeps the completion effects from starting twice.
 */
#include "game/level/Failecomplete_check.hpp"

#include "engine/engine.hpp"
#include "engine/physics/body.hpp"
#include "game/level/BayMarker.hpp"
#include "game/level/level_support.hpp"
#include "game/level/speedcheck.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

namespace {
constexpr float kConfettiInterval = 1.5f;
bool entersToComplete(int mode) {
    return mode == 1 || mode == 3;
}
bool staysToComplete(int mode) {
    return mode == 2 || mode == 4;
}
}  // namespace

void Failecomplete_check::resetClassWide() {
    pointofcontact = nullptr;
    cashonkro = false;
    onstop = false;
}

float Failecomplete_check::dragForSpeed(int speed) {
    switch (speed) {
        case 1:
            return 0.2f;
        case 2:
            return 0.1f;
        case 3:
            return 0.05f;
        default:
            // A negative value means no such speed; frame() then leaves the body's drag as it is.
            return -1.f;
    }
}

const OpTable& Failecomplete_check::table() {
    using F = Failecomplete_check;
    static const OpTable t("Failecomplete_check", {
                                                      op("boolfalsedd", &F::boolfalsedd),
                                                      op("sounofff", &F::sounofff),
                                                      op("sounofffz", &F::sounofffz),
                                                      op("confettinagain", &F::confettinagain),
                                                      op("confettinagainz", &F::confettinagainz),
                                                  });
    return t;
}

void Failecomplete_check::started() {
    Prefs& p = prefs();
    p.setString(keys::kCompletedTriggerZz, keys::kNo);
    level::show(confittego, false);
    // The static flags outlive the object, so a value left from an earlier level has to be cleared
    // here.
    onstop = false;
    cashonkro = false;
    num_bool = false;
    num = 0;
    onetime = false;
    onetime_pointofcontact = false;
    // A "completed" left in the preferences would start the confetti on the first frame.
    p.setString(keys::kOutcome, keys::kNo);
    p.setString(keys::kCompletedTrigger, keys::kNo);
}

void Failecomplete_check::destroyed() {
    // The spot or obstacle it points at goes with this level.
    pointofcontact = nullptr;
}

void Failecomplete_check::frame() {
    Prefs& p = prefs();
    const std::string outcome = p.getString(keys::kOutcome);
    // The win signalled for modes 2 and 4 is refused if the car has hit an obstacle or the time
    // has run out in the meantime.
    if (!onetime && p.getString(keys::kCompletedTriggerZz) == keys::kDone && outcome != "failed" &&
        p.getString(keys::kFailedDueToTime) != "yes") {
        startCompletionEffects();
    }
    // Serves the direct win, where completeIn() has written the outcome itself. If the block above
    // has just run, onetime is already true and nothing starts twice.
    if (!onetime && outcome == "completed") startCompletionEffects();

    if (speedcheck::spped_btn_test) {
        // Cleared before the mode and speed are checked, so a click is used up even when it
        // changes nothing. Speed 2 in a mode from 1 to 4 sets a drag of 0.1.
        speedcheck::spped_btn_test = false;
        const int m = level::mode(p);
        const float drag = dragForSpeed(speedcheck::spped_btn_test_CLICK);
        if (m >= 1 && m <= 4 && drag >= 0.f) setDrag(drag);
    }
}

void Failecomplete_check::contactBegan(const Contact& contact) {
    Object* other = contact.other;
    // The latch makes the first decisive contact final here: after a direct win in mode 1 or 3,
    // brushing a hurdle no longer fails the level.
    if (!other || other->tag != "hurdle" || onetime_pointofcontact) return;
    setDrag(kStopDrag);
    prefs().setString(keys::kOutcome, "failed");
    onetime_pointofcontact = true;
    pointofcontact = other;
}

bool Failecomplete_check::parkedIn(const Object& finish) const {
    const auto* bay = finish.get<BayMarker>();
    // A finish without a BayMarker counts as parked in as soon as it is touched.
    return !bay || bay->holds(object());
}

void Failecomplete_check::completeIn(Object& finish) {
    Prefs& p = prefs();
    // Called on entry and again while the car stays, because the car usually touches the bay
    // before it is wholly inside. The latch stops later calls from repeating the win and keeps a
    // failed run from being won.
    if (!entersToComplete(level::mode(p)) || onetime_pointofcontact ||
        p.getString(keys::kFailedDueToTime) == "yes" || !parkedIn(finish))
        return;
    setDrag(kStopDrag);
    p.setString(keys::kOutcome, "completed");
    onetime_pointofcontact = true;
    pointofcontact = &finish;
}

void Failecomplete_check::triggerEntered(Object& other) {
    Prefs& p = prefs();
    if (other.tag == "Finish") {
        completeIn(other);
    } else if (other.tag == "star") {
        other.setShown(false);
        if (num_bool) return;  // two colliders of the car in one pass count once
        level::sound(engine(), &Bgsoundscript::coin_played);
        cashonkro = true;
        saved::addCash(p, keys::kCurrentCash, kStarCash);
        num_bool = true;
        ++num;
        // Stores the running count rather than adding to the stored one: num restarts at 0 in
        // started(), so three stars write 1, 2 and 3 over whatever an earlier run left.
        p.setInt(keys::starCount(level::mode(p), level::filedLevel(p)), num);
        callLater(&Failecomplete_check::boolfalsedd, 0.1f);
        // The coin sound call is made three times per counted star: now, at 0.2 s, and at 0.4 s
        // through sounofffz().
        callLater(&Failecomplete_check::sounofff, 0.2f);
    } else if (other.tag == "atstop") {
        onstop = true;
    }
}

void Failecomplete_check::triggerStayed(Object& other) {
    if (other.tag != "Finish") return;
    // Touching the bay is not parking: the car ends the level once it is wholly inside.
    if (!staysToComplete(level::mode(prefs()))) return completeIn(other);
    if (!parkedIn(other)) {
        // Standing partly outside is reported just like leaving, with the value triggerLeft()
        // writes.
        prefs().setString(keys::kCompletedTrigger, "offff");
        return;
    }
    prefs().setString(keys::kCompletedTrigger, "collidez");
    // An obstacle hit while waiting in the spot stays the body the end camera shows.
    if (!onetime_pointofcontact) pointofcontact = &other;
}

void Failecomplete_check::triggerLeft(Object& other) {
    if (other.tag == "Finish") prefs().setString(keys::kCompletedTrigger, "offff");
}

void Failecomplete_check::boolfalsedd() {
    num_bool = false;
}

void Failecomplete_check::sounofff() {
    level::sound(engine(), &Bgsoundscript::coin_played);
    callLater(&Failecomplete_check::sounofffz, 0.2f);
}

void Failecomplete_check::sounofffz() {
    level::sound(engine(), &Bgsoundscript::coin_played);
}

void Failecomplete_check::startCompletionEffects() {
    onetime = true;
    // In modes 2 and 4 the outcome has not been written yet, and the end camera and the bay marker
    // wait for it. The bursts follow at 0, 1.5 and 3 s, the last from confettinagainz(), which
    // schedules no more.
    prefs().setString(keys::kOutcome, "completed");
    burst();
    callLater(&Failecomplete_check::confettinagain, kConfettiInterval);
}

void Failecomplete_check::burst() {
    level::show(confittego, true);
    if (confetti) {
        // Each point is tested by itself, so one left unset costs only its own copy.
        for (Object* point : {firstpoint, secondpoint})
            if (point) level::placeCopyAt(engine(), *confetti, *point);
    }
    level::sound(engine(), &Bgsoundscript::completedsound_initialplayed);
}

void Failecomplete_check::confettinagain() {
    burst();
    callLater(&Failecomplete_check::confettinagainz, kConfettiInterval);
}

void Failecomplete_check::confettinagainz() {
    burst();
}

void Failecomplete_check::setDrag(float drag) {
    if (auto* body = object().get<RigidBody>()) body->drag = drag;
}

}  // namespace lumi
