// The journal file of a document: records appended and flushed one batch at
// a time, so that a killed editor or a machine that lost its power leaves
// everything up to the last flush. Like rescue copies, a journal holds the
// text of a file that may be private, in a directory others may write to.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/disk/drives.h"
#include "platform/disk/host_io.h"

namespace orv {

class JournalFile {
 public:
  JournalFile() = default;
  ~JournalFile() { close(); }
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // A new journal at dosPath, which must not exist yet (created as
  // writeFreshFile creates a rescue copy: no name reused, no link
  // followed), with head as its first bytes; mode once they are in.
  // kFileExists when the name is taken.
  int create(const DriveTable& drives, const std::string& dosPath, mode_t mode, std::string_view head);
  // The same at a host path resolved before (the writer thread may not
  // ask the drive table).
  int create(const HostIo& io, const std::string& hostPath, const std::string& dosPath, mode_t mode,
             std::string_view head);
  // An existing journal taken on: cut to its first keep bytes (what was
  // read of it whole), the next records behind them.
  int reopen(const DriveTable& drives, const std::string& dosPath, uint64_t keep);
  // bytes behind what is there, flushed before it returns.
  int append(std::string_view bytes);
  // The same in two steps: written, then flushed.
  int write(std::string_view bytes);
  int sync();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return dosPath_; }
  const std::string& hostPath() const { return hostPath_; }
  void close();
  // Closed and gone.
  void remove();

 private:
  // What create and reopen end with: fd, open on the journal, is this one's.
  void adopt(const HostIo& io, const std::string& dosPath, const std::string& hostPath, int fd);

  int fd_ = -1;
  std::string dosPath_, hostPath_;
  HostIo io_;
};

// The whole journal at dosPath; none when there is none (or it is no
// regular file, or cannot be read).
std::optional<std::string> readJournal(const DriveTable& drives, const std::string& dosPath);
// Whether a running editor writes the journal at dosPath (it holds it
// locked).
bool journalInUse(const DriveTable& drives, const std::string& dosPath);
// Renames from to to unless to exists (kFileExists then).
int renameIfFree(const DriveTable& drives, const std::string& from, const std::string& to);
// The CRC-32 of a file's bytes; none when it cannot be read. It takes the
// host path, as it may run on a thread of its own while the editor goes on.
std::optional<uint32_t> hostFileChecksum(const std::string& hostPath);

}  // namespace orv
