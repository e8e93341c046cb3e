// The journal's bytes on their way to the disk. The editor hands whole
// records over (append, which only copies them into memory) and asks for
// them to be written (requestFlush); a thread of the writer's own writes
// and flushes them, so that a slow disk never holds up a key.
//
// The records sit in one append-only stream, counted from the start of the
// journal's file (or from where a journal taken on went on). Three marks
// run along it:
//   published - the end of the whole records handed over,
//   claimed   - the end of what a writer has taken on to write,
//   written   - the end of what is in the file.
// The thread and a fatal signal's handler both take on their part by
// moving claimed from where it stands to published (compare and swap), so
// no byte is written twice; the handler then waits for written to reach
// its start, so that nothing comes into the file out of order. A torn last
// record is what a killed writer may leave; the reader drops it.
#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/disk/drives.h"
#include "platform/disk/journal_file.h"

namespace orv {

struct JournalStream;

class JournalWriter {
 public:
  explicit JournalWriter(const DriveTable& drives);
  // Stops the thread once the write in hand is done; the file stays as it
  // is (what was not written is lost, as in a kill).
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // A journal made at the first write, at the first of places (DOS paths)
  // that takes it, with mode; the first bytes appended are its head.
  void startFresh(const std::vector<std::string>& places, mode_t mode);
  // Going on behind the first keep bytes of the journal at place (done
  // here, at once); an error number when it cannot be written to.
  int startReopened(const std::string& place, uint64_t keep);
  // Whole records behind those handed over so far. From here on a fatal
  // signal writes them too.
  void append(std::string_view records);
  // The same for the records in records, a big record taken over with its
  // memory (no copy); records then holds memory for the next ones (empty).
  void take(std::string& records);
  // The memory of big records written is kept for the next ones until
  // this.
  void dropSpares();
  // Everything handed over goes to the file and is flushed; returns at
  // once.
  void requestFlush();
  // Everything handed over goes to the file, not yet flushed (a big
  // command's records, so that they take no memory while it goes on);
  // returns at once.
  void requestWrite();
  // Waits until what was asked for is written and flushed. False when the
  // writing failed: the writer then writes nothing more.
  bool waitFlushed();
  // requestFlush, then waitFlushed.
  bool flush();
  bool failed() const;
  // The journal file's DOS path once it exists.
  std::string filePath() const;
  // Ends the journal once the write in hand is done: nothing more goes to
  // it, and with remove the file goes.
  void end(bool remove);

 private:
  const DriveTable& drives_;
  JournalStream* stream_;  // shared with a fatal signal's handler
  JournalFile file_;
  std::vector<std::string> places_, hostPlaces_;
  std::string path_;  // the file's, for the editor
  mode_t mode_ = 0600;

  mutable std::mutex mutex_;
  std::condition_variable work_, done_;
  bool active_ = false;  // a journal is begun
  bool quit_ = false;
  bool busy_ = false;
  bool failed_ = false;
  uint64_t requested_ = 0;  // published when the last flush was asked for
  uint64_t flushed_ = 0;    // written and flushed
  uint64_t writeRequested_ = 0;  // published when the last write was asked for
  std::thread thread_;
  std::mutex spareMutex_;
  std::vector<std::string> spares_;

  void run();
  // Writes what is published, and flushes it with sync; false when it
  // failed.
  bool writeOut(uint64_t upTo, bool sync);
  void reset();
};

// From a fatal signal's handler (async-signal-safe): writes and flushes
// what was handed over and not yet written.
void flushJournalOnCrash();

}  // namespace orv
