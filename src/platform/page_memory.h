// Memory taken from the host in whole pages, for the text of a large file
// read at once. A region lies on huge pages where the host grants them: a
// 100 MB text then costs some fifty page faults instead of twenty-five
// thousand, which is most of the time a load spends outside the copy.
#pragma once
#include <cstddef>

namespace orv {

// The alignment and granule of a region (one huge page).
constexpr size_t kRegionGranule = size_t{2} << 20;

// A region of at least bytes (rounded up to the granule), aligned to the
// granule; nullptr when the host refuses. Its pages cost memory only once
// written.
char* mapRegion(size_t bytes);
// Gives back bytes from at: a whole region or any page-aligned piece of
// one, in any order.
void unmapRegion(char* at, size_t bytes);

}  // namespace orv
