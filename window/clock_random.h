// The game's random source: a Mersenne Twister seeded from the clock, giving single-precision
// numbers in [0, 1). The top 24 bits of a draw, times 2^-24, can never round up to 1.0, which a
// float distribution over [0, 1) can.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace vesk {

class ClockRandom {
  public:
    void seed() {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        gen_.seed(static_cast<std::uint32_t>(now ^ (now >> 32)));
    }
    void seed(std::uint32_t value) { gen_.seed(value); }

    float next() { return static_cast<float>(gen_() >> 8) * 0x1p-24f; }

  private:
    std::mt19937 gen_;
};

}  // namespace vesk
