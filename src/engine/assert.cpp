/*
 * Routes a failed assertion to one replaceable, process-wide handler, and aborts if that handler
 * returns.
 */
#include "engine/assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace lumi {

namespace {
void printAndAbort(const AssertFailure& f) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", f.file, f.line, f.condition,
                 f.message);
    std::abort();
}
AssertHandler handler_ = &printAndAbort;
}  // namespace

AssertHandler setAssertHandler(AssertHandler handler) {
    AssertHandler previous = handler_;
    // handler_ is never null, so assertFailed can call it unchecked. Passing the returned handler
    // back in restores the earlier one.
    handler_ = handler ? handler : &printAndAbort;
    return previous;
}

void assertFailed(const char* condition, const char* message, const char* file, int line) {
    handler_({condition, message, file, line});
    std::abort();  // a handler that neither threw nor stopped
}

}  // namespace lumi
