// A program in a pseudo-terminal, its output fed to libvterm, so that tests
// see the screen a user would see and can type at it.
#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace orvtest {

// The bound of a wait that ends as soon as its condition holds: only a
// guard against a hang, so generous for a loaded machine.
inline constexpr int kGuardMs = 10000;

struct Cell {
  char32_t ch = 0;
  // The colours as shown: under reverse video, fg is the colour the glyph
  // shows in (the rendition's background) and bg the cell's.
  int fg = -1;  // palette index, -1: default or not indexed
  int bg = -1;
  int fgRgb = -1;  // 0xRRGGBB of a direct colour, -1 otherwise
  int bgRgb = -1;
  bool blink = false;
  bool reverse = false;
};

class PtySession {
 public:
  explicit PtySession(int rows = 25, int cols = 80);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts program in cwd with the environment changed by env (an empty
  // value removes the variable).
  void spawn(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, const std::string& cwd);
  // Runs body in a child process on the terminal; its result is the exit status.
  void spawn(const std::function<int()>& body, const std::map<std::string, std::string>& env);

  void send(const std::string& bytes);
  // Reads output for up to ms milliseconds.
  void pump(int ms);
  bool waitFor(const std::function<bool()>& done, int timeoutMs);
  // True once no output came for quietMs; false if it never calmed down.
  bool waitQuiet(int quietMs, int timeoutMs);
  // Exit status, 128 + signal for a killed child; nullopt on timeout.
  std::optional<int> waitExit(int timeoutMs);
  void resize(int rows, int cols);
  // Only the size the kernel reports (and its SIGWINCH); the screen model
  // keeps its own, for sizes no model should allocate.
  void reportSize(int rows, int cols);
  // Closes the terminal's master side, as a terminal window that goes away.
  void hangUp();

  std::string rowText(int row) const;  // 1-based, UTF-8, trailing blanks kept
  Cell cell(int row, int col) const;   // 1-based
  // 1-based row and column of the cursor.
  std::pair<int, int> cursorPos() const;
  int cursorShape() const { return cursorShape_; }  // libvterm's VTERM_PROP_CURSORSHAPE
  bool cursorVisible() const { return cursorVisible_; }
  int bells() const { return bells_; }

  // What the terminal answers to the primary device attributes request in
  // place of libvterm's own answer; an empty text: no answer at all.
  std::optional<std::string> deviceAttributes;
  // Answers the terminal gives to requests libvterm does not answer as the
  // terminal under test would: request bytes -> answer, sent before
  // libvterm's own.
  std::map<std::string, std::string> answers;

  const std::string& output() const { return output_; }
  std::string outputSince(size_t mark) const { return output_.substr(mark); }
  pid_t pid() const { return pid_; }
  bool ended() const { return eof_; }

  // Internal, for the libvterm callbacks.
  void onTermProp(int prop, int value);
  void onBell() { ++bells_; }
  void reply(const char* bytes, size_t len);

 private:
  void feed(const char* bytes, size_t len);

  int rows_, cols_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool eof_ = false;
  std::optional<int> status_;
  std::string output_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int cursorShape_ = 0;
  bool cursorVisible_ = true;
  int bells_ = 0;
};

// A temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
std::vector<std::string> readLines(const std::string& path);
// Bytes in a readable form for failure messages (ESC as \e).
std::string visible(const std::string& bytes);

}  // namespace orvtest
