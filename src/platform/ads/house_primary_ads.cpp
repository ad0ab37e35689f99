/*
 * Runs the primary advert interface on slots of the house network. Each ad object is a number
 * mapped to one slot, and the outcomes of its loads and shows become notices that emit() queues.
 * update() hands those to the handlers, then retries unfilled banners and works out afresh which
 * banner places are lit, so nothing is told or displayed for a banner until it runs. App-open
 * adverts hold one slot of their own on the same network, take no handlers and write their
 * outcomes to the log.
 */
#include "platform/ads/house_primary_ads.hpp"

#include <algorithm>

#include "engine/log.hpp"

namespace lumi {

const char* adEventName(AdEvent event) {
    switch (event) {
        case AdEvent::Loaded:
            return "loaded";
        case AdEvent::FailedToLoad:
            return "failed to load";
        case AdEvent::Opening:
            return "opening";
        case AdEvent::Closed:
            return "closed";
        case AdEvent::FailedToShow:
            return "failed to show";
        case AdEvent::EarnedReward:
            return "earned reward";
    }
    return "?";
}

namespace {

BannerSlot placeOf(BannerSize size, BannerPosition position) {
    // A medium rectangle has a single place, so its requested position is ignored.
    if (size == BannerSize::MediumRectangle) return BannerSlot::Medium;
    switch (position) {
        case BannerPosition::TopLeft:
            return BannerSlot::TopLeft;
        case BannerPosition::TopRight:
            return BannerSlot::TopRight;
        case BannerPosition::TopCentre:
            return BannerSlot::TopCentre;
        case BannerPosition::BottomLeft:
            return BannerSlot::BottomLeft;
        case BannerPosition::BottomRight:
            return BannerSlot::BottomRight;
        case BannerPosition::BottomCentre:
            return BannerSlot::BottomCentre;
    }
    return BannerSlot::TopLeft;
}

// What the house network pays for a watched advert; the game keeps its own rewards.
constexpr int kRewardAmount = 1;
constexpr const char* kRewardType = "reward";

}  // namespace

PrimaryAds::AdObject HousePrimaryAds::create(Kind kind, BannerSlot place) {
    // Numbers start at 1 and count up, so 0 stays free to mean no ad and a destroyed ad's number
    // is not handed to the next one.
    const AdObject id = next_++;
    Ad& ad = ads_[id];
    ad.kind = kind;
    ad.slot = network().add();
    ad.place = place;
    return id;
}

PrimaryAds::AdObject HousePrimaryAds::createBanner(const std::string& adUnit, BannerSize size,
                                                   BannerPosition position) {
    log_.info("ads: primary banner view for {}", adUnit);
    return create(Kind::Banner, placeOf(size, position));
}

PrimaryAds::AdObject HousePrimaryAds::createInterstitial(const std::string& adUnit) {
    log_.info("ads: primary interstitial for {}", adUnit);
    // The place is a filler here: update() reads it for banners alone.
    return create(Kind::Interstitial, BannerSlot::TopLeft);
}

PrimaryAds::AdObject HousePrimaryAds::createRewarded(const std::string& adUnit) {
    log_.info("ads: primary rewarded advert for {}", adUnit);
    return create(Kind::Rewarded, BannerSlot::TopLeft);
}

void HousePrimaryAds::destroy(AdObject id) {
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    // The slot goes back to the network before the entry holding its number is erased. Notices
    // already queued for this ad find no entry in emit() and are dropped.
    network().remove(it->second.slot);
    ads_.erase(it);
}

void HousePrimaryAds::load(AdObject id) {
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    // Marks the banner for retryBanners(), which passes over banners that were created but not yet
    // asked to load.
    if (it->second.kind == Kind::Banner) it->second.requested = true;
    // The callback keeps the number and not a reference to the entry, since the ad may be
    // destroyed before the network answers.
    network().load(it->second.slot, [this, id](bool filled) {
        if (filled) {
            emit(id, {AdEvent::Loaded});
        } else {
            emit(id, {AdEvent::FailedToLoad, "no fill"});
        }
    });
}

bool HousePrimaryAds::isLoaded(AdObject id) const {
    auto it = ads_.find(id);
    return it != ads_.end() && house_.network(AdNetworkId::Primary).loaded(it->second.slot);
}

void HousePrimaryAds::show(AdObject id) {
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    Ad& ad = it->second;
    if (ad.kind == Kind::Banner) {
        // No notice is sent for a banner. The flag takes effect in the next update() that finds
        // the slot loaded, so show() may come before the load has filled.
        ad.wantShown = true;
        return;
    }
    if (!network().loaded(ad.slot)) {
        emit(id, {AdEvent::FailedToShow, "the advert is not loaded"});
        return;
    }
    const bool rewarded = ad.kind == Kind::Rewarded;
    // Both callbacks just queue notices, so no handler can destroy this ad while present() runs
    // and `ad` stays valid for the lines after it.
    const bool up = house_.present(
        AdNetworkId::Primary, rewarded ? AdFormat::Rewarded : AdFormat::Interstitial,
        [this, id](AdEnd how) {
            if (how == AdEnd::Failed) {
                emit(id, {AdEvent::FailedToShow, "the advert failed to play"});
            } else {
                emit(id, {AdEvent::Closed});
            }
        },
        [this, id] {
            emit(id, {AdEvent::EarnedReward, {}, kRewardAmount, kRewardType});
        });
    if (!up) {
        emit(id, {AdEvent::FailedToShow, "another advert is on screen"});
        return;
    }
    // Spent only once the advert has the screen: when present() refuses, the slot stays loaded and
    // the game can call show() again.
    network().consume(ad.slot);
    emit(id, {AdEvent::Opening});
}

void HousePrimaryAds::hide(AdObject id) {
    auto it = ads_.find(id);
    if (it != ads_.end() && it->second.kind == Kind::Banner) it->second.wantShown = false;
}

void HousePrimaryAds::on(AdObject id, AdEvent event, ScriptCallback<const AdNotice&> handler) {
    auto it = ads_.find(id);
    if (it != ads_.end()) it->second.handlers.emplace_back(event, std::move(handler));
}

void HousePrimaryAds::emit(AdObject id, AdNotice notice) {
    // The ad is looked up when the notice is delivered, not when it is queued, because handlers
    // run earlier in the queue may have destroyed it.
    deliveries_.post([this, id, notice = std::move(notice)] {
        auto it = ads_.find(id);
        if (it == ads_.end()) return;  // destroyed since: nobody to tell
        // A handler may destroy this ad or attach more: call a copy of the list.
        const auto handlers = it->second.handlers;
        for (const auto& [event, handler] : handlers)
            if (event == notice.event) handler(notice);
    });
}

void HousePrimaryAds::retryBanners() {
    const double now = network().now();
    std::vector<AdObject> due;
    // A banner without an advert goes through two steps: one pass sets the time of its next load,
    // a later pass starts that load and doubles the wait. Found empty at 10 s, it loads at 12 s;
    // if that fails, the next waits are 4, 8, 16, 32 and then 64 s each time.
    for (auto& [id, ad] : ads_) {
        if (ad.kind != Kind::Banner || !ad.requested) continue;
        if (network().loaded(ad.slot)) {
            // A filled slot clears the back-off, so a banner that later loses its advert starts
            // again from the shortest wait.
            ad.retryAt = -1.0;
            ad.retryAfter = kFirstRetry;
        } else if (network().loading(ad.slot)) {
            // The answer is still pending; the wait is counted from the pass that finds the load
            // has ended without an advert.
            continue;
        } else if (ad.retryAt < 0.0) {
            ad.retryAt = now + ad.retryAfter;
        } else if (now >= ad.retryAt) {
            ad.retryAt = -1.0;
            ad.retryAfter = std::min(2.0 * ad.retryAfter, kLongestRetry);
            due.push_back(id);
        }
    }
    // After the pass: a load may answer at once and touch the list.
    for (AdObject id : due) load(id);
}

void HousePrimaryAds::update(float) {
    // Handlers run first, so a show, hide or destroy they make already counts in the banner places
    // worked out below.
    deliveries_.run();
    retryBanners();
    // Starts all dark on each update, so the place of a hidden or destroyed banner goes dark
    // without further bookkeeping. Banners sharing a place light it if any one of them is ready.
    std::array<bool, kBannerSlots> visible{};
    for (const auto& [id, ad] : ads_)
        if (ad.kind == Kind::Banner && ad.wantShown && network().loaded(ad.slot))
            visible[static_cast<int>(ad.place)] = true;
    for (int i = 0; i < kBannerSlots; ++i) house_.setBanner(static_cast<BannerSlot>(i), visible[i]);
}

// --- app-open adverts ---

HouseAppOpenAds::HouseAppOpenAds(HouseAds& house, Log& log, double freshSeconds)
    : house_(house),
      log_(log),
      freshSeconds_(freshSeconds),
      slot_(house.network(AdNetworkId::Primary).add()) {}

void HouseAppOpenAds::load() {
    HouseNetwork& n = network();
    // Past this line the slot is either empty or holds an advert that is too old.
    if (n.loading(slot_) || isAdAvailable()) return;
    // A stale advert is dropped for a fresh one.
    n.consume(slot_);
    n.load(slot_, [this](bool filled) {
        log_.info("ads: app-open advert {}", filled ? "loaded" : "failed to load: no fill");
    });
}

bool HouseAppOpenAds::isAdAvailable() const {
    const HouseNetwork& n = network();
    // The limit itself is already too old: with the default 14400 s, an advert loaded at 100 s is
    // available at 14499 s and not at 14500 s.
    return n.loaded(slot_) && n.now() - n.loadedAt(slot_) < freshSeconds_;
}

void HouseAppOpenAds::showAdIfAvailable() {
    // `showing_` covers this object's own advert; one of another format on screen is noticed by
    // present() returning false.
    if (showing_ || !isAdAvailable()) return;
    const bool up = house_.present(AdNetworkId::Primary, AdFormat::AppOpen, [this](AdEnd how) {
        showing_ = false;
        log_.info("ads: app-open advert {}", how == AdEnd::Failed ? "failed to show" : "dismissed");
        load();
    });
    // Spent whether or not it got the screen, unlike in HousePrimaryAds::show(). The slot must be
    // emptied before the load() below, which would return at once while a fresh advert was still
    // in it.
    network().consume(slot_);
    if (!up) {
        log_.info("ads: app-open advert failed to show: another advert is on screen");
        load();
        return;
    }
    showing_ = true;
}

}  // namespace lumi
