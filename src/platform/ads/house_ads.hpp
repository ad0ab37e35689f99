#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/service.hpp"
#include "platform/ads/ad_rules.hpp"

namespace lumi {

class Engine;

enum class AdNetworkId { Primary, Secondary };
enum class AdFormat { Interstitial, Rewarded, AppOpen };
// How a full-screen advert left the screen: watched to the end (or closed once closable),
// closed early, or failed as the network reports it.
enum class AdEnd { Completed, Skipped, Failed };
// The seven banner places; the medium rectangle has a place of its own at the bottom left.
enum class BannerSlot {
    TopLeft,
    TopRight,
    TopCentre,
    BottomLeft,
    BottomRight,
    BottomCentre,
    Medium
};
inline constexpr int kBannerSlots = 7;

const char* adNetworkName(AdNetworkId network);
// "TopLeft", …, "Medium": the name of the banner's drawn object.
const char* bannerSlotName(BannerSlot slot);

// Network answers waiting for the network's next update, so none runs inside the call that
// caused it (a handler may call the network again).
class Deliveries {
public:
    void post(std::function<void()> call) { calls_.push_back(std::move(call)); }
    void run() {
        std::vector<std::function<void()>> due;
        due.swap(calls_);
        for (auto& c : due) c();
    }

private:
    std::vector<std::function<void()>> calls_;
};

// The loads of one offline network: each ad slot loads after the network's latency, and
// fills or not as its fill says at that moment.
class HouseNetwork {
public:
    using Slot = std::uint32_t;
    using LoadDone = std::function<void(bool filled)>;

    HouseNetwork(AdNetworkRules rules, bool enabled) : rules_(rules), enabled_(enabled) {}

    Slot add();
    void remove(Slot slot);
    // Starts a load, or joins the one under way; `done` runs from update(). A slot already
    // loaded stays loaded and is told so at the next update.
    void load(Slot slot, LoadDone done);
    bool loaded(Slot slot) const;
    bool loading(Slot slot) const;
    // When the slot's advert loaded, on the frame clock (unscaled seconds).
    double loadedAt(Slot slot) const;
    // Its advert was shown: it has to load again.
    void consume(Slot slot);

    // Off withdraws every loaded advert and makes the loads under way, and later ones, fail;
    // on lets the next load succeed.
    void setFill(bool fill);
    bool fills() const { return enabled_ && rules_.fill; }
    void update(double now);
    double now() const { return now_; }

private:
    enum class State { Idle, Loading, Loaded };
    struct Ad {
        State state = State::Idle;
        double due = 0.0;
        double loadedAt = 0.0;
        bool doomed = false;  // the fill went off while it loaded
        std::vector<LoadDone> waiting;
    };
    AdNetworkRules rules_;
    bool enabled_;
    double now_ = 0.0;
    Slot next_ = 1;
    std::map<Slot, Ad> ads_;
    std::vector<std::pair<bool, LoadDone>> told_;  // already loaded: told at the next update
};

// The game's own offline ad network, in two instances (primary and secondary), and the
// screen both of them show their adverts on: banners in seven places and one full-screen
// advert at a time. Its adverts are drawn by the game's user interface (a view reads this
// state each frame); while a full-screen one is up the game beneath reads no input. Time
// here is the frame clock's unscaled time, so adverts run on while the game is paused.
class HouseAds : public Service {
public:
    static constexpr float kInterstitialClosableAfter = 3.f;
    static constexpr float kRewardedSeconds = 5.f;

    struct Showing {
        AdNetworkId network = AdNetworkId::Primary;
        AdFormat format = AdFormat::Interstitial;
        int creative = 0;       // which of the game's own adverts
        double shownFor = 0.0;  // seconds on screen
        bool watched = false;   // a rewarded advert's countdown has run out
    };
    using Ended = std::function<void(AdEnd)>;

    HouseAds(Engine& engine, const AdRules& rules);

    bool enabled() const { return rules_.enabled; }
    const AdRules& rules() const { return rules_; }
    HouseNetwork& network(AdNetworkId id) {
        return id == AdNetworkId::Primary ? primary_ : secondary_;
    }

    // Puts a full-screen advert up; false when adverts are off or one is up already.
    // `watched` runs when a rewarded advert has been watched to the end (before `ended`).
    bool present(AdNetworkId network, AdFormat format, Ended ended,
                 std::function<void()> watched = {});
    const std::optional<Showing>& showing() const { return showing_; }
    // The close control is offered: an interstitial after 3 s, a rewarded advert once
    // watched, an app-open advert at once.
    bool closable() const;
    // Seconds left of a rewarded advert's countdown.
    float secondsLeft() const;
    // The player's close (ignored until closable) and skip (a rewarded advert, before the end).
    void close();
    void skip();
    // Ends the advert on screen as `how` says; false when none is up.
    bool finish(AdEnd how);

    void setBanner(BannerSlot slot, bool visible) { banners_[static_cast<int>(slot)] = visible; }
    bool bannerVisible(BannerSlot slot) const {
        return rules_.enabled && banners_[static_cast<int>(slot)];
    }

    void update(float gameDt) override;

private:
    Engine& engine_;
    AdRules rules_;
    HouseNetwork primary_;
    HouseNetwork secondary_;
    std::optional<Showing> showing_;
    Ended ended_;
    std::function<void()> watched_;
    int creatives_ = 0;
    std::array<bool, kBannerSlots> banners_{};
};

}  // namespace lumi
