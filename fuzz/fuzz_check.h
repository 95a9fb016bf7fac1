#pragma once
// A property a fuzz target checks: when it does not hold, the condition and
// its place are printed before the run ends, so that a finding says which.

#include <cstdio>
#include <cstdlib>

namespace tavrinex::fuzzing {

[[noreturn]] inline void propertyFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

}  // namespace tavrinex::fuzzing

#define FUZZ_CHECK(condition)           \
    ((condition) ? static_cast<void>(0) \
                 : ::tavrinex::fuzzing::propertyFailed(#condition, __FILE__, __LINE__))
