// SplitMix64: small, fast and the same on every machine, so that a seed means the same choices
// everywhere.
#pragma once

#include <cstdint>

namespace computer {

struct Rng {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    double Fraction() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

}  // namespace computer
