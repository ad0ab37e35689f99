/*
 * Runs the game's adverts over two networks, with the primary tried first and the secondary as the
 * fallback for interstitials and rewarded adverts. One recorded instance survives scene changes
 * and holds the handles of the primary ad objects, where 0 means not created. Adverts are loaded
 * ahead; when a primary one closes, its handler builds and loads the next. Rewards from either
 * network meet in rewardDispatch, which pays according to flags in the prefs. CanshowAdopen is
 * shared by all these paths: while it is true, returning to the app does not bring up an app-open
 * advert.
 */
#include "game/ads/AdsManager.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "game/ads/reward_life.hpp"
#include "game/state/keys.hpp"
#include "game/state/saved.hpp"

namespace lumi {

const OpTable& AdsManager::table() {
    using A = AdsManager;
    static const OpTable t(
        "AdsManager", {
                          op("ShowPrimarySecondary", &A::ShowPrimarySecondary),
                          op("showSecondary", &A::showSecondary),
                          op("showPrimary", &A::showPrimary),
                          op("RewardedvideoAD", &A::RewardedvideoAD),
                          op("showBannerTopLeft", &A::showBannerTopLeft),
                          op("showBannerTopRight", &A::showBannerTopRight),
                          op("showBannerTopCenter", &A::showBannerTopCenter),
                          op("showBannerBottomLeft", &A::showBannerBottomLeft),
                          op("showBannerBottomRight", &A::showBannerBottomRight),
                          op("showBannerBottomCenter", &A::showBannerBottomCenter),
                          op("showBannerMediums", &A::showBannerMediums),
                          op("hideBannertopLeft", &A::hideBannertopLeft),
                          op("hideBannertopRight", &A::hideBannertopRight),
                          op("hideBannertopCentre", &A::hideBannertopCentre),
                          op("hideBannerbottomLeft", &A::hideBannerbottomLeft),
                          op("hideBannerbottomRight", &A::hideBannerbottomRight),
                          op("hideBannerbottomCentre", &A::hideBannerbottomCentre),
                          op("hideBannerMedium", &A::hideBannerMedium),
                          op("initPrimaryBannerTopRight", &A::initPrimaryBannerTopRight),
                          op("initPrimaryBannerTopLeft", &A::initPrimaryBannerTopLeft),
                          op("initPrimaryBannerBottomRight", &A::initPrimaryBannerBottomRight),
                          op("initPrimaryBannerBottomLeft", &A::initPrimaryBannerBottomLeft),
                          op("initPrimaryBannerBottomCentre", &A::initPrimaryBannerBottomCentre),
                          op("initPrimaryBannerTopCentre", &A::initPrimaryBannerTopCentre),
                          op("initPrimaryBannerMedium", &A::initPrimaryBannerMedium),
                          op("initPrimaryInterstitial", &A::initPrimaryInterstitial),
                          op("initrewardedeVideo", &A::initrewardedeVideo),
                          op("requestInterstitial", &A::requestInterstitial),
                          op("Requestrewarded", &A::Requestrewarded),
                          op("Secondaryinter_ads", &A::Secondaryinter_ads),
                          op("SecondaryRewarded_ads", &A::SecondaryRewarded_ads),
                          op("InitializeAds", &A::InitializeAds),
                          op("LoadInerstitialAd", &A::LoadInerstitialAd),
                          op("LoadRewardedAd", &A::LoadRewardedAd),
                          op("makeItBack", &A::makeItBack),
                      });
    return t;
}

// Gives the recorded instance, or else searches the engine for one and records it, so a caller may
// get it before its created() has run. The result is null when no AdsManager exists, and nothing
// is recorded then.
AdsManager* AdsManager::Instance(Engine& engine) {
    if (AdsManager* recorded = engine.instances().get<AdsManager>()) return recorded;
    AdsManager* found = engine.findFirst<AdsManager>(true);
    if (found) {
        engine.instances().record(*found);
        engine.keepAcrossScenes(found->object());
    }
    return found;
}

void AdsManager::resetClassWide(Engine& engine) {
    engine.instances().forget<AdsManager>();
}

PrimaryAds* AdsManager::primary() const {
    return engine().service<PrimaryAds>();
}

SecondaryAds* AdsManager::secondary() const {
    return engine().service<SecondaryAds>();
}

void AdsManager::created() {
    AdsManager* first = engine().instances().get<AdsManager>();
    // `first` may already be this object, if Instance() found and recorded it earlier; recording
    // it again is then harmless. Only a different recorded instance makes this one the copy to
    // remove.
    if (first && first != this) {
        // A copy from another load of a scene: it goes, but still asks for its loads below.
        engine().destroy(object());
    } else {
        engine().instances().record(*this);
        engine().keepAcrossScenes(object());
    }
    if (AppOpenAds* appOpen = engine().service<AppOpenAds>()) appOpen->load();
    placementId = placementId_interstitial;
    SecondaryAds* s = secondary();
    // A running network will not go through initialisation again here, so both adverts are loaded
    // directly. Otherwise InitializeAds starts it and the loads wait for OnInitializationComplete.
    if (s && s->isInitialized()) {
        log().info("ads: secondary network already initialised");
        s->load(kLoadRewarded, secondaryListener(*this));
        s->load(kLoadInterstitial, secondaryListener(*this));
    } else {
        InitializeAds();
    }
}

// The check matters for duplicates: when a copy is destroyed, the record must keep pointing at the
// surviving instance.
void AdsManager::destroyed() {
    if (engine().instances().get<AdsManager>() == this) resetClassWide(engine());
}

// Despite its name, CanshowAdopen set to true blocks the app-open advert, as paused() returns
// early on it. The block is raised at once and makeItBack is scheduled to end it after
// kSuppressSeconds.
void AdsManager::suppressAppOpen() {
    CanshowAdopen = true;
    callLater(&AdsManager::makeItBack, kSuppressSeconds);
}

// --- interstitials ---

void AdsManager::initPrimaryInterstitial() {
    log().info("ads: creating the primary interstitial");
    PrimaryAds* p = primary();
    if (!p) return;
    // The handle is about to be overwritten, so the old ad object has to be destroyed now, while
    // it can still be named.
    if (interstitial) p->destroy(interstitial);
    interstitial = p->createInterstitial(interId);
    p->load(interstitial);
    p->on(interstitial, AdEvent::Closed, callbackTo(*this, &AdsManager::primaryClosed));
}

// Replaces the interstitial that was just shown with a new one that starts loading at once, ready
// for the next request. The block is raised so that coming back from this advert does not bring up
// an app-open one.
void AdsManager::primaryClosed(const AdNotice&) {
    initPrimaryInterstitial();
    suppressAppOpen();
}

// Shows the primary interstitial if it is loaded, and leaves the app-open block to primaryClosed.
// If it is not, the primary is asked to load again for a later call while the secondary network is
// tried for this one.
void AdsManager::ShowPrimarySecondary() {
    log().info("ads: interstitial");
    PrimaryAds* p = primary();
    if (p && interstitial && p->isLoaded(interstitial)) {
        p->show(interstitial);
        return;
    }
    // Before the bootstrap made the ad objects there is nothing to load again.
    if (interstitial) requestInterstitial();
    Secondaryinter_ads();
    suppressAppOpen();
}

void AdsManager::requestInterstitial() {
    log().info("ads: loading the primary interstitial again");
    PrimaryAds* p = primary();
    if (!p || !interstitial) return;
    // These handlers only log. Building the next interstitial after a close still depends on the
    // handler that initPrimaryInterstitial registered on the same object.
    for (AdEvent e : {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::Closed})
        p->on(interstitial, e, callbackTo(*this, &AdsManager::primaryLogOnly));
    p->load(interstitial);
}

// Raises the app-open block before the show, so it is already in place when the advert takes over
// the screen. Without the service nothing is shown, but the block and the placement are still set.
void AdsManager::Secondaryinter_ads() {
    suppressAppOpen();
    placementId = placementId_interstitial;
    if (SecondaryAds* s = secondary()) s->show(placementId, secondaryListener(*this));
}

// --- rewarded adverts ---

void AdsManager::initrewardedeVideo() {
    log().info("ads: creating the primary rewarded advert");
    PrimaryAds* p = primary();
    if (!p) return;
    if (RewardedAd) p->destroy(RewardedAd);
    RewardedAd = p->createRewarded(rewardedId);
    p->load(RewardedAd);
    // Handlers belong to one ad object, so the full set has to be registered again each time a new
    // one is created. Closed leads back into this method, which keeps a rewarded advert loading
    // after each one watched.
    p->on(RewardedAd, AdEvent::Closed, callbackTo(*this, &AdsManager::primaryClosedrewarded));
    for (AdEvent e : {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::FailedToShow})
        p->on(RewardedAd, e, callbackTo(*this, &AdsManager::primaryLogOnly));
    p->on(RewardedAd, AdEvent::Opening, callbackTo(*this, &AdsManager::primaryRewardedOpening));
    p->on(RewardedAd, AdEvent::EarnedReward, callbackTo(*this, &AdsManager::primaryEarnedReward));
}

void AdsManager::primaryClosedrewarded(const AdNotice&) {
    initrewardedeVideo();
    suppressAppOpen();
}

// Sets the block without the timer that suppressAppOpen starts, since a timer begun here could run
// out while the advert is still on screen.
void AdsManager::primaryRewardedOpening(const AdNotice&) {
    // The close or the reward that follows schedules the reset.
    CanshowAdopen = true;
}

// The amount and type sent by the network are only logged. What the player gets is decided by the
// flags that rewardDispatch reads.
void AdsManager::primaryEarnedReward(const AdNotice& notice) {
    log().info("ads: the primary network paid {} {}", notice.rewardAmount, notice.rewardType);
    rewardDispatch();
}

void AdsManager::primaryLogOnly(const AdNotice& notice) {
    log().info("ads: primary advert {}{}{}", adEventName(notice.event),
               notice.message.empty() ? "" : ": ", notice.message);
}

// Plays the primary rewarded advert if it is loaded; its reward then arrives through
// primaryEarnedReward. Otherwise the secondary one is shown and pays through
// OnSecondaryAdsShowComplete, and the primary is loaded again for next time, provided its object
// exists.
void AdsManager::RewardedvideoAD() {
    log().info("ads: rewarded");
    PrimaryAds* p = primary();
    if (p && RewardedAd && p->isLoaded(RewardedAd)) {
        p->show(RewardedAd);
        return;
    }
    suppressAppOpen();
    SecondaryRewarded_ads();
    if (RewardedAd) Requestrewarded();
}

void AdsManager::SecondaryRewarded_ads() {
    suppressAppOpen();
    placementId = placementId_rewarded;
    if (SecondaryAds* s = secondary()) s->show(placementId, secondaryListener(*this));
}

// Loads the existing ad object again instead of building a new one, so the handlers it already has
// stay in use. Does nothing until initrewardedeVideo has created the object.
void AdsManager::Requestrewarded() {
    log().info("ads: loading the primary rewarded advert again");
    PrimaryAds* p = primary();
    if (!p || !RewardedAd) return;
    p->load(RewardedAd);
    // Each call adds another set: the dispatch pays once all the same, as a grant clears its flag.
    for (AdEvent e :
         {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::FailedToShow, AdEvent::Closed})
        p->on(RewardedAd, e, callbackTo(*this, &AdsManager::primaryLogOnly));
    p->on(RewardedAd, AdEvent::Opening, callbackTo(*this, &AdsManager::primaryRewardedOpening));
    p->on(RewardedAd, AdEvent::EarnedReward, callbackTo(*this, &AdsManager::primaryEarnedReward));
}

// Pays whatever is marked kRaised in the prefs, so the code that offers a reward must raise its
// flag before the advert ends. With kFreeCash raised, the first call adds kFreeCashReward and sets
// kHandled; a second call for the same advert finds kHandled and adds nothing. The two flags are
// independent: both raised means both paid, none raised means no payment.
void AdsManager::rewardDispatch() {
    // Each grant writes its reward and its flag in this frame, so one commit holds both.
    Prefs& p = prefs();
    if (p.getInt(keys::kFreeCash) == keys::kRaised) {
        saved::addCash(p, keys::kTotalCash, kFreeCashReward);
        p.setInt(keys::kFreeCash, keys::kHandled);
    }
    if (p.getInt(keys::kFortuneWheelCoins) == keys::kRaised) {
        giveOneLife(engine());
        p.setInt(keys::kFortuneWheelCoins, keys::kHandled);
    }
    log().info("ads: reward dispatch ran");
    suppressAppOpen();
}

// --- banners ---

AdsManager::AdObject AdsManager::createBanner(BannerSize size, BannerPosition position,
                                              const char* what) {
    log().info("ads: creating the {} banner", what);
    PrimaryAds* p = primary();
    // The 0 is stored as the handle, and showBanner and hideBanner skip it, so a missing service
    // needs no further checks in the callers.
    if (!p) return 0;
    // All the banners use the same ad unit id and differ only in size and position.
    const AdObject banner = p->createBanner(bannerIdfirst, size, position);
    p->load(banner);
    return banner;
}

void AdsManager::initPrimaryBannerTopRight() {
    bannerViewtopRight = createBanner(BannerSize::Standard, BannerPosition::TopRight, "top right");
}
void AdsManager::initPrimaryBannerTopLeft() {
    bannerViewtopLeft = createBanner(BannerSize::Standard, BannerPosition::TopLeft, "top left");
}
void AdsManager::initPrimaryBannerBottomRight() {
    bannerViewbottomRight =
        createBanner(BannerSize::Standard, BannerPosition::BottomRight, "bottom right");
}
void AdsManager::initPrimaryBannerBottomLeft() {
    bannerViewbottomLeft =
        createBanner(BannerSize::Standard, BannerPosition::BottomLeft, "bottom left");
}
void AdsManager::initPrimaryBannerBottomCentre() {
    bannerViewbottomCentre =
        createBanner(BannerSize::Standard, BannerPosition::BottomCentre, "bottom centre");
}
void AdsManager::initPrimaryBannerTopCentre() {
    bannerViewtopCentre =
        createBanner(BannerSize::Standard, BannerPosition::TopCentre, "top centre");
}
// The medium rectangle sits in the same corner as the standard bottom left banner but has its own
// handle, so each is shown and hidden separately.
void AdsManager::initPrimaryBannerMedium() {
    bannerViewmedium =
        createBanner(BannerSize::MediumRectangle, BannerPosition::BottomLeft, "medium");
}

// Logs the request even when there is nothing to show, so the log line alone does not prove that a
// banner appeared. The same holds for hideBanner.
void AdsManager::showBanner(AdObject banner, const char* where) {
    log().info("ads: show banner {}", where);
    PrimaryAds* p = primary();
    if (p && banner) p->show(banner);
}

void AdsManager::hideBanner(AdObject banner, const char* where) {
    log().info("ads: hide banner {}", where);
    PrimaryAds* p = primary();
    if (p && banner) p->hide(banner);
}

// --- the secondary network ---

void AdsManager::InitializeAds() {
    // Has to come before initialize, which is given the _gameId member.
    chooseGameId(engine().platform);
    if (SecondaryAds* s = secondary()) s->initialize(_gameId, _testMode, secondaryListener(*this));
}

void AdsManager::LoadInerstitialAd() {
    if (SecondaryAds* s = secondary()) s->load(kLoadInterstitial, secondaryListener(*this));
}

void AdsManager::LoadRewardedAd() {
    if (SecondaryAds* s = secondary()) s->load(kLoadRewarded, secondaryListener(*this));
}

// Finishes the start that InitializeAds began, asking for the same two adverts that created()
// loads when the network is already running.
void AdsManager::OnInitializationComplete() {
    LoadInerstitialAd();
    LoadRewardedAd();
}

void AdsManager::OnSecondaryAdsShowComplete(const std::string& placement,
                                            SecondaryCompletion state) {
    // Pays only when the rewarded placement was watched to the end. A skipped rewarded advert, or
    // an interstitial in whatever state, is just logged. The app-open block for this show was
    // already raised in SecondaryRewarded_ads, and rewardDispatch raises it again.
    if (placement == kLoadRewarded && state == SecondaryCompletion::Completed) {
        rewardDispatch();
        return;
    }
    log().info("ads: secondary {} ended in state {}", placement, static_cast<int>(state));
}

// --- the operating system ---

void AdsManager::paused(bool isPaused) {
    // Acts only on the way back into the app. After an interstitial closes, for example, the block
    // is up, so a resume within that time returns here; once it has been lifted, the next resume
    // may show an app-open advert.
    if (isPaused || CanshowAdopen) return;
    if (AppOpenAds* appOpen = engine().service<AppOpenAds>()) appOpen->showAdIfAvailable();
}

}  // namespace lumi
