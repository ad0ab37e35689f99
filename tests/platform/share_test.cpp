#include "platform/share.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumi {
namespace {

// %XX back to bytes, and the mail line break back to a line feed.
std::string decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    for (std::size_t at; (at = out.find("\r\n")) != std::string::npos;) out.replace(at, 2, "\n");
    return out;
}

TEST(Mailto, NoTextOfTheMessageAddsAFieldOrAnArgument) {
    const char* bodies[] = {
        "Lumiroad\n\nhttps://lumiroad.example.com/store?a=1&b=2",
        "\"quoted\" 'single' & more ? and = and #frag",
        "line\nBcc: victim@example.com\nSubject: other",
        "&cc=someone@example.com&body=replaced",
        "--option -x %0A %25 100%",
        "caf\xc3\xa9 \xe2\x96\xb6 tab\there",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const std::string url = mailtoAddress("Lumiroad \"&?\n", body);
        EXPECT_TRUE(isMailtoAddress(url));
        // One "?" and one "&": exactly the two fields, each with one "=".
        EXPECT_EQ(std::count(url.begin(), url.end(), '?'), 1);
        EXPECT_EQ(std::count(url.begin(), url.end(), '&'), 1);
        EXPECT_EQ(std::count(url.begin(), url.end(), '='), 2);
        const std::size_t bodyAt = url.find("&body=");
        ASSERT_NE(bodyAt, std::string::npos);
        EXPECT_EQ(decode(url.substr(bodyAt + 6)), body);
        EXPECT_EQ(decode(url.substr(16, bodyAt - 16)), "Lumiroad \"&?\n");
    }
}

TEST(Mailto, OnlyEncodedSubjectAndBodyFieldsAreAccepted) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"mailto:?subject=Lumiroad&body=a%20b", true},
        {"mailto:friend@example.com?body=hi", true},
        {"mailto:", true},
        {"mailto:?cc=x%40example.com", false},  // a field that sends elsewhere
        {"mailto:?body=a b", false},            // a blank: two arguments
        {"mailto:?body=a\nb", false},           // a raw line break
        {"mailto:?body=%4", false},             // a cut escape
        {"mailto:?body=a&", false},             // an empty field
        {"mailto:?body", false},                // no value
        {"mailto:a@b@c", false},                // two at-signs
        {"mailto:-oProxyCommand=x", false},     // no at-sign
        {"MAILTO:?body=x", false},              // the scheme as the game writes it only
        {"https://example.com/", false},        // a web address is not mail
        {"mailto:?body=caf\xc3\xa9", false},    // not ASCII
    };
    for (const Case& c : cases) EXPECT_EQ(isMailtoAddress(c.url), c.accepted) << c.url;
}

}  // namespace
}  // namespace lumi
