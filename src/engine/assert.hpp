#pragma once

#include <cstdio>
#include <cstdlib>

// Broken invariants are programmer errors: report where and stop. Bad data (a save, a
// course file, a script line) is never asserted on; it is reported and handled.
#define LUMI_ASSERT(cond, msg)                                                                    \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond, \
                         msg);                                                                    \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
