#pragma once

#include <string>
#include <string_view>

#include "engine/service.hpp"

namespace lumi {

// How a shown placement ended, as the network reports it.
enum class SecondaryCompletion { Skipped = 0, Completed = 1, Unknown = 2 };

// A script listening to the secondary network. Each entry is dropped with its script.
struct SecondaryListener {
    using Placement = const std::string&;
    ScriptCallback<> initializationComplete;
    ScriptCallback<const std::string&, const std::string&> initializationFailed;  // error, message
    ScriptCallback<Placement> loaded;
    ScriptCallback<Placement, const std::string&, const std::string&> failedToLoad;
    ScriptCallback<Placement, const std::string&, const std::string&> showFailure;
    ScriptCallback<Placement> showStart;
    ScriptCallback<Placement> showClick;
    ScriptCallback<Placement, SecondaryCompletion> showComplete;
};

namespace detail {
// The debug line of an answer the listening script does not act on.
void logSecondary(Script& script, std::string_view what, const std::string& placement,
                  const std::string& error = {}, const std::string& message = {});
}  // namespace detail

// A listener of `script`: each answer goes to the script's member of the network's name
// (OnInitializationComplete, OnInitializationFailed, OnSecondaryAdsAdLoaded,
// OnSecondaryAdsFailedToLoad, OnSecondaryAdsShowFailure, OnSecondaryAdsShowStart,
// OnSecondaryAdsShowClick, OnSecondaryAdsShowComplete) when it has one; the others only
// write a debug line.
template <typename T>
SecondaryListener secondaryListener(T& script) {
    using P = const std::string&;
    using detail::logSecondary;
    SecondaryListener l;
    if constexpr (requires { &T::OnInitializationComplete; })
        l.initializationComplete = callbackTo(script, &T::OnInitializationComplete);
    if constexpr (requires { &T::OnInitializationFailed; }) {
        l.initializationFailed = callbackTo(script, &T::OnInitializationFailed);
    } else {
        l.initializationFailed = {script, [](T& s, P error, P message) {
                                      logSecondary(s, "initialisation failed", {}, error, message);
                                  }};
    }
    if constexpr (requires { &T::OnSecondaryAdsAdLoaded; }) {
        l.loaded = callbackTo(script, &T::OnSecondaryAdsAdLoaded);
    } else {
        l.loaded = {script, [](T& s, P placement) { logSecondary(s, "loaded", placement); }};
    }
    if constexpr (requires { &T::OnSecondaryAdsFailedToLoad; }) {
        l.failedToLoad = callbackTo(script, &T::OnSecondaryAdsFailedToLoad);
    } else {
        l.failedToLoad = {script, [](T& s, P placement, P error, P message) {
                              logSecondary(s, "failed to load", placement, error, message);
                          }};
    }
    if constexpr (requires { &T::OnSecondaryAdsShowFailure; }) {
        l.showFailure = callbackTo(script, &T::OnSecondaryAdsShowFailure);
    } else {
        l.showFailure = {script, [](T& s, P placement, P error, P message) {
                             logSecondary(s, "failed to show", placement, error, message);
                         }};
    }
    if constexpr (requires { &T::OnSecondaryAdsShowStart; }) {
        l.showStart = callbackTo(script, &T::OnSecondaryAdsShowStart);
    } else {
        l.showStart = {script, [](T& s, P placement) { logSecondary(s, "started", placement); }};
    }
    if constexpr (requires { &T::OnSecondaryAdsShowClick; }) {
        l.showClick = callbackTo(script, &T::OnSecondaryAdsShowClick);
    } else {
        l.showClick = {script, [](T& s, P placement) { logSecondary(s, "clicked", placement); }};
    }
    if constexpr (requires { &T::OnSecondaryAdsShowComplete; }) {
        l.showComplete = callbackTo(script, &T::OnSecondaryAdsShowComplete);
    } else {
        l.showComplete = {
            script, [](T& s, P placement, SecondaryCompletion state) {
                logSecondary(
                    s, state == SecondaryCompletion::Completed ? "completed" : "ended unfinished",
                    placement);
            }};
    }
    return l;
}

// The secondary ad network: initialised once with a game id, then placements by name are
// loaded and shown, each call answered through the listener it was given, in a later frame.
// A placement whose name holds "Rewarded" is a rewarded advert, any other an interstitial.
class SecondaryAds : public Service {
public:
    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode,
                            SecondaryListener listener) = 0;
    virtual void load(const std::string& placement, SecondaryListener listener) = 0;
    virtual void show(const std::string& placement, SecondaryListener listener) = 0;
};

}  // namespace lumi
