// Memory taken from the host in whole pages, for the text of a large file
// read at once.
#pragma once
#include <atomic>
#include <cstddef>
#include <thread>

namespace orv {

// The alignment and granule of a region.
constexpr size_t kRegionGranule = size_t{2} << 20;

// A region of at least bytes (rounded up to the granule), aligned to the
// granule; nullptr when the host refuses. Its pages cost memory only once
// written.
char* mapRegion(size_t bytes);
// Gives back bytes from at: a whole region or any page-aligned piece of
// one, in any order.
void unmapRegion(char* at, size_t bytes);

// Fills in the pages of a region on a thread of its own, a little ahead of
// where it is written: the host's work for a fresh page (some 40 ms for a
// 100 MB text) then goes on beside the copy rather than in the middle of
// it. Only pages asked for are filled, so the memory in use stays what the
// text needs. Where the host cannot fill pages on request, nothing happens
// and the writer takes them as before. The region must stay mapped until
// the filler is gone.
class PageFiller {
 public:
  PageFiller(char* base, size_t size);
  ~PageFiller();
  PageFiller(const PageFiller&) = delete;
  PageFiller& operator=(const PageFiller&) = delete;

  // The pages below offset will be written soon.
  void fillUpTo(size_t offset);

 private:
  char* const base_;
  const size_t size_;
  std::atomic<size_t> wanted_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  void run();
};

}  // namespace orv
