/*
 * Answers the secondary network's calls through listeners, queuing each answer so that it is
 * delivered from update() and not inside the call. Initialisation comes first: until its delay has
 * passed in update(), loads and shows are answered with an error. After that a placement name is
 * mapped to a network slot on first use, a load fills the slot and a show spends it.
 */
#include "platform/ads/house_secondary_ads.hpp"

#include "engine/engine.hpp"

namespace lumi {

namespace {

bool isRewardedPlacement(const std::string& placement) {
    // The match is case-sensitive and may be anywhere in the name: "Shop_Rewarded" counts,
    // "shop_rewarded" does not.
    return placement.find("Rewarded") != std::string::npos;
}

}  // namespace

void HouseSecondaryAds::initialize(const std::string& gameId, bool testMode,
                                   SecondaryListener listener) {
    log_.info("ads: secondary network initialising for game {}{}", gameId,
              testMode ? " (test mode)" : "");
    if (initialized_) {
        deliveries_.post([l = std::move(listener)] { l.initializationComplete(); });
        return;
    }
    // A call made while initialisation is under way joins the waiting list without moving the due
    // time. With a latency of 0.5 s, calls at 10.0 and 10.3 s are both answered by the first
    // update at or after 10.5 s.
    if (!initializing_) {
        initializing_ = true;
        initDue_ = network().now() + house_.rules().secondary.latencySeconds;
    }
    initWaiting_.push_back(std::move(listener));
}

HouseNetwork::Slot HouseSecondaryAds::slotOf(const std::string& placement) {
    auto it = placements_.find(placement);
    // Looked up before emplacing so that network().add() runs just for a new name; as a plain
    // emplace argument it would take a fresh slot on each call.
    if (it == placements_.end()) it = placements_.emplace(placement, network().add()).first;
    return it->second;
}

void HouseSecondaryAds::load(const std::string& placement, SecondaryListener listener) {
    if (!initialized_) {
        deliveries_.post([l = std::move(listener), placement] {
            l.failedToLoad(placement, "NOT_INITIALIZED", "the network is not initialised");
        });
        return;
    }
    network().load(slotOf(placement), [this, l = std::move(listener), placement](bool filled) {
        // Queued once more, since the network may answer inside load() itself. The name is copied
        // because the caller's string may be gone by then.
        deliveries_.post([l, placement, filled] {
            if (filled) {
                l.loaded(placement);
            } else {
                l.failedToLoad(placement, "NO_FILL", "no advert to serve");
            }
        });
    });
}

void HouseSecondaryAds::show(const std::string& placement, SecondaryListener listener) {
    // Holds references to the arguments of show(), so it may be used only until show() returns.
    // What it queues has its own copies, and the error texts are string literals, which outlive
    // the queue.
    const auto failure = [this, &listener, &placement](const char* error, const char* message) {
        deliveries_.post([l = listener, placement, error, message] {
            l.showFailure(placement, error, message);
        });
    };
    if (!initialized_) return failure("NOT_INITIALIZED", "the network is not initialised");
    const HouseNetwork::Slot slot = slotOf(placement);
    if (!network().loaded(slot)) return failure("NOT_READY", "the placement is not loaded");
    const AdFormat format =
        isRewardedPlacement(placement) ? AdFormat::Rewarded : AdFormat::Interstitial;
    const bool up =
        house_.present(AdNetworkId::Secondary, format, [this, listener, placement](AdEnd how) {
            deliveries_.post([l = listener, placement, how] {
                if (how == AdEnd::Failed) {
                    l.showFailure(placement, "INTERNAL_ERROR", "the advert failed to play");
                } else {
                    // Any ending other than a failure or a completed run is reported as skipped.
                    l.showComplete(placement, how == AdEnd::Completed
                                                  ? SecondaryCompletion::Completed
                                                  : SecondaryCompletion::Skipped);
                }
            });
        });
    if (!up) return failure("ALREADY_SHOWING", "another advert is on screen");
    // A refused show has returned above, so the placement stays loaded for another try.
    network().consume(slot);
    // Moving the listener is allowed only here: the ending callback took its copy earlier, and no
    // failure path follows.
    deliveries_.post([l = std::move(listener), placement] { l.showStart(placement); });
}

void HouseSecondaryAds::update(float) {
    if (initializing_ && network().now() >= initDue_) {
        initializing_ = false;
        // Set before the listeners are told, so a listener that loads a placement straight from
        // its answer is not turned away.
        initialized_ = true;
        for (auto& l : initWaiting_) deliveries_.post([l] { l.initializationComplete(); });
        initWaiting_.clear();
    }
    deliveries_.run();
}

}  // namespace lumi

namespace lumi::detail {

void logSecondary(Script& script, std::string_view what, const std::string& placement,
                  const std::string& error, const std::string& message) {
    // An empty placement stands for the network as a whole. A failed load reads like "secondary
    // Rewarded_Shop failed to load: NO_FILL (no advert to serve)"; an empty error or message
    // leaves out its punctuation too.
    script.engine().log().info("ads: {}: secondary {} {}{}{}{}", script.className(),
                               placement.empty() ? "network" : placement, what,
                               error.empty() ? "" : ": ", error,
                               message.empty() ? "" : " (" + message + ")");
}

}  // namespace lumi::detail
