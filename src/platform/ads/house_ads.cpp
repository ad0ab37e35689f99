/*
 * Imitates ad networks and their full-screen adverts inside the game. HouseNetwork keeps a table
 * of slots and settles their loads in update() once the latency has passed. HouseAds drives both
 * networks on unscaled time, then advances the advert on screen. That advert starts in present()
 * and ends in finish(), which close() and skip() also go through; input stays captured in between.
 */
#include "platform/ads/house_ads.hpp"

#include <utility>

#include "engine/engine.hpp"

namespace lumi {

const char* adNetworkName(AdNetworkId network) {
    return network == AdNetworkId::Primary ? "primary" : "secondary";
}

const char* bannerSlotName(BannerSlot slot) {
    static constexpr const char* kNames[kBannerSlots] = {
        "TopLeft", "TopRight", "TopCentre", "BottomLeft", "BottomRight", "BottomCentre", "Medium"};
    return kNames[static_cast<int>(slot)];
}

// --- one network's loads ---

HouseNetwork::Slot HouseNetwork::add() {
    const Slot s = next_++;
    // Indexing the map creates the slot's entry in the Idle state; load() ignores slots that have
    // no entry.
    ads_[s];
    return s;
}

void HouseNetwork::remove(Slot slot) {
    // Callbacks still waiting on this slot are dropped without an answer, while one already queued
    // in told_ is still delivered.
    ads_.erase(slot);
}

void HouseNetwork::load(Slot slot, LoadDone done) {
    auto it = ads_.find(slot);
    if (it == ads_.end()) return;
    Ad& ad = it->second;
    if (ad.state == State::Loaded) {
        told_.emplace_back(true, std::move(done));
        return;
    }
    if (ad.state == State::Idle) {
        ad.state = State::Loading;
        // Counts from the last update's time: with now_ at 10.0 and a latency of 0.4 s, the first
        // update at or after 10.4 settles the load.
        ad.due = now_ + rules_.latencySeconds;
        // The mark holds until the slot's next load, so a load begun or caught while the fill is
        // off fails even if the fill returns before it is due.
        ad.doomed = !fills();
    }
    ad.waiting.push_back(std::move(done));
}

bool HouseNetwork::loaded(Slot slot) const {
    auto it = ads_.find(slot);
    return it != ads_.end() && it->second.state == State::Loaded;
}

bool HouseNetwork::loading(Slot slot) const {
    auto it = ads_.find(slot);
    return it != ads_.end() && it->second.state == State::Loading;
}

double HouseNetwork::loadedAt(Slot slot) const {
    auto it = ads_.find(slot);
    return it == ads_.end() ? 0.0 : it->second.loadedAt;
}

void HouseNetwork::consume(Slot slot) {
    auto it = ads_.find(slot);
    if (it != ads_.end() && it->second.state == State::Loaded) it->second.state = State::Idle;
}

void HouseNetwork::setFill(bool fill) {
    rules_.fill = fill;
    if (fill) return;
    for (auto& [slot, ad] : ads_) {
        if (ad.state == State::Loaded) ad.state = State::Idle;
        if (ad.state == State::Loading) ad.doomed = true;
    }
}

void HouseNetwork::update(double now) {
    now_ = now;
    // Answers may load again: collect first, answer after.
    std::vector<std::pair<bool, LoadDone>> answers;
    // Emptying told_ first means a handler that calls load() on a loaded slot is answered at the
    // next update, not within this one.
    answers.swap(told_);
    for (auto& [slot, ad] : ads_) {
        if (ad.state != State::Loading || ad.due > now) continue;
        const bool filled = !ad.doomed && fills();
        // The state is settled before any answer goes out, so a handler already sees loaded() as
        // true, or finds the slot Idle and can load again.
        ad.state = filled ? State::Loaded : State::Idle;
        ad.loadedAt = now;
        for (auto& w : ad.waiting) answers.emplace_back(filled, std::move(w));
        ad.waiting.clear();
    }
    for (auto& [filled, done] : answers)
        if (done) done(filled);
}

// --- the screen ---

HouseAds::HouseAds(Engine& engine, const AdRules& rules)
    : engine_(engine),
      rules_(rules),
      primary_(rules.primary, rules.enabled),
      secondary_(rules.secondary, rules.enabled) {}

bool HouseAds::present(AdNetworkId network, AdFormat format, Ended ended,
                       std::function<void()> watched) {
    // On refusal neither callback is kept or run; the caller has only the return value to go by.
    if (!rules_.enabled || showing_) return false;
    showing_ = Showing{network, format, creatives_++, 0.0, false};
    ended_ = std::move(ended);
    watched_ = std::move(watched);
    // Whatever the player held goes; nothing beneath hears the input until it closes.
    engine_.ui().cancelAll();
    engine_.input().setCaptured(true);
    return true;
}

bool HouseAds::closable() const {
    if (!showing_) return false;
    switch (showing_->format) {
        case AdFormat::Interstitial:
            return showing_->shownFor >= kInterstitialClosableAfter;
        case AdFormat::Rewarded:
            return showing_->watched;
        case AdFormat::AppOpen:
            return true;
    }
    return false;
}

float HouseAds::secondsLeft() const {
    if (!showing_ || showing_->format != AdFormat::Rewarded) return 0.f;
    // After 3.2 s on screen, 1.8 s are left.
    const double left = kRewardedSeconds - showing_->shownFor;
    return left > 0.0 ? static_cast<float>(left) : 0.f;
}

void HouseAds::close() {
    if (closable()) finish(AdEnd::Completed);
}

void HouseAds::skip() {
    // close() and skip() exclude each other: an interstitial at 2 s can only be skipped, and from
    // 3 s on only closed.
    if (showing_ && !closable()) finish(AdEnd::Skipped);
}

bool HouseAds::finish(AdEnd how) {
    if (!showing_) return false;
    // Watched to the end: a rewarded advert's reward comes first, as when its countdown ends.
    if (how == AdEnd::Completed && showing_->format == AdFormat::Rewarded && !showing_->watched) {
        // Set before the callback, so that the countdown in update() cannot grant the same reward
        // again.
        showing_->watched = true;
        if (watched_) watched_();
    }
    // The callback is moved out and the advert's state cleared before it runs, so it can call
    // present() for another advert without that one being wiped here.
    Ended ended = std::move(ended_);
    showing_.reset();
    ended_ = nullptr;
    watched_ = nullptr;
    engine_.input().setCaptured(false);
    if (ended) ended(how);
    return true;
}

void HouseAds::update(float) {
    const double now = engine_.clock().unscaledTime();
    primary_.update(now);
    secondary_.update(now);
    if (!showing_) return;
    showing_->shownFor += engine_.clock().unscaledDeltaTime();
    // The watched flag limits the reward to one run. The advert stays up afterwards, now closable,
    // until finish() is reached.
    if (showing_->format == AdFormat::Rewarded && !showing_->watched &&
        showing_->shownFor >= kRewardedSeconds) {
        showing_->watched = true;
        if (watched_) watched_();
    }
}

}  // namespace lumi
