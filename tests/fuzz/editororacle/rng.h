#pragma once

#include <cstdint>

// A small random source of our own, so that a seed gives the same session on
// every machine and library (the standard distributions are not specified).
class Rng
{
public:
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}

    // A seed far from its neighbours: Rng(n + 1) gives the numbers of Rng(n) one
    // draw later, so sessions of seeds in a row would replay one stream.
    static uint64_t scattered(uint64_t seed) { return Rng(seed).next(); }

    uint64_t next()
    {
        // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < bound
    int below(int bound) { return bound <= 0 ? 0 : int(next() % uint64_t(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t state;
};
