// CRC-32 (the polynomial of zip and PNG), for records that must tell a torn
// or damaged write from a whole one.
#pragma once
#include <cstdint>
#include <string_view>

namespace orv {

// crc continues an earlier sum: crc32(b, crc32(a)) == crc32(a + b).
// Long texts are summed with the processor's carry-less multiplication
// where it has one.
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);
// The same sum by tables alone, on any processor.
uint32_t crc32Portable(std::string_view bytes, uint32_t crc = 0);

}  // namespace orv
