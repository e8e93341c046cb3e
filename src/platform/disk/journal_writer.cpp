#include "platform/disk/journal_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/machine/dos_errors.h"

namespace orv {

namespace {

constexpr size_t kSegmentBytes = size_t{256} << 10;
// Records at least this long are taken over with their own memory.
constexpr size_t kTakenBytes = size_t{64} << 10;
constexpr size_t kSpares = 2;
constexpr int kPlaces = 2;  // beside the document, the program directory

// A piece of the stream. The bytes of a segment run up to the start of the
// next one, or, in the last, up to published.
struct Segment {
  std::atomic<Segment*> next{nullptr};
  uint64_t start = 0;
  size_t capacity = 0;
  char* data = nullptr;
  std::string taken;  // a big record's own memory (data points into it)
};

}  // namespace

struct JournalStream {
  std::atomic<Segment*> first{nullptr};
  Segment* tail = nullptr;  // the editor's: where the next records go
  size_t tailUsed = 0;
  std::atomic<uint64_t> published{0}, claimed{0}, written{0};
  std::atomic<int> fd{-1};
  std::atomic<bool> dead{false};  // the writing failed: nothing is to be written behind it
  std::atomic<pid_t> writerTid{0};
  // Where a handler makes the file while it does not exist yet.
  char path[kPlaces][PATH_MAX] = {};
  int paths = 0;
  mode_t mode = 0600;
};

namespace {

// The stream a fatal signal writes, and whether one came. A stream is
// freed only after it is taken from gStream and no signal came since, so
// that a handler never reads freed memory (both sides in this order).
std::atomic<JournalStream*> gStream{nullptr};
std::atomic<bool> gCrashing{false};

void freeStream(JournalStream* st) {
  if (st == nullptr) return;
  JournalStream* expected = st;
  gStream.compare_exchange_strong(expected, nullptr);
  if (gCrashing.load()) return;  // the process is going: let it be
  for (Segment* s = st->first.load(); s != nullptr;) {
    Segment* next = s->next.load();
    if (s->taken.empty()) delete[] s->data;
    delete s;
    s = next;
  }
  delete st;
}

// Calls put(bytes) for the stream's bytes from..to, in order, segment by
// segment; stops at the first put that fails.
template <typename Put>
bool forEachPiece(JournalStream& st, uint64_t from, uint64_t to, Put put) {
  for (Segment* s = st.first.load(); s != nullptr && from < to; s = s->next.load()) {
    Segment* next = s->next.load();
    const uint64_t end = std::min<uint64_t>(next ? next->start : to, to);
    if (end <= from) continue;
    const uint64_t lo = std::max(from, s->start);
    if (!put(s->data + (lo - s->start), static_cast<size_t>(end - lo))) return false;
    from = end;
  }
  return from >= to;
}

bool writeRaw(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

JournalWriter::JournalWriter(const DriveTable& drives) : drives_(drives), stream_(nullptr) {}

JournalWriter::~JournalWriter() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
  reset();
}

void JournalWriter::reset() {
  freeStream(stream_);
  stream_ = nullptr;
  file_.close();
  path_.clear();
  places_.clear();
  hostPlaces_.clear();
  active_ = false;
  failed_ = false;
  requested_ = flushed_ = writeRequested_ = 0;
}

void JournalWriter::startFresh(const std::vector<std::string>& places, mode_t mode) {
  end(false);
  std::unique_lock<std::mutex> lock(mutex_);
  stream_ = new JournalStream;
  mode_ = mode;
  for (const std::string& place : places) {
    const std::optional<std::string> host = drives_.toHost(place);
    if (!host) continue;
    places_.push_back(place);
    hostPlaces_.push_back(*host);
    if (stream_->paths < kPlaces && host->size() < PATH_MAX)
      std::memcpy(stream_->path[stream_->paths++], host->c_str(), host->size() + 1);
  }
  stream_->mode = mode;
  active_ = true;
  gStream.store(stream_);
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

int JournalWriter::startReopened(const std::string& place, uint64_t keep) {
  end(false);
  std::unique_lock<std::mutex> lock(mutex_);
  const int err = file_.reopen(drives_, place, keep);
  if (err != 0) return err;
  path_ = file_.path();
  stream_ = new JournalStream;
  stream_->fd.store(file_.fd());
  active_ = true;
  gStream.store(stream_);
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  return 0;
}

void JournalWriter::append(std::string_view records) {
  JournalStream* st = stream_;
  if (st == nullptr || records.empty()) return;
  if (st->tail == nullptr || st->tail->capacity - st->tailUsed < records.size()) {
    auto* s = new Segment;
    s->capacity = std::max(kSegmentBytes, records.size());
    s->data = new char[s->capacity];
    s->start = st->tail ? st->tail->start + st->tailUsed : 0;
    // Linked first, then filled: a reader goes no further than published.
    if (st->tail)
      st->tail->next.store(s);
    else
      st->first.store(s);
    st->tail = s;
    st->tailUsed = 0;
  }
  std::memcpy(st->tail->data + st->tailUsed, records.data(), records.size());
  st->tailUsed += records.size();
  st->published.store(st->tail->start + st->tailUsed);
}

void JournalWriter::take(std::string& records) {
  JournalStream* st = stream_;
  if (st == nullptr || records.size() < kTakenBytes) {
    append(records);
    records.clear();
    return;
  }
  auto* s = new Segment;
  s->start = st->tail ? st->tail->start + st->tailUsed : 0;
  s->taken.swap(records);
  s->data = s->taken.data();
  s->capacity = s->taken.size();
  if (st->tail)
    st->tail->next.store(s);
  else
    st->first.store(s);
  st->tail = s;
  st->tailUsed = s->capacity;
  st->published.store(s->start + s->capacity);
  // The memory of one written before, its pages in place already.
  std::unique_lock<std::mutex> lock(spareMutex_);
  if (!spares_.empty()) {
    records.swap(spares_.back());
    spares_.pop_back();
  }
}

void JournalWriter::dropSpares() {
  std::unique_lock<std::mutex> lock(spareMutex_);
  spares_.clear();
}

void JournalWriter::requestFlush() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!active_ || failed_) return;
    requested_ = stream_->published.load();
    if (requested_ <= flushed_) return;
  }
  work_.notify_one();
}

void JournalWriter::requestWrite() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!active_ || failed_) return;
    writeRequested_ = stream_->published.load();
  }
  work_.notify_one();
}

bool JournalWriter::waitFlushed() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return failed_ || !active_ || flushed_ >= requested_; });
  return !failed_;
}

bool JournalWriter::flush() {
  requestFlush();
  return waitFlushed();
}

bool JournalWriter::failed() const {
  std::unique_lock<std::mutex> lock(mutex_);
  return failed_;
}

std::string JournalWriter::filePath() const {
  std::unique_lock<std::mutex> lock(mutex_);
  return path_;
}

void JournalWriter::end(bool remove) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return !busy_; });
  if (!active_) return;
  if (remove)
    file_.remove();
  else
    file_.close();
  reset();
  done_.notify_all();
}

void JournalWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] {
      return quit_ || (active_ && !failed_ && (requested_ > flushed_ || writeRequested_ > stream_->written.load()));
    });
    if (quit_) return;
    busy_ = true;
    const bool sync = requested_ > flushed_;
    lock.unlock();
    // The lock is not held while the disk works: the editor hands over
    // records and asks for more without waiting.
    JournalStream& st = *stream_;
    const uint64_t upTo = st.published.load();
    const bool ok = writeOut(upTo, sync);
    lock.lock();
    busy_ = false;
    path_ = file_.path();
    if (!ok)
      failed_ = true;
    else if (sync)
      flushed_ = std::max(flushed_, upTo);
    done_.notify_all();
  }
}

bool JournalWriter::writeOut(uint64_t upTo, bool sync) {
  JournalStream& st = *stream_;
  st.writerTid.store(::gettid());
  uint64_t from = st.claimed.load();
  if (from < upTo && st.claimed.compare_exchange_strong(from, upTo)) {
    int err = 0;
    if (!file_.isOpen()) {
      // The first bytes are the head: the file is made with them in.
      std::string first;
      first.reserve(static_cast<size_t>(upTo - from));
      forEachPiece(st, from, upTo, [&](const char* p, size_t n) { return first.append(p, n), true; });
      err = kFileExists;
      for (size_t k = 0; k < hostPlaces_.size() && err != 0; ++k)
        err = file_.create(drives_.io(), hostPlaces_[k], places_[k], mode_, first);
      if (err == 0) st.fd.store(file_.fd());
    } else {
      forEachPiece(st, from, upTo, [&](const char* p, size_t n) { return (err = file_.write({p, n})) == 0; });
      // In the file now: a fatal signal during the flush may write behind it.
      if (err == 0) st.written.store(upTo);
      if (err == 0 && sync) err = file_.sync();
    }
    if (err != 0) {
      st.dead.store(true);
      return false;
    }
    st.written.store(upTo);
  } else if (sync && file_.isOpen() && file_.sync() != 0) {
    st.dead.store(true);
    return false;
  }
  // Segments wholly written are given back; the one records go to stays.
  for (Segment* s = st.first.load(); s != nullptr;) {
    Segment* next = s->next.load();
    if (next == nullptr || next->start > st.written.load()) break;
    st.first.store(next);
    if (gCrashing.load()) break;
    if (s->taken.empty()) {
      delete[] s->data;
    } else {
      std::unique_lock<std::mutex> lock(spareMutex_);
      if (spares_.size() < kSpares) {
        s->taken.clear();
        spares_.push_back(std::move(s->taken));
      }
    }
    delete s;
    s = next;
  }
  return true;
}

void flushJournalOnCrash() {
  gCrashing.store(true);
  JournalStream* st = gStream.load();
  if (st == nullptr || st->dead.load()) return;
  uint64_t from = st->claimed.load();
  const uint64_t upTo = st->published.load();
  const bool mine = from < upTo && st->claimed.compare_exchange_strong(from, upTo);
  // What the writer has in hand goes in first, or nothing follows it; on
  // the writer's own thread it never will.
  const uint64_t before = mine ? from : st->claimed.load();
  if (st->writerTid.load() != ::gettid()) {
    const timespec tick = {0, 1000000};
    for (int k = 0; k < 3000 && st->written.load() != before && !st->dead.load(); ++k) ::nanosleep(&tick, nullptr);
  }
  if (st->written.load() != before || st->dead.load()) return;
  int fd = st->fd.load();
  if (mine) {
    if (fd < 0) {
      // Nothing is in a file yet: it is made here, head first.
      if (from != 0) return;
      for (int k = 0; k < st->paths && fd < 0; ++k)
        fd = ::open(st->path[k], O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
      if (fd < 0) return;
      ::fchmod(fd, (st->mode & 0777) | 0600);
    }
    if (!forEachPiece(*st, from, upTo, [fd](const char* p, size_t n) { return writeRaw(fd, p, n); })) return;
    st->written.store(upTo);
  }
  if (fd >= 0) ::fdatasync(fd);
}

}  // namespace orv
