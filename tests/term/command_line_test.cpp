// The program started as a shell user starts it: --help and --version in a
// pipe and on the terminal, input from a pipe and output into a file, and a
// Linux-style option the editor does not know.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pty.h"

namespace {

using orvtest::kGuardMs;
using orvtest::PtySession;
using orvtest::readFile;
using orvtest::TempDir;
using orvtest::visible;

const std::string kShipped = std::string(ORV_SOURCE_DIR) + "/data";

// A program directory of its own, so that a rescue copy would show.
struct Scratch {
  TempDir root;
  std::string program = root.path() + "/programm";
  std::string work = root.path() + "/texte";
  Scratch() {
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(work);
    for (const char* name : {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"})
      std::filesystem::copy_file(kShipped + "/" + name, program + "/" + name);
  }
  std::map<std::string, std::string> env() const {
    return {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"ORVELLED", program},
            {"ORVELLED_MEM", "16M"}};
  }
  // Every file that is neither shipped nor made by the test.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> found;
    for (const std::string& dir : {program, work})
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("ORVELLED.", 0) != 0 && name != "ausgabe" && name != "eingabe") found.push_back(name);
      }
    return found;
  }
};

struct Redirect {
  std::string stdinFile;   // empty: the terminal
  std::string stdoutFile;  // empty: the terminal
};

// The editor on the pseudo-terminal with standard input and output taken
// from files as a shell would set them up.
void spawnEditor(PtySession& pty, const Scratch& at, const std::vector<std::string>& args, const Redirect& r) {
  pty.spawn(
      [&]() -> int {
        if (chdir(at.work.c_str()) != 0) return 126;
        if (!r.stdinFile.empty()) {
          const int fd = open(r.stdinFile.c_str(), O_RDONLY);
          if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) return 126;
        }
        if (!r.stdoutFile.empty()) {
          const int fd = open(r.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) return 126;
        }
        std::vector<char*> argv{const_cast<char*>(ORV_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ORV_BINARY, argv.data());
        return 127;
      },
      at.env());
}

std::string screenText(const PtySession& pty) {
  std::string s;
  for (int r = 1; r <= 25; ++r) s += pty.rowText(r) + "\n";
  return s;
}

TEST(LinuxOptions, HelpAndVersionGoToStandardOutputWithoutTheTerminal) {
  struct Case {
    std::vector<std::string> args;
    bool help;  // else the version
  } cases[] = {
      {{"--help"}, true},
      {{"/M", "--version"}, false},
      {{"BRIEF.TXT", "--help", "--version"}, true},  // the first one counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Scratch at;
    const std::string out = at.work + "/ausgabe";
    PtySession pty;
    spawnEditor(pty, at, c.args, {"/dev/null", out});
    EXPECT_EQ(pty.waitExit(kGuardMs), std::optional<int>(0));
    const std::string text = readFile(out);
    if (c.help) {
      EXPECT_EQ(text.rfind("Aufruf von ORVELL-EDT mit:\n\n  OE [/F|M] [Dateiname]\n", 0), 0u) << text;
      EXPECT_NE(text.find("\n  Sie k\xC3\xB6nnen entweder '/F' oder '/M' angeben.\n"), std::string::npos) << text;
      EXPECT_NE(text.find("\n  z.B.      OE /M BRIEF.TXT  oder OE BRIEF.TXT /M.\n"), std::string::npos);
      // Ends with the text; nothing waits for a key.
      const std::string last = "\n  von ORVELL-EDT keine anderen Programme direkt aufrufen!\n";
      EXPECT_TRUE(text.size() > last.size() && text.substr(text.size() - last.size()) == last) << text;
      EXPECT_EQ(text.find("Taste"), std::string::npos);
    } else {
      EXPECT_EQ(text, std::string("orvelled (ORVELL-EDT) ") + ORV_VERSION + "\n");
    }
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << visible(text);
    // The terminal was not touched: no mode, no screen, no message.
    EXPECT_EQ(pty.output(), "") << visible(pty.output());
    EXPECT_TRUE(at.leftovers().empty());
  }
}

TEST(LinuxOptions, HelpOnTheTerminalIsPlainLines) {
  Scratch at;
  PtySession pty;
  spawnEditor(pty, at, {"--help"}, {});
  EXPECT_EQ(pty.waitExit(kGuardMs), std::optional<int>(0));
  EXPECT_EQ(pty.output().find('\x1b'), std::string::npos) << visible(pty.output());
  EXPECT_EQ(pty.rowText(1).rfind("Aufruf von ORVELL-EDT mit:", 0), 0u) << screenText(pty);
  EXPECT_EQ(pty.rowText(10).rfind("  Sie k\xC3\xB6nnen entweder", 0), 0u) << screenText(pty);
}

TEST(NoTerminal, PipeOrFileEndsAtOnceWithAMessageAndLeavesNothing) {
  struct Case {
    const char* what;
    bool pipedIn, redirectedOut;
    const char* message;
  } cases[] = {
      {"echo hallo | orvelled", true, false, "die Standardeingabe ist umgeleitet."},
      {"orvelled > datei", false, true, "die Standardausgabe ist umgeleitet."},
      {"orvelled < eingabe > datei", true, true, "Standardeingabe und -ausgabe sind umgeleitet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch at;
    const std::string in = at.work + "/eingabe";
    const std::string out = at.work + "/ausgabe";
    // Keys that would change the text and end the editor without saving.
    std::ofstream(in, std::ios::binary) << "hallo\r\x1bx";
    PtySession pty;
    spawnEditor(pty, at, {}, {c.pipedIn ? in : "", c.redirectedOut ? out : ""});
    EXPECT_EQ(pty.waitExit(kGuardMs), std::optional<int>(1));
    // One line on standard error (here the terminal), nothing else on it.
    const std::string line = std::string("ORVELL-EDT l\xC3\xA4uft nur in einem Terminal: ") + c.message;
    EXPECT_EQ(pty.output(), line + "\r\n") << visible(pty.output());
    if (c.redirectedOut) {
      EXPECT_EQ(readFile(out), "");
    }
    EXPECT_TRUE(at.leftovers().empty()) << at.leftovers().front();
  }
}

TEST(LinuxOptions, UnknownLongOptionShowsTheUsageScreenButAFileOfThatNameOpens) {
  Scratch at;
  {
    PtySession pty;
    spawnEditor(pty, at, {"--farbe"}, {});
    ASSERT_TRUE(pty.waitFor([&] { return pty.rowText(21).find("Taste dr\xC3\xBC" "cken") != std::string::npos; },
                            kGuardMs))
        << screenText(pty);
    EXPECT_EQ(pty.rowText(1).rfind("Aufruf von ORVELL-EDT mit:", 0), 0u);
    pty.send(" ");
    EXPECT_EQ(pty.waitExit(kGuardMs), std::optional<int>(1));
    EXPECT_TRUE(at.leftovers().empty()) << at.leftovers().front();
  }
  std::ofstream(at.work + "/--notiz.txt", std::ios::binary) << "meine Notiz\n";
  PtySession pty;
  spawnEditor(pty, at, {"--notiz.txt"}, {});
  ASSERT_TRUE(pty.waitFor([&] { return screenText(pty).find("meine Notiz") != std::string::npos; }, kGuardMs))
      << screenText(pty);
  pty.send("\x1bx");
  EXPECT_EQ(pty.waitExit(kGuardMs), std::optional<int>(0)) << screenText(pty);
}

}  // namespace
