// settings.json from the data folder: any bytes leave only web addresses behind, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/log.hpp"
#include "platform/settings.hpp"

// Merges the input into default settings as if it were one settings file, then aborts, which the
// fuzzer records as a crash, when one of the four page addresses is neither empty nor accepted by
// isWebAddress(). The log is quieted beforehand.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumi::Log log;
    log.setQuiet(true);
    lumi::Settings settings;
    settings.mergeText(std::string_view(reinterpret_cast<const char*>(data), size), "settings.json",
                       log);
    for (lumi::WebPage page : {lumi::WebPage::PrivacyPolicy, lumi::WebPage::Store,
                               lumi::WebPage::Maker, lumi::WebPage::OtherGame}) {
        const std::string& url = settings.web().of(page);
        if (!url.empty() && !lumi::isWebAddress(url)) std::abort();
    }
    return 0;
}
