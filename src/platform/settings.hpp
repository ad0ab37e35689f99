#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/service.hpp"
#include "platform/ads/ad_rules.hpp"
#include "platform/lives.hpp"
#include "platform/render_preset.hpp"
#include "platform/screenshot_writer.hpp"

namespace lumi {

class Engine;
class Log;

// The web pages the game links to.
enum class WebPage { PrivacyPolicy, Store, Maker, OtherGame };

struct WebAddresses {
    std::string privacyPolicy;  // the privacy policy
    std::string store;          // the game's own store page ("Rate")
    std::string maker;          // the maker's developer page ("More games")
    std::string otherGame;      // the store page of the maker's other game

    const std::string& of(WebPage page) const;
    std::string& of(WebPage page);
};

// Settings shipped with the game (assets/settings.json), each one overridable by a
// settings.json in the data folder:
//
//     { "web": { "privacyPolicy": "https://…", "store": "…", "maker": "…", "otherGame": "…" },
//       "screenshots": { "format": "png" },
//       "lives": { "max": 5, "regenSeconds": 600 },
//       "ads": { "primary": { "fill": true, "latencySeconds": 0.4 },
//                "secondary": { "fill": true, "latencySeconds": 0.6 }, "testPanel": false },
//       "render": { "preset": "auto" } }
//
// `"ads": false` shows no advert at all. A file that cannot be read as such, that holds an
// address that is not http or https, a screenshot format other than png, jpg, raw or ppm, lives
// outside 1..kMaxLives and a wait outside 1..kMaxRegenSeconds, or an ad latency outside
// 0..kMaxAdLatency seconds, costs one log line and changes nothing. A render preset other than
// auto, full or software costs one log line and is auto; the rest of the file still counts.
class Settings : public Service {
public:
    Settings() = default;
    static Settings load(const std::filesystem::path& shipped,
                         const std::filesystem::path& override, Log& log);

    const WebAddresses& web() const { return web_; }
    WebAddresses& web() { return web_; }
    ScreenshotFormat screenshotFormat() const { return screenshotFormat_; }
    void setScreenshotFormat(ScreenshotFormat f) { screenshotFormat_ = f; }
    const LivesRules& lives() const { return lives_; }
    LivesRules& lives() { return lives_; }
    static constexpr int kMaxLives = 99;
    static constexpr int kMaxRegenSeconds = 7 * 24 * 3600;
    const AdRules& ads() const { return ads_; }
    AdRules& ads() { return ads_; }
    static constexpr double kMaxAdLatency = 60.0;
    RenderPreset renderPreset() const { return renderPreset_; }
    void setRenderPreset(RenderPreset p) { renderPreset_ = p; }

    // Takes the addresses `text` sets, or none of them (one log line naming `source`).
    void mergeText(std::string_view text, std::string_view source, Log& log);

    // Largest settings file read; the shipped one is a few hundred bytes.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

private:
    void merge(const std::filesystem::path& file, bool required, Log& log);
    WebAddresses web_;
    ScreenshotFormat screenshotFormat_ = ScreenshotFormat::PNG;
    LivesRules lives_;
    AdRules ads_;
    RenderPreset renderPreset_ = RenderPreset::Auto;
};

// An http or https address of printable ASCII whose host is a host name, an IPv4 address
// or a bracketed IPv6 address, with an optional port and no user part.
bool isWebAddress(std::string_view url);
inline constexpr std::size_t kMaxWebAddress = 4096;

// Opens a page in the system browser, through the Settings and Browser services of
// `engine`. False (with a log line) when either is missing or the browser refuses.
bool openWebPage(Engine& engine, WebPage page);

}  // namespace lumi
