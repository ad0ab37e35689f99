#include "platform/settings.hpp"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/engine.hpp"
#include "platform/browser.hpp"

namespace lumi {

namespace {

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
    return privacyPolicy;
}

std::string& WebAddresses::of(WebPage page) {
    return const_cast<std::string&>(std::as_const(*this).of(page));
}

bool isWebAddress(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) {
            // No blanks or control characters: one address, nothing a shell or a
            // launcher could read as more.
            for (char c : url)
                if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
            return true;
        }
    }
    return false;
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
    if (!std::filesystem::exists(file, ec)) {
        if (required) log.info("settings: {} is missing; the web links do nothing", file.string());
        return;
    }
    std::ifstream in(file);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    std::string problem;
    WebAddresses next = web_;
    if (j.is_discarded() || !j.is_object()) {
        problem = "it is not a JSON object";
    } else if (auto web = j.find("web"); web != j.end()) {
        if (!web->is_object()) {
            problem = "\"web\" is not an object";
        } else {
            for (const auto& [page, key] : kWebKeys) {
                auto it = web->find(key);
                if (it == web->end()) continue;
                if (!it->is_string() || !isWebAddress(it->get<std::string>())) {
                    problem = fmt::format("\"web.{}\" is not an http or https address", key);
                    break;
                }
                next.of(page) = it->get<std::string>();
            }
        }
    }
    if (!problem.empty()) {
        log.info("settings: {} is ignored: {}", file.string(), problem);
        return;
    }
    web_ = std::move(next);
}

bool openWebPage(Engine& engine, WebPage page) {
    const Settings* settings = engine.service<Settings>();
    Browser* browser = engine.service<Browser>();
    const std::string url = settings ? settings->web().of(page) : std::string();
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
