/*
 * Checks what a failed LUMI_ASSERT does: with ThrowingAsserts in scope it throws the failure's
 * details, and otherwise it prints them and aborts.
 */
#include "engine/assert.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/support/throwing_asserts.hpp"

namespace lumi::test {
namespace {

TEST(Assert, AFailureReachesTheHandlerWithWhatAndWhere) {
    ThrowingAsserts throwing;
    // The assert must stay exactly two lines below this one, or the expected line number is wrong.
    const int line = __LINE__ + 2;
    try {
        LUMI_ASSERT(1 + 1 == 3, "arithmetic holds");
        FAIL() << "the assert did not fire";
    } catch (const AssertThrown& e) {
        EXPECT_STREQ(e.failure.condition, "1 + 1 == 3");
        EXPECT_STREQ(e.failure.message, "arithmetic holds");
        EXPECT_TRUE(std::string(e.failure.file).ends_with("assert_test.cpp"));
        EXPECT_EQ(e.failure.line, line);
    }
}

TEST(AssertDeathTest, TheDefaultHandlerPrintsAndAborts) {
    // Runs in a child process, so the abort does not end the test run.
    EXPECT_DEATH(LUMI_ASSERT(false, "stop here"), "assertion failed: false \\(stop here\\)");
    // With the throwing handler gone again, the default is back.
    { ThrowingAsserts throwing; }
    EXPECT_DEATH(LUMI_ASSERT(false, "and here"), "and here");
}

}  // namespace
}  // namespace lumi::test
