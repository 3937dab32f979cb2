// The check every fuzz target makes of what a reader gave back.
#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run loudly: libFuzzer saves the input that got here.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
