/*
 * Drives the showroom choice through stored values: the arrow buttons write the chosen index and
 * raise kOneBool, and the next frame() that finds the flag set refreshes the cars, buttons and
 * price text, then lowers it. Buying takes the price from the stored balance and records ownership
 * under the car's own key. Starting the level needs an owned car, copies its index to
 * kCarUnlockedPermanent and launches two frame-counting routines, one for the ad and one for the
 * scene load.
 */
#include "game/garage/planeselection.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "game/level/level_support.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

using level::ads;
using level::show;
using level::sound;

const OpTable& planeselection::table() {
    using P = planeselection;
    static const OpTable t("planeselection", {
                                                 op("nextbtn", &P::nextbtn),
                                                 op("prevbtn", &P::prevbtn),
                                                 op("buy_PERMANENT", &P::buy_PERMANENT),
                                                 op("select_PERMANENT", &P::select_PERMANENT),
                                                 op("watchfreeCash", &P::watchfreeCash),
                                                 op("lvlSelectionGO", &P::lvlSelectionGO),
                                             });
    return t;
}

// A stored index outside 0..4 (a damaged save) reads as the nearest car.
int planeselection::selected() const {
    return std::clamp(prefs().getInt(keys::kCarSelected), 0, kCars - 1);
}

// The key must hold the car's own number: 3 under car 3's key means owned, 1 does not. Car 0 needs
// no key, and an index outside 0..4 is never owned.
bool planeselection::owned(const Prefs& prefs, int index) {
    if (index == 0) return true;
    return index > 0 && index < kCars && prefs.getInt(keys::carUnlock(index)) == index;
}

// Passing -1 matches no car and so hides them all.
void planeselection::showOnly(int index) {
    for (int i = 0; i < kCars; ++i) show(carrchanger[i], i == index);
}

void planeselection::created() {
    showOnly(-1);
    if (!prefs().has(keys::kCarSelected)) prefs().setInt(keys::kCarSelected, 0);
    show(carrchanger[selected()], true);
    prefs().setInt(keys::kOneBool, 1);
}

// Raising the flag is how the other methods ask for a refresh; while it is down, the buttons and
// price keep their last state.
void planeselection::frame() {
    if (prefs().getInt(keys::kOneBool) != 1) return;
    const int index = selected();
    showOnly(index);
    prefs().setInt(keys::kOneBool, 0);
    const bool have = owned(index);
    show(buybtn, !have);
    show(playbtn, have);
    if (buyplaytext) buyplaytext->text = have ? "OWNED" : fmt::format("COST:{}", kPrices[index]);
}

// Buy and play stay hidden until frame() has checked ownership of the new car, so neither reflects
// the previous one.
void planeselection::browse(int index) {
    sound(engine(), &Bgsoundscript::tiresound_soundplayed);
    prefs().setString(keys::kCarSelectedSpeed, keys::kDone);
    showOnly(-1);
    show(buybtn, false);
    show(playbtn, false);
    prefs().setInt(keys::kCarSelected, index);
    if (Object* car = carrchanger[index]) {
        car->setShown(true);
        car->setPosition(car->position() + Vec3(0.f, kRaise, 0.f));
    }
    prefs().setInt(keys::kOneBool, 1);
    prefs().setString(keys::kChangeAngle, keys::kDone);
}

// Wraps round: from car 4 the next one is car 0.
void planeselection::nextbtn() {
    const int current = selected();
    browse(current <= kCars - 2 ? current + 1 : 0);
}

void planeselection::prevbtn() {
    const int current = selected();
    browse(current >= 1 ? current - 1 : kCars - 1);
}

void planeselection::buy_PERMANENT() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    const int index = selected();
    // Car 0 is free, and a car already owned is never paid for twice.
    if (index >= 1 && !owned(index)) {
        // With 50000 in hand, car 2 costs 40000, leaves 10000 and gets 2 written to its unlock
        // key; a balance equal to the price is enough.
        const int price = kPrices[index];
        const int balance = saved::cash(prefs(), keys::kTotalCash);
        if (balance < price) {
            show(BuyPanel, true);
        } else {
            prefs().setInt(keys::kTotalCash, balance - price);
            prefs().setInt(keys::carUnlock(index), index);
        }
    }
    prefs().setInt(keys::kOneBool, 1);
}

void planeselection::select_PERMANENT() {
    const int index = selected();
    if (!owned(index)) {
        log().info("planeselection: car {} is not owned; it cannot be driven", index);
        return;
    }
    sound(engine(), &Bgsoundscript::playtoselect_soundplayed);
    show(blackpanel, true);
    // Browsing changes only kCarSelected; this separate key, read by the level's car scripts, is
    // written here once ownership is confirmed.
    prefs().setInt(keys::kCarUnlockedPermanent, index);
    show(Loadingpanel, true);
    startRoutine(gameplayload());
    startRoutine(failedads());
    ads(engine(), &AdsManager::hideBannertopLeft);
    ads(engine(), &AdsManager::hideBannerMedium);
}

// The count passes 80 on the 81st frame, after failedads() has asked for its ad on the 31st;
// select_PERMANENT() starts both together.
Routine planeselection::gameplayload() {
    for (int count = 0;;) {
        co_await nextFrame();
        if (++count > kLoadFrames) {
            engine().loadSceneAsync("GamePlay");
            co_return;
        }
    }
}

Routine planeselection::failedads() {
    for (int count = 0;;) {
        co_await nextFrame();
        if (++count > kAdFrames) {
            ads(engine(), &AdsManager::ShowPrimarySecondary);
            co_return;
        }
    }
}

void planeselection::watchfreeCash() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
    sound(engine(), &Bgsoundscript::clicksoundplay);
    prefs().setInt(keys::kFreeCash, keys::kRaised);
}

void planeselection::lvlSelectionGO() {
    sound(engine(), &Bgsoundscript::clicksoundplay);
}

}  // namespace lumi
