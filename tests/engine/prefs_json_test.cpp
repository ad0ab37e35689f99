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

// Each stray byte becomes its own escape; the valid text around it stays as it was.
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
         R"("a\udcffb")"},
        {"continuation without a lead", "\x80", R"("\udc80")"},
        {"cut-off sequence", "\xe2\x82", R"("\udce2\udc82")"},
        {"cut-off then valid", "\xe2\x82\xc3\xa9", "\"\\udce2\\udc82\xc3\xa9\""},
        {"overlong slash", "\xc0\xaf", R"("\udcc0\udcaf")"},
        {"encoded surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        {"zero byte", std::string("a\0b", 3), R"("a\u0000b")"},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.what;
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
    EXPECT_NE(out.find(R"("bad\udcfe": "x\udcff")"), std::string::npos) << out;
}

}  // namespace
}  // namespace lumi
