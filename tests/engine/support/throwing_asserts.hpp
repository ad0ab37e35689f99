#pragma once

#include <stdexcept>
#include <string>

#include "engine/assert.hpp"

namespace lumi::test {

// What a failed LUMI_ASSERT throws while a ThrowingAsserts is alive.
struct AssertThrown : std::logic_error {
    AssertFailure failure;
    explicit AssertThrown(const AssertFailure& f)
        : std::logic_error(std::string(f.file) + ":" + std::to_string(f.line) + ": " + f.condition +
                           " (" + f.message + ")"),
          failure(f) {}
};

// Turns failed asserts into exceptions for the test's lifetime.
class ThrowingAsserts {
public:
    ThrowingAsserts()
        : previous_(setAssertHandler([](const AssertFailure& f) { throw AssertThrown(f); })) {}
    ~ThrowingAsserts() { setAssertHandler(previous_); }
    ThrowingAsserts(const ThrowingAsserts&) = delete;
    ThrowingAsserts& operator=(const ThrowingAsserts&) = delete;

private:
    AssertHandler previous_;
};

}  // namespace lumi::test
