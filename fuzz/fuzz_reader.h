// The fuzzer's input taken a byte at a time; past its end every byte is 0,
// so any input, however short, runs to the end of a target.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzReader {
  const uint8_t* p;
  size_t left;
  uint32_t byte() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  // 0..n-1 (n > 0)
  int32_t below(int32_t n) { return static_cast<int32_t>(byte() % static_cast<uint32_t>(n)); }
};
