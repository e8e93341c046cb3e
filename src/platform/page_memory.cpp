#include "platform/page_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace orv {

char* mapRegion(size_t bytes) {
  if (bytes == 0) return nullptr;
  const size_t size = (bytes + kRegionGranule - 1) / kRegionGranule * kRegionGranule;
  // One granule more than asked, so that an aligned start can be cut out.
  void* raw = ::mmap(nullptr, size + kRegionGranule, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* base = static_cast<char*>(raw);
  const uintptr_t at = reinterpret_cast<uintptr_t>(base);
  char* start = base + ((kRegionGranule - at % kRegionGranule) % kRegionGranule);
  if (start > base) ::munmap(base, static_cast<size_t>(start - base));
  char* const end = base + size + kRegionGranule;
  if (end > start + size) ::munmap(start + size, static_cast<size_t>(end - (start + size)));
#ifdef MADV_HUGEPAGE
  // Only a hint: without huge pages the region works the same, slower.
  ::madvise(start, size, MADV_HUGEPAGE);
#endif
  return start;
}

void unmapRegion(char* at, size_t bytes) {
  if (at != nullptr && bytes > 0) ::munmap(at, bytes);
}

}  // namespace orv
