// The parallel ports LPT1..LPT3 on a Linux host. ORVELLED_LPT1..3 name the
// target of each port: a path (a printer device or a file, appended to, the
// bytes exactly as written) or "|command" (started without a shell, the
// bytes on its standard input). LPT1 without a setting goes to the CUPS
// client as one job per run, converted to UTF-8; LPT2 and LPT3 without a
// setting are not available. Every failure comes back as the editor's
// printer error number, never as success.
#pragma once
#include <sys/types.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace orv {

struct PrinterOptions {
  std::string spooler = "lp";  // looked up on the machine's PATH
  // A target that takes no byte (or a command that does not end) for this
  // long has failed: a printer that is off must not hang the editor.
  int timeoutMs = 30000;
};

// The printer error numbers used here.
inline constexpr int kPrinterNotAvailable = 68;  // no such target, nothing to start
inline constexpr int kPrinterDeviceFault = 25;   // the device reports an I/O error
inline constexpr int kPrinterPaperOut = 27;
inline constexpr int kPrinterNotReady = 71;      // timeout, broken pipe, command failed
inline constexpr int kPrinterDiskFull = 61;      // a file target on a full disk

// Splits a command at blanks; double or single quotes keep blanks in an
// argument. No other shell syntax is understood.
std::vector<std::string> splitCommand(const std::string& command);

// One print run on one port. Not copyable; the destructor abandons a run
// that was neither finished nor abandoned.
class PrinterJob {
 public:
  explicit PrinterJob(const Machine& machine, PrinterOptions options = {});
  ~PrinterJob();
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // Opens port 1..3 for a run titled title (the spooler shows it): the
  // readiness check. A device gets one NUL byte as its probe; a file, a
  // command and the spooler get none. Returns 0 or an error number, after
  // which nothing is open.
  int open(int port, const std::string& title);
  // CP437 bytes of the run. Returns 0 or an error number.
  int write(std::string_view bytes);
  // Characters of the run (a UTF-8 text's): the spooler takes them as they
  // are; a device, file or command, which take CP437 as a printer does,
  // gets each with its CP437 code, a quotation mark or dash without one as
  // its ASCII form and anything else as "?", one byte a character, so that
  // columns stay. Returns 0 or an error number.
  int writeText(std::u32string_view text);
  // Ends the run: closes a device or file, lets a command end and checks its
  // exit status, submits the spooler job. Returns 0 or an error number.
  int finish();
  // Ends a failed run; a spooled job is dropped, never submitted, and a
  // file target is cut back to what it held before the run (one that the
  // run made is removed).
  void abandon();

 private:
  enum class Kind { None, Path, Command, Spooler };
  int startProcess(const std::string& program, const std::vector<std::string>& args);
  int writeAll(std::string_view bytes);
  int waitForChild();
  int mapWriteError(int err) const;
  void closeFd();
  void drop();  // ends the run, keeping what reached the target
  void takeBack();
  void restoreSigpipe();
  int fail(int err);  // ends a failed open

  const Machine& machine_;
  PrinterOptions options_;
  Kind kind_ = Kind::None;
  int fd_ = -1;
  bool regularFile_ = false;
  std::string target_;   // the file or device of a path target
  off_t sizeBefore_ = 0;  // a file target's length when the run began
  bool existed_ = false;  // the target was there before the run
  pid_t child_ = -1;
  std::string program_;
  std::vector<std::string> args_;
  std::string spooled_;  // UTF-8 text of a spooler job
  struct sigaction oldSigpipe_ {};
  bool sigpipeSaved_ = false;
};

}  // namespace orv
