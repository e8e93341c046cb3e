// The terminal backend on a real pseudo-terminal: a child process runs it
// and writes what poll delivers to a log; the parent types at it and looks
// at the screen through libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/machine/key_notation.h"
#include "platform/terminal/term_colours.h"
#include "platform/terminal/terminal_backend.h"
#include "pty.h"

namespace {

using namespace orv;
using orvtest::kGuardMs;
using orvtest::PtySession;
using orvtest::TempDir;
using orvtest::visible;

// The code of an extended key is two bytes, a zero and then the scan code. It is built from a
// character list because a plain C string would end at the zero. ext(59) is the pair 0, 59, with
// hot key 0 unless one is given.
KeyEvent ext(int scan, int hot = 0) { return KeyEvent{std::string{'\0', static_cast<char>(scan)}, hot}; }
KeyEvent chr(int c) { return KeyEvent{std::string(1, static_cast<char>(c)), 0}; }

// Falls back to a spelled-out form when the notation has no name for the key: an unnamed ext(26)
// becomes "?0.26.h0". The child logs with this function and the tests build their expected lists
// with it, so both sides agree on unnamed keys too.
std::string tokenOf(const KeyEvent& k) {
  std::string t = keyToken(k);
  if (!t.empty()) return t;
  t = "?";
  // Unsigned, so that bytes from 128 up print as 128 to 255 and not as negative numbers.
  for (unsigned char c : k.code) t += std::to_string(c) + ".";
  return t + "h" + std::to_string(k.hotKey);
}

// The two things present takes, kept together so that a whole screen can be copied into the child
// by value.
struct Frame {
  VideoMemory video;
  CursorState cursor;
};

// Tests rely on these exact cells: " TITEL" fills columns 1 to 6 of row 1 on background 3, while
// the other cells are blanks on background 1. Cell (1, 2) is therefore the T, and cell (3, 3) a
// plain background cell.
Frame sampleFrame() {
  Frame f;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) f.video.set(r, c, ' ', makeAttr(7, 1));
  const std::string title = " TITEL";
  for (size_t i = 0; i < title.size(); ++i)
    f.video.set(1, static_cast<int>(i) + 1, static_cast<uint8_t>(title[i]), makeAttr(15, 3));
  f.cursor = CursorState{5, 10, true, 6, 7};
  return f;
}

// What the child does with a key besides logging it; false ends the run.
using KeyHook = std::function<bool(TerminalBackend&, const KeyEvent&, FILE*)>;

using StartHook = std::function<void(TerminalBackend&, FILE*)>;

// After each event the child writes an OSC nobody answers, naming the size
// of its log so far: once the parent has read it, everything the child sent
// the terminal before is in the screen model too. The kernel hands pty
// output on with a delay of its own, so neither the log nor a quiet moment
// can tell that.
const std::string kSyncMark = "\x1b]7770;";

void writeSyncMark(FILE* log) {
  std::fflush(log);
  const long at = std::ftell(log);
  std::fflush(stdout);
  const std::string mark = kSyncMark + std::to_string(at) + "\x07";
  ssize_t n = write(STDOUT_FILENO, mark.data(), mark.size());
  (void)n;  // a terminal that is gone takes nothing; the test sees that
}

// Terminal output without the sync marks, for tests that measure it.
std::string withoutSyncMarks(std::string out) {
  for (size_t at = out.find(kSyncMark); at != std::string::npos; at = out.find(kSyncMark, at)) {
    const size_t end = out.find('\x07', at);
    out.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  return out;
}

// Waits until the terminal output has caught up with the child's log at path.
bool settled(PtySession& p, const std::string& path, int timeoutMs) {
  return p.waitFor(
      [&] {
        const size_t logSize = orvtest::readFile(path).size();
        const std::string& out = p.output();
        const size_t at = out.rfind(kSyncMark);
        if (at == std::string::npos) return false;
        const size_t end = out.find('\x07', at);
        if (end == std::string::npos) return false;
        return std::stoul(out.substr(at + kSyncMark.size(), end - at - kSyncMark.size())) >= logSize;
      },
      timeoutMs);
}

int runBackendChild(const std::string& logPath, Frame frame, const KeyHook& hook,
                    const StartHook& onStart = {}) {
  FILE* log = std::fopen(logPath.c_str(), "a");
  auto line = [log](const std::string& s) {
    std::fputs((s + "\n").c_str(), log);
    std::fflush(log);
  };
  {
    TerminalBackend backend;
    backend.present(frame.video, frame.cursor);
    if (onStart) onStart(backend, log);
    line("ready");
    writeSyncMark(log);
    for (bool running = true; running;) {
      InputEvent ev = backend.poll(50);
      switch (ev.kind) {
        case InputEvent::Kind::None:
          break;
        case InputEvent::Kind::Key:
          line("K " + tokenOf(ev.key));
          if (hook && !hook(backend, ev.key, log)) running = false;
          break;
        case InputEvent::Kind::Mouse: {
          MouseState m = backend.mouse();
          line("M " + std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.buttons));
          break;
        }
        case InputEvent::Kind::Terminate:
          line("T");
          running = false;
          break;
        case InputEvent::Kind::Hangup:
          line("H");
          running = false;
          break;
        case InputEvent::Kind::Paste:
          line("P " + std::to_string(ev.paste.lines.size()) + " " + std::to_string(ev.paste.unmapped));
          break;
      }
      // After the hook, which may have drawn or run a shell.
      if (ev.kind != InputEvent::Kind::None) writeSyncMark(log);
    }
  }
  line("end");
  writeSyncMark(log);
  return 0;
}

class BackendPty : public testing::Test {
 protected:
  TempDir dir;
  std::string logPath = dir.path() + "/events";
  PtySession pty;

  // Starts with a key hook that runs the shell on "s" and logs
  // "S <status>", then presses "s" and waits for the shell's prompt. The
  // output mark from before the key; promptShown tells whether it came.
  size_t startShellAtS(const std::string& shell) {
    start(
        [](TerminalBackend& b, const KeyEvent& k, FILE* log) {
          if (k.code == "s") {
            const int status = b.runShell();
            std::fprintf(log, "S %d\n", status);
            std::fflush(log);
          }
          return true;
        },
        sampleFrame(), {{"SHELL", shell}, {"PS1", "prompt> "}});
    const size_t mark = pty.output().size();
    pty.send("s");
    promptShown = pty.waitFor([&] { return pty.outputSince(mark).find("prompt> ") != std::string::npos; }, kGuardMs);
    return mark;
  }
  bool promptShown = false;

  void start(const KeyHook& hook = {}, Frame frame = sampleFrame(),
             std::map<std::string, std::string> env = {}) {
    std::map<std::string, std::string> base = {{"TERM", "xterm-256color"},
                                               {"LANG", "C.UTF-8"},
                                               {"LC_ALL", ""},
                                               {"NO_COLOR", ""},
                                               {"ORVELLED_KEYLOG", dir.path() + "/keys"}};
    for (auto& [k, v] : env) base[k] = v;
    const std::string path = logPath;
    pty.spawn([path, frame, hook] { return runBackendChild(path, frame, hook); }, base);
    ASSERT_TRUE(waitLog("ready", kGuardMs)) << visible(pty.output());
  }

  std::vector<std::string> events() { return orvtest::readLines(logPath); }

  // Also waits for the terminal output the child sent before the line.
  bool waitLog(const std::string& line, int timeoutMs) {
    return pty.waitFor(
               [&] {
                 for (const std::string& l : events())
                   if (l == line) return true;
                 return false;
               },
               timeoutMs) &&
           settled(pty, logPath, timeoutMs);
  }

  // Waits for count events and the terminal output they made.
  bool waitEvents(size_t count) {
    return pty.waitFor([&] { return events().size() >= count; }, kGuardMs) && settled(pty, logPath, kGuardMs);
  }

  // The key lines of the log, without the "K ".
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const std::string& l : events())
      if (l.rfind("K ", 0) == 0) out.push_back(l.substr(2));
    return out;
  }

  void stop() {
    kill(pty.pid(), SIGTERM);
    EXPECT_TRUE(pty.waitExit(kGuardMs).has_value());
  }
};

// A paste is one event however long it is, its bytes never become keys,
// and keys sent right behind it in the same write still arrive as keys.
TEST_F(BackendPty, BracketedPasteIsOneEventAndKeysBehindItStayKeys) {
  start();
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "Zeile mit \x1bx und \x19 \xe2\x98\x83\r\n";
  pty.send("\x1b[200~" + text + "\x1b[201~\x1bOPa");
  ASSERT_TRUE(pty.waitFor([&] { return keys().size() >= 2; }, kGuardMs)) << visible(pty.output());
  std::vector<std::string> pastes;
  for (const std::string& l : events())
    if (l.rfind("P ", 0) == 0) pastes.push_back(l);
  // The snowman stays a character: the document it goes into decides.
  EXPECT_EQ(pastes, (std::vector<std::string>{"P 3001 0"}));
  EXPECT_EQ(keys(), (std::vector<std::string>{tokenOf(ext(59)), tokenOf(chr('a'))}));
  stop();
}

TEST_F(BackendPty, XtermKeySequencesArriveAsDosKeys) {
  start();
  struct Case {
    const char* bytes;
    KeyEvent key;
  } cases[] = {
      {"\x1bOP", ext(59)},          {"\x1bOQ", ext(60)},        {"\x1bOR", ext(61)},
      {"\x1bOS", ext(62)},          {"\x1b[15~", ext(63)},      {"\x1b[17~", ext(64)},
      {"\x1b[18~", ext(65)},        {"\x1b[19~", ext(66)},      {"\x1b[20~", ext(67)},
      {"\x1b[21~", ext(68)},        {"\x1b[1;2Q", ext(85)},     {"\x1b[15;5~", ext(98)},
      {"\x1b[21;3~", ext(113)},     {"\x1b[1;2B", ext(80, 15)}, {"\x1b[1;2A", ext(72, 16)},
      {"\x1b[1;5C", ext(116)},      {"\x1b[1;5D", ext(115)},    {"\x1b[1;5H", ext(119)},
      {"\x1b[1;5F", ext(117)},      {"\x1b[5;5~", ext(132)},    {"\x1b[6;5~", ext(118)},
      {"\x1b\x02", ext(48, 20)},    {"\x1b\x0c", ext(38, 17)},  {"\x1b\x1a", ext(44, 19)},
      {"\x1bOH", ext(71)},          {"\x1b[1~", ext(71)},       {"\x1bOF", ext(79)},
      {"\x1b[4~", ext(79)},         {"\x1b[3~", ext(83)},       {"\x1b[2~", ext(82)},
      {"\x1b[Z", ext(15)},          {"\x1bx", ext(45)},         {"\x1bX", ext(45)},
      {"\x1b" "1", ext(120)},       {"\x1b" "0", ext(129)},     {"\x19", chr(25)},
      {"\r", chr(13)},              {"\t", chr(9)},             {"\x7f", chr(8)},
      {"\x13", chr(19)},            {"\x11", chr(17)},          {"\x1a", chr(26)},
      {"\x03", chr(3)},             {"\xc3\xa4", chr(0x84)},    {"\xc2\xa7", KeyEvent{unicodeKey(U'§')}},
      {"\xe2\x82\xac", KeyEvent{unicodeKey(U'€')}},
  };
  // All in one go, as a fast typist or a paste would send them.
  std::string all;
  std::vector<std::string> want;
  for (const Case& c : cases) {
    all += c.bytes;
    want.push_back(tokenOf(c.key));
  }
  pty.send(all);
  pty.waitFor([&] { return keys().size() >= want.size(); }, kGuardMs);
  EXPECT_EQ(keys(), want);
  // The key log of the backend itself has the same tokens.
  EXPECT_EQ(orvtest::readLines(dir.path() + "/keys"), want);
  stop();
}

TEST_F(BackendPty, EscapeAloneAndBeforeALetterAndUnknownGlyphs) {
  start();
  pty.send("\x1b");
  ASSERT_TRUE(pty.waitFor([&] { return keys().size() == 1; }, kGuardMs));
  EXPECT_EQ(keys()[0], "Esc");
  // The euro sign has no CP437 form: it comes as itself, for the editor to
  // take or refuse, and the letter after it arrives.
  pty.send("\xe2\x82\xac" "a");
  ASSERT_TRUE(pty.waitFor([&] { return keys().size() == 3; }, kGuardMs));
  EXPECT_EQ(keys()[1], "€");
  EXPECT_EQ(keys()[2], "a");
  // ESC O and ESC [ alone, as Alt+O and Alt+[ send them, are one key each.
  pty.send("\x1bO");
  ASSERT_TRUE(pty.waitFor([&] { return keys().size() == 4; }, kGuardMs));
  pty.send("\x1b[");
  ASSERT_TRUE(pty.waitFor([&] { return keys().size() == 5; }, kGuardMs));
  pty.send("\x1b" "b");
  ASSERT_TRUE(pty.waitFor([&] { return keys().size() == 6; }, kGuardMs));
  EXPECT_EQ(keys(), (std::vector<std::string>{"Esc", "€", "a", "Alt+O", tokenOf(ext(26)), "Alt+B"}));
  EXPECT_EQ(pty.bells(), 0);
  stop();
}

TEST_F(BackendPty, GlyphsAndColoursOfEveryCode) {
  Frame f;
  // The codes lie 64 to a row in rows 1 to 4: code 200 is at row 1 + 3, column 1 + 8. The check
  // below uses the same sums, so change both together.
  for (int code = 0; code < 256; ++code)
    f.video.set(1 + code / 64, 1 + code % 64, static_cast<uint8_t>(code), makeAttr(7, 0));
  // Rows 6 to 13 hold one background each, columns 1 to 16 one foreground. Backgrounds end at 7
  // because the top bit of the attribute means blinking.
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) f.video.set(6 + bg, 1 + fg, 'A', makeAttr(fg, bg));
  f.video.set(15, 1, 'B', makeAttr(14 + 16, 4));  // blinking
  // No UTF-8 in the environment: the backend must still show the glyphs.
  start({}, f, {{"LANG", ""}, {"LC_ALL", "C"}});
  for (int code = 0; code < 256; ++code) {
    // A cell that was erased rather than written reads as 0, which counts as a blank here.
    const auto cell = pty.cell(1 + code / 64, 1 + code % 64);
    EXPECT_EQ(static_cast<uint32_t>(cell.ch == 0 ? U' ' : cell.ch), static_cast<uint32_t>(cp437ToUnicode(static_cast<uint8_t>(code))))
        << "code " << code;
  }
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      const auto cell = pty.cell(6 + bg, 1 + fg);
      EXPECT_EQ(cell.fg, term::paletteIndex(fg)) << fg << "/" << bg;
      EXPECT_EQ(cell.bg, term::paletteIndex(bg)) << fg << "/" << bg;
      EXPECT_FALSE(cell.blink);
    }
  // The foreground given was 14 + 16: the 16 becomes the blink bit, and the colour left over is
  // 14.
  EXPECT_TRUE(pty.cell(15, 1).blink);
  EXPECT_EQ(pty.cell(15, 1).fg, term::paletteIndex(14));
  stop();
}

// Characters beyond CP437 reach the terminal as themselves, and a cell
// whose character changes is sent again even where its CP437 stand-in
// stays the same.
TEST_F(BackendPty, CharactersBeyondCp437ShowAsThemselves) {
  const std::u32string row = U"\u20AC \u201E\u201C \u2013 \uFFFD";
  Frame base = sampleFrame();
  for (size_t i = 0; i < row.size(); ++i) {
    const int col = 5 + static_cast<int>(i);
    if (row[i] == U' ')
      base.video.set(3, col, ' ', makeAttr(14, 1));
    else
      base.video.setGlyph(3, col, row[i], '?', makeAttr(14, 1));
  }
  start(
      [base](TerminalBackend& b, const KeyEvent& k, FILE* log) {
        Frame f = base;
        if (k.code == "b") f.video.setGlyph(3, 5, U'\u201E', '?', makeAttr(14, 1));  // the same '?' behind it
        if (k.code == "c") f.video.set(3, 5, '?', makeAttr(14, 1));
        b.present(f.video, f.cursor);
        std::fputs("presented\n", log);
        std::fflush(log);
        return true;
      },
      base);
  const std::string rest = " \u201E\u201C \u2013 \uFFFD";
  EXPECT_EQ(pty.rowText(3).substr(4, 3 + rest.size()), "\u20AC" + rest);
  EXPECT_EQ(pty.cell(3, 5).fg, term::paletteIndex(14));
  EXPECT_EQ(pty.cell(3, 5).bg, term::paletteIndex(1));
  for (const auto& [key, first] : {std::pair{"b", "\u201E"}, std::pair{"c", "?"}, std::pair{"a", "\u20AC"}}) {
    const size_t before = events().size();
    pty.send(key);
    ASSERT_TRUE(waitEvents(before + 2)) << key;
    const std::string want = first + rest;
    EXPECT_EQ(pty.rowText(3).substr(4, want.size()), want) << key;
  }
  stop();
}

TEST_F(BackendPty, PresentSendsOnlyWhatChanged) {
  Frame base = sampleFrame();
  start([base](TerminalBackend& b, const KeyEvent& k, FILE* log) {
    Frame f = base;
    if (k.code == "b") f.video.set(10, 20, 'Z', makeAttr(14, 4));
    if (k.code == "c") f.cursor.col = 30;
    b.present(f.video, f.cursor);
    std::fputs("presented\n", log);
    std::fflush(log);
    return true;
  });
  auto presentAfter = [&](const std::string& key) {
    const size_t mark = pty.output().size();
    const size_t before = events().size();
    pty.send(key);
    waitEvents(before + 2);
    return withoutSyncMarks(pty.outputSince(mark));
  };
  EXPECT_EQ(visible(presentAfter("a")), "");  // the same screen again: nothing at all
  // One cell: a cursor move, two colours, the glyph, the cursor back and
  // curses' closing attribute reset; a repaint would be thousands.
  const std::string oneCell = presentAfter("b");
  EXPECT_LT(oneCell.size(), 64u) << visible(oneCell);
  EXPECT_EQ(pty.cell(10, 20).ch, U'Z');
  EXPECT_EQ(pty.cell(10, 20).bg, term::paletteIndex(4));
  const std::string back = presentAfter("a");
  EXPECT_LT(back.size(), 64u) << visible(back);
  EXPECT_TRUE(pty.cell(10, 20).ch == U' ' || pty.cell(10, 20).ch == 0);
  EXPECT_EQ(pty.cell(10, 20).bg, term::paletteIndex(1));
  const std::string moved = presentAfter("c");
  EXPECT_LT(moved.size(), 12u) << visible(moved);
  EXPECT_EQ(pty.cursorPos(), std::make_pair(5, 30));
  stop();
}

TEST_F(BackendPty, CursorShapeFollowsTheScanLinesOnlyWhenItChanges) {
  start([](TerminalBackend& b, const KeyEvent& k, FILE* log) {
    Frame f = sampleFrame();
    if (k.code == "t") f.cursor.startLine = 0;  // tall
    if (k.code == "i") f.cursor.visible = false;
    b.present(f.video, f.cursor);
    std::fputs("presented\n", log);
    std::fflush(log);
    return true;
  });
  EXPECT_EQ(pty.cursorShape(), 2) << "underline";  // VTERM_PROP_CURSORSHAPE_UNDERLINE
  EXPECT_TRUE(pty.cursorVisible());
  EXPECT_EQ(pty.cursorPos(), std::make_pair(5, 10));
  struct Step {
    const char* key;
    int shape;
    bool visible;
    bool shapeSent;
  } steps[] = {{"t", 1, true, true}, {"t", 1, true, false}, {"u", 2, true, true}, {"i", 2, false, false}};
  for (const Step& s : steps) {
    const size_t mark = pty.output().size();
    const size_t before = events().size();
    pty.send(s.key);
    waitEvents(before + 2);
    const std::string out = pty.outputSince(mark);
    EXPECT_EQ(pty.cursorShape(), s.shape) << s.key;
    EXPECT_EQ(pty.cursorVisible(), s.visible) << s.key;
    EXPECT_EQ(out.find(" q") != std::string::npos, s.shapeSent) << s.key << ": " << visible(out);
  }
  stop();
}

TEST_F(BackendPty, MouseReportsInTheDriverSpace) {
  start();
  const std::string& out = pty.output();
  const size_t curses = out.find("\x1b[?1006;1000h");
  const size_t ours = out.find("\x1b[?1002h");
  ASSERT_NE(ours, std::string::npos) << visible(out);
  if (curses != std::string::npos) {
    EXPECT_GT(ours, curses) << "1002 must follow curses' 1000";
  }
  // SGR reports: press at column 11 row 6, drag one cell right, release;
  // a right press beyond the 80 x 25 area presses nothing.
  pty.send("\x1b[<0;11;6M");
  pty.send("\x1b[<32;12;6M");
  pty.send("\x1b[<0;12;6m");
  pty.send("\x1b[<2;90;30M");
  const std::vector<std::string> want = {"M 80 40 1", "M 88 40 1", "M 88 40 0", "M 88 40 0"};
  auto mice = [&] {
    std::vector<std::string> m;
    for (const std::string& l : events())
      if (l.rfind("M ", 0) == 0) m.push_back(l);
    return m;
  };
  pty.waitFor([&] { return mice().size() >= want.size(); }, kGuardMs);
  EXPECT_EQ(mice(), want);
  stop();
}

TEST_F(BackendPty, SmallTerminalGetsANoteAndNoKeysUntilItGrows) {
  start();
  pty.resize(20, 60);
  ASSERT_TRUE(pty.waitFor(
      [&] {
        for (int r = 1; r <= 5; ++r)
          if (pty.rowText(r).find("zu klein") != std::string::npos) return true;
        return false;
      },
      kGuardMs))
      << visible(pty.output());
  // A sequence the backend drops is logged even on the note: once it is,
  // the letter before it has been read (and refused) too.
  pty.send("a\x1b[E");
  ASSERT_TRUE(pty.waitFor(
      [&] {
        for (const std::string& l : orvtest::readLines(dir.path() + "/keys"))
          if (l == "Verworfen: \\e[E") return true;
        return false;
      },
      kGuardMs))
      << orvtest::readFile(dir.path() + "/keys");
  pty.resize(25, 80);
  // The rows come back one after the other: wait for the note to be gone too.
  auto noteGone = [&] {
    for (int r = 2; r <= 5; ++r)
      if (pty.rowText(r).find("klein") != std::string::npos) return false;
    return true;
  };
  ASSERT_TRUE(pty.waitFor([&] { return pty.rowText(1).rfind(" TITEL", 0) == 0 && noteGone(); }, kGuardMs));
  EXPECT_EQ(pty.cell(1, 2).bg, term::paletteIndex(3));
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(pty.rowText(r).find("klein"), std::string::npos) << r;
  pty.send("b");
  pty.waitFor([&] { return !keys().empty(); }, kGuardMs);
  EXPECT_EQ(keys(), std::vector<std::string>{"b"});
  stop();
}

TEST_F(BackendPty, SignalsAndALostTerminalEndTheWait) {
  struct Case {
    const char* what;
    std::function<void(PtySession&)> act;
    const char* event;
    bool blockHangupSignal;  // then only the failing read can tell
  } cases[] = {
      {"SIGTERM", [](PtySession& p) { kill(p.pid(), SIGTERM); }, "T", false},
      {"SIGHUP", [](PtySession& p) { kill(p.pid(), SIGHUP); }, "H", false},
      {"SIGINT", [](PtySession& p) { kill(p.pid(), SIGINT); }, "T", false},
      {"SIGQUIT", [](PtySession& p) { kill(p.pid(), SIGQUIT); }, "T", false},
      {"closed terminal", [](PtySession& p) { p.hangUp(); }, "H", true},
  };
  for (const Case& c : cases) {
    TempDir d;
    PtySession p;
    const std::string path = d.path() + "/events";
    const bool block = c.blockHangupSignal;
    p.spawn(
        [path, block] {
          if (block) {
            sigset_t hup;
            sigemptyset(&hup);
            sigaddset(&hup, SIGHUP);
            sigprocmask(SIG_BLOCK, &hup, nullptr);
          }
          return runBackendChild(path, sampleFrame(), {});
        },
        {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(p.waitFor([&] { return !orvtest::readLines(path).empty(); }, kGuardMs)) << c.what;
    c.act(p);
    EXPECT_EQ(p.waitExit(kGuardMs), std::optional<int>(0)) << c.what;
    EXPECT_EQ(orvtest::readLines(path), (std::vector<std::string>{"ready", c.event, "end"})) << c.what;
  }
}

TEST(BackendPtyTerminals, ColourAndMonochromeTerminals) {
  struct Case {
    const char* term;
    const char* noColour;
    const char* bios;  // what the BIOS data area reads
    int titleBg;       // palette index on the title row, -1 none
    bool reverse;      // a background shown as reverse video
  } cases[] = {
      {"xterm-256color", "", "3D4 16 0 21", term::paletteIndex(3), false},
      {"tmux-256color", "", "3D4 16 0 21", term::paletteIndex(3), false},
      {"xterm", "", "3D4 16 0 21", 6, false},  // 8 colours: CGA cyan is ANSI 6
      {"xterm-256color", "1", "3B4 14 0 31", -1, true},
      {"vt100", "", "3B4 14 0 31", -1, true},
      {"dumb", "", "3B4 14 0 31", -1, true},  // driven as a vt100, still a full screen
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.term) + (*c.noColour ? " NO_COLOR" : "");
    TempDir d;
    PtySession p;
    const std::string path = d.path() + "/events";
    p.spawn(
        [path] {
          return runBackendChild(path, sampleFrame(), {}, [](TerminalBackend& b, FILE* log) {
            const BiosFacts f = b.bios();
            std::fprintf(log, "B %X %d %d %X\n", f.crtcPort, f.charHeight, f.switchSettings, f.equipmentWord);
          });
        },
        {{"TERM", c.term}, {"NO_COLOR", c.noColour}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(p.waitFor([&] { return orvtest::readLines(path).size() >= 2; }, kGuardMs)) << what;
    ASSERT_TRUE(settled(p, path, kGuardMs)) << what;
    EXPECT_EQ(orvtest::readLines(path)[0], std::string("B ") + c.bios) << what;
    EXPECT_EQ(p.rowText(1).rfind(" TITEL", 0), 0u) << what << ": " << p.rowText(1);
    EXPECT_EQ(p.cell(1, 2).bg, c.titleBg) << what;
    EXPECT_EQ(p.cell(3, 3).reverse, c.reverse) << what;
    kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.waitExit(kGuardMs), std::optional<int>(0)) << what;
  }
}

// A terminal with 24-bit colour, described like xterm-direct: values below
// 8 select the ANSI colours, others are RGB.
const char* kDirectTerminfo =
    "orv-direct|xterm with direct colour,\n"
    "\tcolors#0x1000000, pairs#0x10000, RGB,\n"
    "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m,\n"
    "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m,\n"
    "\tuse=xterm-256color,\n";

TEST(BackendPtyTerminals, DirectColourGetsTheExactCgaRgb) {
  TempDir d;
  {
    FILE* src = std::fopen((d.path() + "/orv-direct.src").c_str(), "w");
    std::fputs(kDirectTerminfo, src);
    std::fclose(src);
  }
  // A 256-colour entry whose terminal says in COLORTERM that it has 24-bit
  // colour, as most emulators do, and an entry with 24-bit colours.
  std::vector<std::map<std::string, std::string>> terminals = {
      {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}},
      // An emulator whose own entry this system lacks.
      {{"TERM", "orv-no-such-terminal"}, {"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}},
  };
  const std::string tic = "tic -x -o " + d.path() + "/terminfo " + d.path() + "/orv-direct.src 2>&1";
  if (std::system(tic.c_str()) == 0)
    terminals.push_back({{"TERM", "orv-direct"}, {"TERMINFO", d.path() + "/terminfo"}, {"LANG", "C.UTF-8"}});
  Frame f;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) f.video.set(1 + bg, 1 + fg, 'A', makeAttr(fg, bg));
  // Black may be one step off zero, never an ANSI colour.
  const auto near = [](int got, uint32_t want) {
    if (got < 0) return false;
    for (int shift : {0, 8, 16}) {
      const int a = (got >> shift) & 255, b = static_cast<int>((want >> shift) & 255);
      if (a - b > 1 || b - a > 1) return false;
    }
    return true;
  };
  for (const auto& env : terminals) {
    const std::string what = env.at("TERM");
    PtySession p;
    const std::string path = d.path() + "/events-" + what;
    p.spawn([path, f] { return runBackendChild(path, f, {}); }, env);
    ASSERT_TRUE(p.waitFor([&] { return !orvtest::readLines(path).empty(); }, kGuardMs)) << what;
    ASSERT_TRUE(settled(p, path, kGuardMs)) << what;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg) {
        const auto cell = p.cell(1 + bg, 1 + fg);
        EXPECT_TRUE(near(cell.fgRgb, term::cgaRgb(fg)))
            << what << " " << fg << "/" << bg << " fg " << std::hex << cell.fgRgb;
        EXPECT_TRUE(near(cell.bgRgb, term::cgaRgb(bg)))
            << what << " " << fg << "/" << bg << " bg " << std::hex << cell.bgRgb;
      }
    kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.waitExit(kGuardMs), std::optional<int>(0)) << what;
  }
}

TEST_F(BackendPty, EndRestoresTheTerminal) {
  start([](TerminalBackend&, const KeyEvent& k, FILE*) { return k.code != "q"; });
  pty.send("q");
  ASSERT_TRUE(waitLog("end", kGuardMs));
  ASSERT_TRUE(pty.waitExit(kGuardMs).has_value());
  const std::string& out = pty.output();
  const size_t lastEnter = out.rfind("\x1b[?1049h");
  const size_t mouseOff = out.rfind("\x1b[?1002l");
  const size_t normal = out.rfind("\x1b[?1049l");
  const size_t shape = out.rfind("\x1b[0 q");
  ASSERT_NE(lastEnter, std::string::npos);
  EXPECT_NE(mouseOff, std::string::npos);
  EXPECT_NE(shape, std::string::npos);
  ASSERT_NE(normal, std::string::npos);
  EXPECT_GT(mouseOff, lastEnter);
  EXPECT_GT(normal, mouseOff);
  EXPECT_GT(normal, shape);
}

TEST_F(BackendPty, CrashSignalRestoresTheTerminalAndStillKills) {
  start();
  const size_t mark = pty.output().size();
  kill(pty.pid(), SIGBUS);
  const auto status = pty.waitExit(kGuardMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 128 + SIGBUS);
  const std::string out = pty.outputSince(mark);
  // metaSendsEscape too, which the terminal had off (libvterm does not know it).
  for (const char* seq : {"\x1b[?1002l", "\x1b[?2004l", "\x1b[0 q", "\x1b[?1049l", "\x1b[0m", "\x1b[?25h",
                          "\x1b[?1036l"})
    EXPECT_NE(out.find(seq), std::string::npos) << visible(seq) << " in " << visible(out);
}

TEST_F(BackendPty, ShellRunsInNormalModeAndTheScreenComesBack) {
  const size_t mark = startShellAtS("/bin/sh");
  ASSERT_TRUE(promptShown) << visible(pty.outputSince(mark));
  const std::string before = pty.outputSince(mark);
  EXPECT_NE(before.find("\x1b[?1002l"), std::string::npos) << visible(before);
  EXPECT_NE(before.find("\x1b[?1049l"), std::string::npos) << visible(before);
  // Cooked mode: the shell echoes and reads a line.
  const size_t shellMark = pty.output().size();
  pty.send("echo hallo-$((40+2)); exit 3\r");
  // The status is logged once the screen is back, so all the shell wrote
  // and the editor's screen are in the output by then.
  ASSERT_TRUE(waitLog("S 3", kGuardMs)) << visible(pty.outputSince(shellMark));
  const std::string after = pty.outputSince(shellMark);
  EXPECT_NE(after.find("hallo-42"), std::string::npos) << visible(after);
  EXPECT_NE(after.find("\x1b[?1049h"), std::string::npos) << visible(after);
  EXPECT_NE(after.find("\x1b[?1002h"), std::string::npos) << visible(after);
  EXPECT_EQ(pty.rowText(1).rfind(" TITEL", 0), 0u) << pty.rowText(1);
  // Keys are the editor's again, Ctrl+C included.
  pty.send("\x03");
  ASSERT_TRUE(pty.waitFor([&] { return keys().size() >= 2; }, kGuardMs));
  EXPECT_EQ(keys().back(), "Strg+C");
  stop();
}

// A terminal may report any size, while the editor runs and while a shell
// has it; sizes beyond what curses can hold must not bring it down.
TEST_F(BackendPty, AHugeReportedSizeDuringTheShellOrAfterIsSurvived) {
  const size_t mark = startShellAtS("/bin/sh");
  ASSERT_TRUE(promptShown) << visible(pty.outputSince(mark));
  pty.reportSize(40000, 100);
  pty.send("exit 0\r");
  ASSERT_TRUE(waitLog("S 0", kGuardMs)) << visible(pty.outputSince(mark));
  pty.reportSize(100, 40000);
  pty.send("x");
  ASSERT_TRUE(pty.waitFor([&] { return !keys().empty() && keys().back() == "x"; }, kGuardMs));
  pty.reportSize(25, 80);
  pty.send("y");
  ASSERT_TRUE(pty.waitFor([&] { return keys().back() == "y"; }, kGuardMs));
  EXPECT_EQ(pty.rowText(1).rfind(" TITEL", 0), 0u) << pty.rowText(1);
  stop();
}

TEST_F(BackendPty, AShellThatCannotBeStartedFallsBackToBinSh) {
  const size_t mark = startShellAtS("/nonexistent/sh");
  ASSERT_TRUE(promptShown) << visible(pty.outputSince(mark));
  pty.send("exit 5\r");
  EXPECT_TRUE(waitLog("S 5", kGuardMs)) << visible(pty.outputSince(mark));
  stop();
}

}  // namespace
