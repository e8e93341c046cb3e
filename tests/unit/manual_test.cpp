// The shipped manual against the rules of the viewer and against the shipped
// configuration: a manual that names a key the configuration does not bind
// sends the user to the wrong key.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/key_codes.h"
#include "core/editor_state.h"
#include "editor_fixture.h"
#include "ui/help_viewer.h"

namespace orv {
namespace {

std::string readShipped(const std::string& name) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Lines of a CR LF file, without their terminators.
std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string firstWord(const std::string& s) {
  const std::string t = trim(s);
  return t.substr(0, t.find(' '));
}

struct Shipped {
  std::string manualBytes = readShipped("ORVELLED.DOC");
  std::vector<std::string> manual = crlfLines(manualBytes);
  std::vector<std::string> text = manualTextLines(manual);
};

TEST(ShippedManual, FileFormat) {
  Shipped m;
  ASSERT_FALSE(m.manualBytes.empty());
  EXPECT_EQ(m.manualBytes.substr(m.manualBytes.size() - 2), "\r\n");
  for (size_t i = 0; i < m.manual.size(); ++i) {
    const std::string& l = m.manual[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + l);
    EXPECT_LE(l.size(), 78u);
    // A lone CR or LF would split the line in the viewer; Ctrl+Z ends the
    // file for the reader and would cut the manual short.
    for (char c : l) {
      EXPECT_NE(c, '\r');
      EXPECT_NE(c, '\n');
      EXPECT_NE(c, '\x1a');
      EXPECT_NE(c, '\0');
      EXPECT_NE(c, '\t');
    }
  }
}

TEST(ShippedManual, HeaderEndsWithTheLengthLine) {
  Shipped m;
  size_t header = 0;
  while (header < m.manual.size() && m.manual[header].find("L\x84nge=") == std::string::npos) ++header;
  ASSERT_LT(header, m.manual.size()) << "no L\x84nge= line";
  EXPECT_TRUE(std::regex_match(m.manual[header], std::regex("L\x84nge= {1,6}[0-9]{1,6}")))
      << m.manual[header];
  EXPECT_EQ(m.manual[header].size(), std::string("L\x84nge= ").size() + 6) << "number right-aligned in six";
  // The text behind the header is everything the viewer shows, more than
  // one page of it.
  EXPECT_EQ(m.text.size(), m.manual.size() - header - 1);
  EXPECT_GT(m.text.size(), 21u);
}

// The configuration as the editor reads it, plus the raw entry lines.
struct Configuration : testing_editor::TestEditor<> {
  std::vector<std::string> entries;  // entry n at index n - 1

  Configuration() {
    const std::vector<std::string> lines = crlfLines(readShipped("ORVELLED.CFG"));
    size_t i = 0;
    while (i < lines.size() && lines[i].compare(0, 7, "ANFANG:") != 0) ++i;
    for (++i; i < lines.size(); ++i) {
      entries.push_back(lines[i]);
      if (lines[i].compare(0, 5, "ENDE:") == 0) break;
    }
    // An error box would end the script.
    adoptConfigReading(s, interpretConfigEntries(entries, s.config, s.colours));
  }

  bool bindsAnyCommand(const KeyCode& k) const {
    for (int n = 1; n <= 55; ++n)
      if (s.config.*keyEntry(n) == k) return true;
    // The keys of the lines after the entry block, as they are without them.
    return k == s.config.keySpellMarks || k == s.config.keySpellSuggest;
  }
};

// A key as the manual writes it: a configuration key name, or a single
// character for the sub-commands after a prefix key.
std::optional<KeyCode> manualKey(const std::string& name) {
  if (name.size() == 1) return KeyCode(name);
  return parseKeyEntry(name + " ").key;
}

TEST(ShippedManual, EntryRowsShowTheShippedConfiguration) {
  Shipped m;
  Configuration cfg;
  ASSERT_EQ(cfg.entries.size(), 116u) << "115 entries and ENDE:";

  // "  35: F2        Speichern": entry number, shipped value, text.
  const std::regex row(R"(^ *([0-9]{1,3}): (\S+)( .*)?$)");
  std::set<int> seen;
  int rows = 0;
  for (const std::string& line : m.text) {
    std::smatch mt;
    if (!std::regex_match(line, mt, row)) continue;
    ++rows;
    const int n = std::stoi(mt[1]);
    const std::string value = mt[2];
    SCOPED_TRACE(line);
    ASSERT_TRUE(n >= 1 && n <= 115);
    seen.insert(n);
    const std::string& raw = cfg.entries[static_cast<size_t>(n - 1)];
    if (n <= 55) {
      const std::optional<KeyCode> key = manualKey(value);
      ASSERT_TRUE(key.has_value()) << value << " is no key name";
      EXPECT_EQ(*key, cfg.s.config.*keyEntry(n))
          << "entry " << n << " binds " << keyName(cfg.s.config.*keyEntry(n), 0) << " (" << raw << ")";
    } else if (n <= 78) {
      EXPECT_EQ(value, std::to_string(cfg.s.config.colours.*colourEntry(n)));
    } else if (n <= 95) {
      EXPECT_EQ(value, firstWord(raw));
    } else {
      // Program pairs: a directory in columns 1..50, then a file name in 1..22.
      const std::string v = trim(raw.substr(0, n % 2 == 0 ? 50 : 22));
      EXPECT_EQ(value, v.empty() ? "(leer)" : v);
    }
  }
  EXPECT_GT(rows, 115);
  for (int n = 1; n <= 115; ++n) EXPECT_TRUE(seen.count(n)) << "entry " << n << " is not described";
}

TEST(ShippedManual, KeysNamedInTheTextAreTheConfiguredOnes) {
  Shipped m;
  Configuration cfg;
  // "(Taste F2, Eintrag 35)" in running text.
  const std::regex cite(R"(\(Taste (\S+), Eintrag ([0-9]{1,3})\))");
  int cites = 0;
  for (const std::string& line : m.text) {
    for (std::sregex_iterator it(line.begin(), line.end(), cite), end; it != end; ++it) {
      ++cites;
      SCOPED_TRACE(line);
      const int n = std::stoi((*it)[2]);
      ASSERT_TRUE(n >= 1 && n <= 55);
      const std::optional<KeyCode> key = manualKey((*it)[1]);
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(*key, cfg.s.config.*keyEntry(n)) << "entry " << n;
    }
  }
  EXPECT_GT(cites, 5);
}

// Every other configurable key name in the text must at least be a command
// key of the configuration; a stale or mistyped key shows up here.
TEST(ShippedManual, NoKeyNameWithoutACommand) {
  Shipped m;
  Configuration cfg;
  // Strg+U types the section sign; it is named as such, not as a command.
  // Strg+C ends from the note of a terminal too small, where no command runs.
  const std::set<std::string> typed = {"Strg+U", "Strg+C"};
  // Fixed keys beyond the configured ones: Alt+S switches hyphenation.
  const std::set<std::string> fixedKeys = {"Alt+S"};
  const std::regex fixedCombos(R"(Strg\+Alt\+[A-Z])");
  const std::regex keyName(
      R"((?:Strg|Shift|Alt)\+F(?:10|[1-9])(?![0-9])|\bF(?:10|[1-9])(?![0-9A-Za-z])|(?:Strg|Alt)\+[A-Z](?![A-Za-z_])|Strg\+(?:Pos1|Ende|Bild_hoch|Bild_runter|Cursor_links|Cursor_rechts))");
  int names = 0;
  for (const std::string& raw : m.text) {
    const std::string line = std::regex_replace(raw, fixedCombos, "");
    for (std::sregex_iterator it(line.begin(), line.end(), keyName), end; it != end; ++it) {
      const std::string name = it->str();
      if (typed.count(name) || fixedKeys.count(name)) continue;
      ++names;
      const std::optional<KeyCode> key = manualKey(name);
      ASSERT_TRUE(key.has_value()) << name;
      EXPECT_TRUE(cfg.bindsAnyCommand(*key)) << name << " in: " << raw;
    }
  }
  EXPECT_GT(names, 50);
}

}  // namespace
}  // namespace orv
