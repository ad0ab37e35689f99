/*
 * Reads game settings from JSON and applies a file either whole or not at all, except for the
 * render preset, which falls back to auto. Settings::load merges the shipped file and then the
 * override, so later values win and absent keys keep what was there. mergeText checks values into
 * copies and stores them only when no check has reported a problem. isWebAddress is applied at
 * both ends: to addresses as they are read, and again in openWebPage just before the browser gets
 * one.
 */
#include "platform/settings.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/engine.hpp"
#include "platform/browser.hpp"

namespace lumi {

namespace {

// Pairs each page with its key under "web" in the JSON; nameOf also uses the key to name the page
// in log lines. A new WebPage needs an entry here, with the array size raised, and a case in
// WebAddresses::of.
constexpr std::array<std::pair<WebPage, std::string_view>, 4> kWebKeys{{
    {WebPage::PrivacyPolicy, "privacyPolicy"},
    {WebPage::Store, "store"},
    {WebPage::Maker, "maker"},
    {WebPage::OtherGame, "otherGame"},
}};

std::string_view nameOf(WebPage page) {
    for (const auto& [p, name] : kWebKeys)
        if (p == page) return name;
    return "?";
}

}  // namespace

const std::string& WebAddresses::of(WebPage page) const {
    switch (page) {
        case WebPage::PrivacyPolicy:
            return privacyPolicy;
        case WebPage::Store:
            return store;
        case WebPage::Maker:
            return maker;
        case WebPage::OtherGame:
            return otherGame;
    }
    // Reached only by a value that has no case above, such as one made by a cast.
    return privacyPolicy;
}

// Reuses the const lookup so that the switch exists once. Casting const away is permitted because
// this overload runs only on a non-const object.
std::string& WebAddresses::of(WebPage page) {
    return const_cast<std::string&>(std::as_const(*this).of(page));
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlnum(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Dotted labels of letters, digits and inner hyphens; all digits only as an IPv4 address.
bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::string_view last;
    // The bound is <= so that a trailing dot is noticed: for "a." the second pass starts at 2,
    // equal to the size, and its empty label is refused. For "a.b" start goes 0, 2, 4 and the loop
    // ends.
    for (std::size_t start = 0; start <= host.size();) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!isAlnum(c) && c != '-') return false;
        last = label;
        start = end + 1;
    }
    // One non-digit in the last label makes it a name. Otherwise inet_pton must accept the whole
    // text as four decimal parts, so "1.2.3" is refused.
    if (!std::all_of(last.begin(), last.end(), isDigit)) return true;
    in_addr v4{};
    return inet_pton(AF_INET, std::string(host).c_str(), &v4) == 1;
}

bool isHost(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        // inet_pton wants the address without its brackets and as a terminated string, hence the
        // copy.
        return inet_pton(AF_INET6, std::string(host.substr(1, host.size() - 2)).c_str(), &v6) == 1;
    }
    return isHostName(host);
}

bool isPort(std::string_view port) {
    // At most five digits reach stoi, so the largest value is 99999 and the conversion cannot
    // overflow; the range test then refuses 0 and anything from 65536 up.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit))
        return false;
    const int n = std::stoi(std::string(port));
    return n >= 1 && n <= 65535;
}

// "lives": { "max": N, "regenSeconds": S }, either one optional; why not, or empty.
std::string readLives(const nlohmann::json& j, LivesRules& rules) {
    const auto lives = j.find("lives");
    if (lives == j.end()) return {};
    if (!lives->is_object()) return "\"lives\" is not an object";
    struct Field {
        const char* name;
        int& value;
        int most;
    };
    for (const Field& f : {Field{"max", rules.max, Settings::kMaxLives},
                           Field{"regenSeconds", rules.regenSeconds, Settings::kMaxRegenSeconds}}) {
        const auto it = lives->find(f.name);
        if (it == lives->end()) continue;
        // Compared as long long before narrowing, so a number too big for int is refused, not cut
        // short. A value written as 5.0 is refused too, since the parser holds it as a float.
        if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > f.most)
            return fmt::format("\"lives.{}\" is not a whole number from 1 to {}", f.name, f.most);
        // Written as soon as it passes, so a bad second field leaves the first one changed in
        // `rules`. mergeText therefore passes a copy and drops it on a problem.
        f.value = static_cast<int>(it->get<long long>());
    }
    return {};
}

// "ads": false, or { "primary": {...}, "secondary": {...}, "testPanel": bool }, every
// part optional; why not, or empty.
std::string readAds(const nlohmann::json& j, AdRules& rules) {
    const auto ads = j.find("ads");
    if (ads == j.end()) return {};
    if (ads->is_boolean()) {
        // `true` is accepted as well, and leaves the network rules as they were.
        rules.enabled = ads->get<bool>();
        return {};
    }
    if (!ads->is_object()) return "\"ads\" is neither false nor an object";
    // An object turns adverts on even when the file merged before it said false.
    rules.enabled = true;
    for (auto [name, network] : {std::pair<const char*, AdNetworkRules*>{"primary", &rules.primary},
                                 {"secondary", &rules.secondary}}) {
        const auto n = ads->find(name);
        if (n == ads->end()) continue;
        if (!n->is_object()) return fmt::format("\"ads.{}\" is not an object", name);
        if (auto fill = n->find("fill"); fill != n->end()) {
            if (!fill->is_boolean())
                return fmt::format("\"ads.{}.fill\" is not true or false", name);
            network->fill = fill->get<bool>();
        }
        if (auto latency = n->find("latencySeconds"); latency != n->end()) {
            if (!latency->is_number() || !(latency->get<double>() >= 0.0) ||
                latency->get<double>() > Settings::kMaxAdLatency)
                return fmt::format("\"ads.{}.latencySeconds\" is not a number from 0 to {}", name,
                                   Settings::kMaxAdLatency);
            network->latencySeconds = latency->get<float>();
        }
    }
    if (auto panel = ads->find("testPanel"); panel != ads->end()) {
        if (!panel->is_boolean()) return "\"ads.testPanel\" is not true or false";
        rules.testPanel = panel->get<bool>();
    }
    return {};
}

// "render": { "preset": NAME }; Auto, with a log line, for anything else.
RenderPreset readRenderPreset(const nlohmann::json& j, RenderPreset current,
                              std::string_view source, Log& log) {
    const auto render = j.find("render");
    // An absent key keeps the preset of the earlier merge, while a present but unknown one
    // replaces it with Auto.
    if (render == j.end()) return current;
    if (render->is_object()) {
        const auto preset = render->find("preset");
        if (preset == render->end()) return current;
        if (preset->is_string())
            if (const auto named = renderPresetNamed(preset->get<std::string>())) return *named;
    }
    log.info("settings: {}: \"render.preset\" is not auto, full or software; the preset is auto",
             source);
    return RenderPreset::Auto;
}

}  // namespace

bool isWebAddress(std::string_view url) {
    if (url.size() > kMaxWebAddress) return false;
    // Printable ASCII only: no blanks, control bytes or invisible and direction-changing
    // characters, so the address shown is the address opened, and it is one argument.
    for (char c : url)
        if (const auto u = static_cast<unsigned char>(c); u <= ' ' || u >= 0x7f) return false;
    // Stays empty when neither scheme matches, letter case included; the empty authority is then
    // refused by isHostName.
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://"})
        if (url.substr(0, scheme.size()) == scheme) rest = url.substr(scheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // No "user@" part: it would put a name that looks like a host before the real one.
    if (authority.find('@') != std::string_view::npos) return false;
    const std::size_t colon = authority.rfind(':');
    // A colon starts a port only when no ']' follows it, since colons inside a bracketed IPv6
    // address belong to the host. "host:80" splits into "host" and "80"; "host:" is refused for
    // its empty port.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos)
        return isHost(authority.substr(0, colon)) && isPort(authority.substr(colon + 1));
    return isHost(authority);
}

Settings Settings::load(const std::filesystem::path& shipped, const std::filesystem::path& override,
                        Log& log) {
    Settings s;
    s.merge(shipped, true, log);
    s.merge(override, false, log);
    return s;
}

void Settings::merge(const std::filesystem::path& file, bool required, Log& log) {
    std::error_code ec;
    // With `ec` a failing check does not throw; it counts as a missing file.
    if (!std::filesystem::exists(file, ec)) {
        if (required) log.info("settings: {} is missing; the web links do nothing", file.string());
        return;
    }
    std::ifstream in(file, std::ios::binary);
    // Asks for one byte more than the limit, so an oversized file yields kMaxBytes + 1 bytes and
    // mergeText can refuse it without the rest being read. gcount then trims the buffer; a file
    // that does not open gives 0 bytes, which is refused as not being JSON.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    mergeText(text, file.string(), log);
}

void Settings::mergeText(std::string_view text, std::string_view source, Log& log) {
    std::string problem;
    WebAddresses next = web_;
    ScreenshotFormat nextFormat = screenshotFormat_;
    // Parses without exceptions: malformed text gives a discarded value. Oversized text gets the
    // same value without being parsed, so one test below covers both.
    const auto j = text.size() > kMaxBytes
                       ? nlohmann::json(nlohmann::json::value_t::discarded)
                       : nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problem = text.size() > kMaxBytes ? fmt::format("it is larger than {} bytes", kMaxBytes)
                                          : "it is not a JSON object";
    } else if (auto web = j.find("web"); web != j.end()) {
        if (!web->is_object()) {
            problem = "\"web\" is not an object";
        } else {
            for (const auto& [page, key] : kWebKeys) {
                auto it = web->find(key);
                if (it == web->end()) continue;
                if (!it->is_string() || !isWebAddress(it->get<std::string>())) {
                    problem = fmt::format("\"web.{}\" is not an http or https address", key);
                    // One bad address refuses the whole file, so the remaining keys need no look.
                    break;
                }
                next.of(page) = it->get<std::string>();
            }
        }
    }
    if (problem.empty() && j.is_object()) {
        if (auto shots = j.find("screenshots"); shots != j.end()) {
            const auto format = shots->is_object() ? shots->find("format") : shots->end();
            if (!shots->is_object()) {
                problem = "\"screenshots\" is not an object";
            } else if (format != shots->end()) {
                const auto named = format->is_string()
                                       ? screenshotFormatNamed(format->get<std::string>())
                                       : std::nullopt;
                if (named) {
                    nextFormat = *named;
                } else {
                    problem = "\"screenshots.format\" is not png, jpg, raw or ppm";
                }
            }
        }
    }
    LivesRules nextLives = lives_;
    if (problem.empty() && j.is_object()) problem = readLives(j, nextLives);
    AdRules nextAds = ads_;
    if (problem.empty() && j.is_object()) problem = readAds(j, nextAds);
    if (!problem.empty()) {
        log.info("settings: {} is ignored: {}", source, problem);
        return;
    }
    // Nothing can refuse the file from here on. The preset is read this late so that a refused
    // file neither changes it nor adds a second log line.
    renderPreset_ = readRenderPreset(j, renderPreset_, source, log);
    web_ = std::move(next);
    screenshotFormat_ = nextFormat;
    lives_ = nextLives;
    ads_ = nextAds;
}

bool openWebPage(Engine& engine, WebPage page) {
    const Settings* settings = engine.service<Settings>();
    Browser* browser = engine.service<Browser>();
    const std::string url = settings ? settings->web().of(page) : std::string();
    // Checked again because Settings::web() also hands out a mutable reference, and an address no
    // file has set is empty.
    if (!browser || !isWebAddress(url)) {
        engine.log().info("cannot open the {} page: {}", nameOf(page),
                          !settings  ? "no settings"
                          : !browser ? "no browser"
                                     : "no address is set");
        return false;
    }
    if (browser->open(url)) return true;
    engine.log().info("the browser did not open {}", url);
    return false;
}

}  // namespace lumi
