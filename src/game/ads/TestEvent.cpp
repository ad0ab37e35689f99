/*
 * Turns the wheel's prize events into cash. Each paying handler passes its fixed amount to one
 * shared function, which logs it and adds it to the saved total, so a change to how prizes are
 * paid belongs there.
 */
#include "game/ads/TestEvent.hpp"

#include "engine/engine.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

// Lists each handler under its own name. The table is built on the first call and shared by all
// instances; a new prize handler needs an entry here as well as its method.
const OpTable& TestEvent::table() {
    using T = TestEvent;
    static const OpTable t(
        "TestEvent",
        {
            op("HitEvent_50", &T::HitEvent_50),           op("HitEvent_90", &T::HitEvent_90),
            op("HitEvent_100", &T::HitEvent_100),         op("HitEvent_120", &T::HitEvent_120),
            op("HitEvent_140", &T::HitEvent_140),         op("HitEvent_150", &T::HitEvent_150),
            op("HitEvent_160", &T::HitEvent_160),         op("HitEvent_170", &T::HitEvent_170),
            op("HitEvent_180", &T::HitEvent_180),         op("HitEvent_190", &T::HitEvent_190),
            op("HitEvent_200", &T::HitEvent_200),         op("HitEvent_300", &T::HitEvent_300),
            op("HitEvent_400", &T::HitEvent_400),         op("HitEvent_500", &T::HitEvent_500),
            op("HitEvent_600", &T::HitEvent_600),         op("HitEvent_1000", &T::HitEvent_1000),
            op("HitEvent_2500000", &T::HitEvent_2500000), op("TestEvent_1", &T::TestEvent_1),
            op("ResultEvent", &T::ResultEvent),
        });
    return t;
}

// HitEvent_150, for example, arrives here as 150 and raises a balance of 1000 to 1150.
void TestEvent::pay(int amount) {
    log().info("fortune wheel: {} won", amount);
    saved::addCash(prefs(), keys::kTotalCash, amount);
}

// Leaves the balance untouched, whatever number the handler's name carries.
void TestEvent::note(std::string_view what) {
    log().info("fortune wheel: {}", what);
}

}  // namespace lumi
