#include "engine/prefs_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace lumi {
namespace {

TEST(PrefsJson, TextIsWrittenAsTheJsonLibraryWritesIt) {
    for (const char* text : {"", "plain", "s_on", "quote \" and \\ back", "tab\tnew\nline\r",
                             "\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97"})
        EXPECT_EQ(jsonString(text), nlohmann::json(text).dump()) << text;
}

// Each stray byte becomes its own escape \u00XX; the valid text around it stays as it was,
// and what is written is JSON any strict reader takes.
TEST(PrefsJson, BytesThatAreNotUtf8AreEscapedOneByOne) {
    struct Case {
        const char* what;
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"lone high byte",
         "a\xff"
         "b",
         R"("a\u00ffb")"},
        {"continuation without a lead", "\x80", R"("\u0080")"},
        {"cut-off sequence", "\xe2\x82", R"("\u00e2\u0082")"},
        {"cut-off then valid", "\xe2\x82\xc3\xa9", "\"\\u00e2\\u0082\xc3\xa9\""},
        {"overlong slash", "\xc0\xaf", R"("\u00c0\u00af")"},
        {"encoded surrogate", "\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
        {"zero byte", std::string("a\0b", 3), R"("a\u0000b")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = jsonString(c.text);
        EXPECT_EQ(out, c.json);
        EXPECT_TRUE(nlohmann::json::parse(out, nullptr, false).is_string()) << out;
    }
}

TEST(PrefsJson, EveryPreferenceIsWrittenEvenWhenItIsNotText) {
    Log log;
    log.setQuiet(true);
    Prefs prefs(log);
    EXPECT_EQ(prefsJson(prefs), "{}");
    prefs.setInt("levels01", 2147483647);
    prefs.setFloat("soundslider", 0.1f);
    prefs.setString("name", "Ana");
    // Keys and values alike are written as the library writes them while they are text.
    nlohmann::json same = {{"levels01", 2147483647}, {"soundslider", 0.1f}, {"name", "Ana"}};
    EXPECT_EQ(prefsJson(prefs), same.dump(2));
    prefs.setString("bad\xfe", "x\xff");
    const std::string out = prefsJson(prefs);
    EXPECT_NE(out.find(R"("bad\u00fe": "x\u00ff")"), std::string::npos) << out;
    EXPECT_FALSE(nlohmann::json::parse(out, nullptr, false).is_discarded()) << out;
}

}  // namespace
}  // namespace lumi
