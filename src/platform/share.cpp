/*
 * Builds mailto: addresses from free text and checks such addresses against a narrow form.
 * percentEncodeMailField escapes each field and mailtoAddress joins the two. isMailtoAddress
 * relies on the same unreserved set, so it accepts what mailtoAddress builds as long as the result
 * is within kMaxWebAddress bytes.
 */
#include "platform/share.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "platform/settings.hpp"

namespace lumi {

namespace {

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Unreserved characters and %XX only.
bool encodedField(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (unreserved(value[i])) continue;
        // Two characters must follow the sign: "%4" has size 2 and fails at i = 0, while "%41"
        // passes and the skip below lands on its last digit.
        if (value[i] != '%' || i + 2 >= value.size() || !isHex(value[i + 1]) ||
            !isHex(value[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

bool recipient(std::string_view to) {
    if (to.empty()) return true;
    const std::size_t at = to.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == to.size() ||
        to.find('@', at + 1) != std::string_view::npos)
        return false;
    return std::all_of(to.begin(), to.end(), [](char c) { return unreserved(c) || c == '@'; });
}

}  // namespace

std::string percentEncodeMailField(std::string_view text) {
    std::string out;
    // Three bytes for each input byte is enough for everything but line feeds, which take six; the
    // string grows if it must.
    out.reserve(text.size() * 3);
    for (char c : text) {
        if (unreserved(c)) {
            out += c;
        } else if (c == '\n') {
            out += "%0D%0A";
        } else {
            // The cast keeps bytes from 0x80 up positive, so 0xC3 becomes %C3 and not a negative
            // number.
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string mailtoAddress(std::string_view subject, std::string_view body) {
    return "mailto:?subject=" + percentEncodeMailField(subject) +
           "&body=" + percentEncodeMailField(body);
}

bool isMailtoAddress(std::string_view url) {
    constexpr std::string_view kScheme = "mailto:";
    if (url.size() > kMaxWebAddress || !url.starts_with(kScheme)) return false;
    for (char c : url)
        if (const auto u = static_cast<unsigned char>(c); u <= ' ' || u >= 0x7f) return false;
    std::string_view rest = url.substr(kScheme.size());
    const std::size_t q = rest.find('?');
    if (!recipient(rest.substr(0, q))) return false;
    if (q == std::string_view::npos) return true;
    std::string_view fields = rest.substr(q + 1);
    // Each pass checks the text up to the next '&'. A trailing '&', or a '?' with nothing after
    // it, leaves an empty field without '=', which is refused.
    for (;;) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view name = field.substr(0, eq);
        if ((name != "subject" && name != "body") || !encodedField(field.substr(eq + 1)))
            return false;
        if (amp == std::string_view::npos) return true;
        fields = fields.substr(amp + 1);
    }
}

}  // namespace lumi
