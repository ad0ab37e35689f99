// The operation table: scripts' operations by name, typed arguments, text arguments.

#include <cmath>
#include <limits>

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

class OperationTest : public EngineTest {
protected:
    void SetUp() override {
        load("Level", [&](Scene& s) { p = &probe(s.create("O"), "p"); });
        journal.clear();
    }
    Probe* p = nullptr;
};

TEST_F(OperationTest, InvokeRunsTheNamedOperationWithItsArgument) {
    EXPECT_TRUE(p->invoke("ping"));
    EXPECT_TRUE(p->invoke("setInt", Arg{-3}));
    EXPECT_TRUE(p->invoke("setFloat", Arg{0.25f}));
    EXPECT_TRUE(p->invoke("setText", Arg{std::string("GamePlay")}));
    EXPECT_TRUE(p->invoke("setFlag", Arg{true}));
    EXPECT_EQ(journal, (Events{"p:ping", "p:int", "p:float", "p:text", "p:flag"}));
    EXPECT_EQ(p->lastInt, -3);
    EXPECT_EQ(p->lastFloat, 0.25f);
    EXPECT_EQ(p->lastText, "GamePlay");
    EXPECT_TRUE(p->lastFlag);
    EXPECT_EQ(p->className(), "Probe");
}

TEST_F(OperationTest, BadCallsAreLoggedAndIgnored) {
    struct Case {
        const char* what;
        const char* name;
        Arg arg;
        const char* logged;  // a fragment of the log line
    };
    const Case cases[] = {
        {"unknown name", "levelfailed", {}, "levelfailed"},
        {"names are exact", "Ping", {}, "Ping"},
        {"int given to a no-argument operation", "ping", Arg{1}, "takes none"},
        {"nothing given to an int operation", "setInt", {}, "takes int"},
        {"float given to an int operation", "setInt", Arg{1.f}, "given float"},
        {"string given to a bool operation", "setFlag", Arg{std::string("true")}, "takes bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clearRecent();
        EXPECT_FALSE(p->invoke(c.name, c.arg));
        EXPECT_TRUE(log.contains(c.logged));
    }
    EXPECT_TRUE(journal.empty());
}

TEST(OpTableTest, FindsByNameAndKeepsTheArgumentType) {
    const OpTable& t = Probe().operations();
    ASSERT_NE(t.find("setFloat"), nullptr);
    EXPECT_EQ(t.find("setFloat")->type, ArgType::Float);
    EXPECT_EQ(t.find("setText")->type, ArgType::String);
    EXPECT_EQ(t.find("missing"), nullptr);
}

TEST(OpTableDeathTest, DuplicateNamesStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(OpTable("Twice", {op("ping", &Probe::ping), op("ping", &Probe::ping)}), "ping");
}

TEST(ParseArgTest, ReadsTextAsEachType) {
    struct Case {
        ArgType type;
        const char* text;
        std::optional<Arg> expected;  // nullopt: rejected
    };
    const Case cases[] = {
        {ArgType::None, "", Arg{}},
        {ArgType::None, "x", std::nullopt},  // nothing expected, something given
        {ArgType::Int, "42", Arg{42}},
        {ArgType::Int, "-7", Arg{-7}},
        {ArgType::Int, "", std::nullopt},
        {ArgType::Int, "4.5", std::nullopt},          // not whole
        {ArgType::Int, "12abc", std::nullopt},        // trailing junk
        {ArgType::Int, " 3", std::nullopt},           // no padding
        {ArgType::Int, "99999999999", std::nullopt},  // out of 32-bit range
        {ArgType::Float, "0.5", Arg{0.5f}},
        {ArgType::Float, "-2", Arg{-2.f}},
        {ArgType::Float, "1e2", Arg{100.f}},
        {ArgType::Float, "", std::nullopt},
        {ArgType::Float, "0.5s", std::nullopt},
        {ArgType::Float, " 0.5", std::nullopt},  // same rule as ints: no padding
        {ArgType::Float, "1e40", std::nullopt},  // too big for a float, not infinity
        {ArgType::Float, "nan", std::nullopt},   // would poison every sum it enters
        {ArgType::Float, "inf", std::nullopt},
        {ArgType::String, "Level 3", Arg{std::string("Level 3")}},
        {ArgType::String, "", Arg{std::string()}},
        {ArgType::Bool, "true", Arg{true}},
        {ArgType::Bool, "1", Arg{true}},
        {ArgType::Bool, "false", Arg{false}},
        {ArgType::Bool, "0", Arg{false}},
        {ArgType::Bool, "yes", std::nullopt},
        {ArgType::Bool, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(argTypeName(c.type)) + " '" + c.text + "'");
        EXPECT_EQ(parseArg(c.type, c.text), c.expected);
    }
}

}  // namespace
}  // namespace lumi::test
