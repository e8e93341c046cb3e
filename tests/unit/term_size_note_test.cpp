// The note of a terminal that is too small: it fits whatever width the
// terminal has, keeps the commands whole where they fit, and offers the
// key only where the terminal takes the request.
#include "platform/terminal/term_size_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::term {
namespace {

size_t characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(SizeNoteText, FitsTheTerminalAndKeepsTheCommandsWhole) {
  for (int cols : {80, 50, 30, 12}) {
    SCOPED_TRACE(cols);
    const std::vector<std::string> lines = sizeNoteLines(cols, 24, SizeOffer::Offered, 25, 80);
    for (const std::string& l : lines) EXPECT_LE(characters(l), static_cast<size_t>(cols)) << l;
    if (cols < 50) continue;
    for (const char* command : {"xterm -geometry 80x25", "tmux resize-window -y 25", "printf '\\e[8;25;80t'"})
      EXPECT_NE(joined(lines).find(command), std::string::npos) << command << "\n" << joined(lines);
  }
  // A terminal of few rows gets what fits, from the top.
  const std::vector<std::string> three = sizeNoteLines(80, 3, SizeOffer::Offered, 25, 80);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].rfind("Das Terminal ist zu klein.", 0), 0u);
}

TEST(SizeNoteText, KeyLineFollowsTheStateOfTheRequest) {
  struct Case {
    SizeOffer offer;
    const char* says;  // nullptr: nothing after the commands
  } cases[] = {
      {SizeOffer::None, nullptr},
      {SizeOffer::Offered, "Eingabetaste: das Fenster jetzt auf 100\u00A0x\u00A030 Zeichen stellen"},
      {SizeOffer::Asked, "gebeten, das Fenster auf 100\u00A0x\u00A030 Zeichen zu stellen"},
      {SizeOffer::Ignored, "hat seine Gr\u00F6\u00DFe nicht ge\u00E4ndert"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = sizeNoteLines(100, 20, c.offer, 30, 100);
    const std::string all = joined(lines);
    if (c.says) {
      EXPECT_NE(all.find(c.says), std::string::npos) << all;
    } else {
      EXPECT_NE(lines.back().find("printf"), std::string::npos) << all;
    }
  }
}

TEST(SizeNoteText, RequestOnlyWhereTheTerminalTakesIt) {
  struct Case {
    const char* term;
    bool multiplexer;
    bool takes;
  } cases[] = {
      {"xterm", false, true},          {"xterm-256color", false, true}, {"xterm-direct", false, true},
      {"xterm-256color", true, false},  // inside tmux or screen
      {"xterm-kitty", false, false},    {"screen-256color", false, false}, {"tmux-256color", false, false},
      {"linux", false, false},          {"vt100", false, false},           {nullptr, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(takesSizeRequest(c.term, c.multiplexer), c.takes) << (c.term ? c.term : "(none)") << c.multiplexer;
  EXPECT_EQ(sizeRequest(25, 80), "\x1b[8;25;80t");
}

}  // namespace
}  // namespace orv::term
