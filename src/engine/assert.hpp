#pragma once

// Broken invariants are programmer errors: report where and stop. Bad data (a save, a
// course file, a script line) is never asserted on; it is reported and handled.
//
// The condition is evaluated exactly once and must have no side effects of its own.

namespace lumi {

struct AssertFailure {
    const char* condition;
    const char* message;
    const char* file;
    int line;
};

// Called on a failed LUMI_ASSERT. The default prints the failure and aborts; a test may
// install one that throws. A handler that returns still ends in an abort.
using AssertHandler = void (*)(const AssertFailure&);

// Installs `handler` (null: the default) and returns the one it replaces.
AssertHandler setAssertHandler(AssertHandler handler);

[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file,
                               int line);

}  // namespace lumi

#define LUMI_ASSERT(cond, msg)                                             \
    do {                                                                   \
        if (!(cond)) ::lumi::assertFailed(#cond, msg, __FILE__, __LINE__); \
    } while (false)
