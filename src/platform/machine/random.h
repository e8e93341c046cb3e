// The random number generator of the emulated machine: seeded explicitly,
// so a test that seeds it the same way sees the same numbers.
#pragma once
#include <cstdint>

namespace orv {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed) { state_ = seed ^ 0x9E3779B97F4A7C15ull; }
  // Uniform in [0, 1).
  double uniform() {
    // splitmix64: small, fast and good enough for pictures.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  uint64_t state_ = 0;
};

}  // namespace orv
