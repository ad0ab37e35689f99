#include "engine/prefs_json.hpp"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/prefs.hpp"

namespace lumi {
namespace {

// Length of the valid UTF-8 sequence that starts at `i`, or 0 when the byte there does not
// start one (overlong forms, surrogates and code points past U+10FFFF are not valid).
std::size_t sequenceAt(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // range of the second byte
    if (b >= 0xc2 && b <= 0xdf) {
        n = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        n = 3;
        if (b == 0xe0) lo = 0xa0;
        if (b == 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        n = 4;
        if (b == 0xf0) lo = 0x90;
        if (b == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    if (i + n > s.size() || byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return n;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // A stray byte takes one place, as a control character does.
        const std::size_t n = std::max<std::size_t>(1, sequenceAt(text, i));
        if (n > 1) {
            out.append(text.substr(i, n));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte >= 0x80) {
            out += fmt::format("\\u{:04x}", byte);
        } else {
            out += c;
        }
        i += n;
    }
    return out + "\"";
}

std::string prefsJson(const Prefs& prefs) {
    std::string out = "{";
    const char* separator = "\n";
    for (const auto& [key, value] : prefs.values()) {
        out += separator;
        out += "  " + jsonString(key) + ": ";
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    out += jsonString(v);
                else
                    out += nlohmann::json(v).dump();  // numbers exactly as the library writes
            },
            value);
        separator = ",\n";
    }
    return out + (prefs.values().empty() ? "}" : "\n}");
}

}  // namespace lumi
