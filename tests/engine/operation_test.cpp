// The operation table: scripts' operations by name, typed arguments, text arguments.

#include <cmath>
#include <limits>

#include "support/engine_fixture.hpp"

namespace lumi::test {
namespace {

class OperationTest : public EngineTest {
protected:
    void SetUp() override {
        // The probe lives in the scene and p merely points at it. It is set while the scene is
        // being built, so it can be used once load returns.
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
        // Clearing first means that a matching log line has to come from this call and not from an
        // earlier case.
        log.clearRecent();
        EXPECT_FALSE(p->invoke(c.name, c.arg));
        EXPECT_TRUE(log.contains(c.logged));
    }
    // Refused calls returned false and logged; an empty journal shows that none of them reached
    // the operation's body.
    EXPECT_TRUE(journal.empty());
}

TEST_F(OperationTest, SeveralArgumentsByNameOrFromCpp) {
    const Arg pair[] = {Arg{std::string("GamePlay")}, Arg{true}};
    EXPECT_TRUE(p->invoke("setPair", pair));
    EXPECT_EQ(p->lastText, "GamePlay");
    EXPECT_TRUE(p->lastFlag);
    // Here the operation is named by its member pointer and takes plain C++ values, which reach it
    // just as the Args above did, journal entry included.
    p->invoke(&Probe::setPair, "MainMenu", false);
    EXPECT_EQ(p->lastText, "MainMenu");
    EXPECT_FALSE(p->lastFlag);
    p->invoke(&Probe::setInt, 7);
    EXPECT_EQ(p->lastInt, 7);
    EXPECT_EQ(journal, (Events{"p:pair", "p:pair", "p:int"}));
}

TEST_F(OperationTest, ArgumentsThatDoNotFitTheParametersAreLoggedAndIgnored) {
    struct Case {
        const char* what;
        std::vector<Arg> args;
        const char* logged;
    };
    // The log line lists both the declared types and the given ones. Count and order matter alike:
    // the swapped pair holds the right two types and is still refused.
    const Case cases[] = {
        {"one of two", {Arg{std::string("x")}}, "takes string, bool, was given string"},
        {"swapped", {Arg{true}, Arg{std::string("x")}}, "was given bool, string"},
        {"one too many", {Arg{std::string("x")}, Arg{true}, Arg{1}}, "given string, bool, int"},
        {"none", {}, "was given none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clearRecent();
        EXPECT_FALSE(p->invoke("setPair", c.args));
        EXPECT_TRUE(log.contains(c.logged));
    }
    EXPECT_TRUE(journal.empty());
}

TEST_F(OperationTest, ARoutineOperationStartsATimedRoutine) {
    EXPECT_TRUE(p->invoke("tick"));
    EXPECT_EQ(p->count("tick"), 1);  // at once, up to its first wait
    frames(5);
    EXPECT_EQ(p->count("tick"), 3);
    // From C++ and as a delayed call alike; and it stops with its object like any routine.
    p->invoke(&Probe::tick);
    p->callLater(&Probe::tick, 0.f);
    frames(1);
    // From 3 to 6 within one frame: the direct call ticks at once, as the first invoke did, and
    // the zero-delay call and the routines already running supply the rest.
    EXPECT_EQ(p->count("tick"), 6);
    p->object().setShown(false);
    // Five frames were enough for two more ticks earlier, so an unchanged count here means that
    // the routines have stopped, not that they are between ticks.
    frames(5);
    EXPECT_EQ(p->count("tick"), 6);
}

TEST(OpTableTest, FindsByNameOrMemberAndKeepsTheParameterTypes) {
    // The temporary Probe is gone after this statement, so the test relies on the table outliving
    // the instance it was asked from.
    const OpTable& t = Probe().operations();
    ASSERT_NE(t.find("setFloat"), nullptr);
    EXPECT_EQ(t.find("setFloat")->params, std::vector{ArgType::Float});
    EXPECT_EQ(t.find("setText")->params, std::vector{ArgType::String});
    EXPECT_EQ(t.find("setPair")->params, (std::vector{ArgType::String, ArgType::Bool}));
    EXPECT_TRUE(t.find("ping")->params.empty());
    EXPECT_TRUE(t.find("tick")->routine);
    EXPECT_FALSE(t.find("ping")->routine);
    EXPECT_EQ(t.find("missing"), nullptr);

    // Comparing addresses shows that the lookup by name and the one by member end at the same
    // entry, not at two equal copies.
    EXPECT_EQ(t.find(&Probe::setPair), t.find("setPair"));
    EXPECT_EQ(t.find(&Probe::tick), t.find("tick"));
    EXPECT_EQ(t.find(&Probe::alpha)->name, "alpha");
    EXPECT_EQ(t.find(&Probe::unlisted), nullptr);
}

using OperationDeathTest = OperationTest;

TEST_F(OperationDeathTest, AMemberTheTableDoesNotListStopsTheProgramAtTheCall) {
    // The threadsafe style runs the test binary again for the death check instead of continuing in
    // a bare fork, which matters when the process may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* said = "Probe: a member its table does not list";
    // The expected text is matched against what the dying child writes to stderr. The table's
    // find() merely returns null for an unlisted member; these four calls end the program.
    EXPECT_DEATH(p->callLater(&Probe::unlisted, 1.f), said);
    EXPECT_DEATH(p->invoke(&Probe::unlisted), said);
    EXPECT_DEATH(p->cancelCalls(&Probe::unlisted), said);
    EXPECT_DEATH((void)p->hasPendingCall(&Probe::unlisted), said);
}

TEST(OpTableDeathTest, DuplicateNamesStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The name clash is caught while the table is being constructed, before any lookup.
    EXPECT_DEATH(OpTable("Twice", {op("ping", &Probe::ping), op("ping", &Probe::ping)}), "ping");
}

TEST(ParseArgTest, ReadsTextAsEachType) {
    struct Case {
        ArgType type;
        const char* text;
        // Two kinds of nothing are kept apart: Arg{} is a successful reading of no argument,
        // nullopt a refusal.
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
