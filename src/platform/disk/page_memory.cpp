#include "platform/disk/page_memory.h"

#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace orv {

namespace {
constexpr size_t kPage = 4096;
}  // namespace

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
  // No huge pages: on a virtual machine whose host has not yet backed the
  // memory, each costs some 5 ms, and a 100 MB text then loads in a quarter
  // of a second instead of a tenth.
  return start;
}

void unmapRegion(char* at, size_t bytes) {
  if (at != nullptr && bytes > 0) ::munmap(at, bytes);
}

PageFiller::PageFiller(char* base, size_t size) : base_(base), size_(size) {
  // The thread takes no signals: the editor's handlers expect the main one.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // Without the thread the pages are taken as they are written.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

PageFiller::~PageFiller() {
  stop_.store(true);
  wanted_.store(SIZE_MAX);
  wanted_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PageFiller::fillUpTo(size_t offset) {
  // Whole pages only; the rest of one is the writer's.
  offset = std::min(offset, size_) & ~(kPage - 1);
  if (offset <= wanted_.load(std::memory_order_relaxed)) return;
  wanted_.store(offset);
  wanted_.notify_one();
}

void PageFiller::run() {
  constexpr size_t kStep = size_t{256} << 10;
  size_t filled = 0;
  while (!stop_.load()) {
    const size_t wanted = wanted_.load();
    if (filled >= std::min(wanted, size_)) {
      wanted_.wait(wanted);
      continue;
    }
    const size_t upTo = std::min({wanted, size_, filled + kStep});
    // The kernel fills the pages without a fault each; one that cannot
    // (before Linux 5.14) ends the help.
    if (::madvise(base_ + filled, upTo - filled, MADV_POPULATE_WRITE) != 0) return;
    filled = upTo;
  }
}

}  // namespace orv
