/*
 * Checks the way from the lines of ORVELLED.CFG to the editor's settings. interpretConfigEntries()
 * reads numbered entries, readConfigText() first finds them between the markers ANFANG: and ENDE:,
 * adoptConfigReading() shows the errors and takes the result over, and loadConfig() does it all
 * from a file on disk. The tests of single entries mostly start from a valid list, replace a few
 * lines by number, and compare the settings and the numbers of the reported entries. Where boxes
 * matter, a scripted editor supplies the keys and records what was shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "config/config_file.h"
#include "config/key_codes.h"
#include "config/shipped_config.h"
#include "core/editor_state.h"
#include "app/program_flow.h"
#include "editor_fixture.h"
#include "scratch_fs.h"
#include "ui/runtime_errors.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

// Editor on a scripted backend that can count error boxes and read the text of the last one. The
// beep count is not reset between calls, so an Editor is good for one boxesShown() call.
struct Editor : testing_editor::TestEditor<> {
  using TestEditor::TestEditor;

  // Runs f with answers for exactly `boxes` error boxes queued and returns
  // how many boxes were shown (each one beeps).
  int boxesShown(int boxes, const std::function<void()>& f) {
    // One Enter closes one box. If more boxes come up than keys were queued, the script runs dry
    // and ScriptFinished ends the call.
    for (int i = 0; i < boxes; ++i) backend.pushKey(KeyEvent{"\r"});
    try {
      f();
    } catch (const ScriptFinished&) {
      ADD_FAILURE() << "more than " << boxes << " error boxes";
      // One more than expected, so that the caller's comparison fails as well.
      return boxes + 1;
    }
    return backend.beeps;
  }
  // Text inside the last box the user saw, up to its right border.
  std::string lastBoxText() const {
    std::string row;
    // The text starts at column 6 of row 18. The cells hold CP437 codes, where 0xBA is the double
    // vertical line of the border; if the row has none, find() gives npos and the text runs on to
    // column 80.
    for (int col = 6; col <= 80; ++col) row += static_cast<char>(backend.lastVideo.ch(18, col));
    return row.substr(0, row.find('\xBA'));
  }
};

// The entry numbers of the errors, in reading order.
std::vector<int> errorLines(const ConfigReading& r) {
  std::vector<int> lines;
  for (const ConfigError& e : r.errors) lines.push_back(e.line);
  return lines;
}

// Entry lines that are all valid: Strg+A..Z, Alt+A..Z, F1..F3 as keys 1..55
// (all different), light grey colours, ordinary settings, no programs.
std::vector<std::string> validEntries() {
  // The position in the list is the entry number minus one, so the groups below must keep their
  // order and their size: keys 1..55, colours 56..78, settings 79..95, programs 96..115, and ENDE:
  // as 116.
  std::vector<std::string> e;
  for (char c = 'A'; c <= 'Z'; ++c) e.push_back(std::string("Strg+") + c + " Taste");
  for (char c = 'A'; c <= 'Z'; ++c) e.push_back(std::string("Alt+") + c + " Taste");
  for (int f = 1; f <= 3; ++f) e.push_back("F" + std::to_string(f) + " Taste");
  for (int n = 56; n <= 78; ++n) e.push_back("7 Farbe");
  // Entries 79..95 in order: 79 is the printer, 84 the right margin with the value 79, and 95 the
  // last N.
  for (const char* v : {"1", "1", "60", "0", "0", "79", "10", "1", "10", "800", "ORVELLED",
                        ".ASC", "J", "N", "J", "N", "N"})
    e.push_back(std::string(v) + " Einstellung");
  // Twenty empty lines are ten program pairs of two lines each.
  for (int n = 96; n <= 115; ++n) e.push_back("");
  e.push_back("ENDE:");
  return e;
}

// Builds the valid list with some lines replaced. Entry numbers count from 1 and must lie in
// 1..116: entry 84 is e[83].
std::vector<std::string> withEntries(std::vector<std::pair<int, std::string>> changes) {
  std::vector<std::string> e = validEntries();
  for (auto& [n, line] : changes) e[static_cast<size_t>(n - 1)] = line;
  return e;
}

TEST(ConfigEntries, ValidEntriesGiveNoError) {
  const ConfigReading r = interpretConfigEntries(validEntries());
  EXPECT_TRUE(r.errors.empty());
  const EditorConfig& c = r.config;
  EXPECT_EQ(c.keyDeleteLine, KeyCode("\x01"));
  // Alt+X stands in entry 50 (27 for Alt+A plus 23) and F3 in entry 55 with scan code 61, so these
  // checks cover the order of the entries as well as the decoding of the keys.
  EXPECT_EQ(c.keyWordRight, extendedKey(letterScanCode('X')));
  EXPECT_EQ(c.keyDocEnd, extendedKey(61));
  EXPECT_EQ(c.colours.colorListBg, 7);
  // The entry says 79; the setting is one less than the column in the file.
  EXPECT_EQ(c.rightMargin, 78);
  EXPECT_EQ(c.helpFileBase, "ORVELLED");
}

using Getter = std::string (*)(const EditorConfig&);
std::string str(int v) { return std::to_string(v); }

// Tries good, borderline and bad values for entries 79..95. Bad values are treated in two ways:
// 79..84, 89, 90, 94 and 95 report an error, while 85..88, 91 and 92 quietly take their fallback.
TEST(ConfigEntries, PrinterPageAndOptionChecks) {
  // The getters turn settings of different types into text, so that one table can hold numbers,
  // names and flags.
  const Getter port = [](const EditorConfig& c) { return c.printerPort; };
  const Getter paper = [](const EditorConfig& c) { return str(c.paperType); };
  const Getter lines = [](const EditorConfig& c) { return str(c.linesPerPage); };
  const Getter top = [](const EditorConfig& c) { return str(c.topMargin); };
  const Getter left = [](const EditorConfig& c) { return str(c.leftMargin); };
  const Getter right = [](const EditorConfig& c) { return str(c.rightMargin); };
  const Getter saver = [](const EditorConfig& c) { return str(c.screenSaverMinutes); };
  const Getter cursor = [](const EditorConfig& c) { return str(c.cursorShapeMode); };
  const Getter bell = [](const EditorConfig& c) { return str(c.bellDistance); };
  // Values are rounded to whole hertz: 440.4 gives 440 and 440.5 gives 441. Of the limits tried,
  // 50 and 999 are taken, while 20 and 1000 give 500.
  const Getter freq = [](const EditorConfig& c) { return str(c.bellFrequency); };
  // The name comes from the first eight characters, without the blanks around it: LANGERNAME gives
  // LANGERNA, and nine blanks before a word leave no name, which is an error.
  const Getter help = [](const EditorConfig& c) { return c.helpFileBase; };
  const Getter ext = [](const EditorConfig& c) { return c.defaultExtension; };
  const Getter backup = [](const EditorConfig& c) { return std::string(c.makeBackup ? "J" : "N"); };
  const Getter keep = [](const EditorConfig& c) { return std::string(c.keepMarginOnPlainSave ? "J" : "N"); };
  const Getter rewrap = [](const EditorConfig& c) { return std::string(c.rewrapOnMarginChange ? "J" : "N"); };
  // The letter is turned into a column: N gives 1 and e gives 10. An X is an error here because
  // the setting is still 0.
  const Getter sort = [](const EditorConfig& c) { return str(c.fileListSortColumn); };
  const Getter toDir = [](const EditorConfig& c) { return std::string(c.exitToProgramDir ? "ja" : "nein"); };
  struct Case {
    // Replacements for the valid list. A row may hold two, because the right margin is checked
    // against the left one read before it.
    std::vector<std::pair<int, std::string>> lines;
    Getter get;
    // Example for entry 84: the right margin must be at least 21 more than the left one. With a
    // left margin of 10, 31 is taken and stored as 30, but 30 is refused and gives 78. A written
    // 80 is taken and cut to 78 without an error.
    const char* expected;
    std::vector<int> errors;  // entry numbers
  } cases[] = {
      {{{79, "2 Drucker"}}, port, "LPT2:", {}},
      {{{79, "3"}}, port, "LPT3:", {}},
      {{{79, "4 Drucker"}}, port, "LPT1:", {79}},
      {{{79, "0"}}, port, "LPT1:", {79}},
      {{{79, " 2"}}, port, "LPT1:", {79}},  // the digit must be the first character
      {{{79, ""}}, port, "LPT1:", {79}},
      {{{80, "2 Endlos"}}, paper, "2", {}},
      {{{80, "3"}}, paper, "1", {80}},
      {{{80, "0"}}, paper, "1", {80}},
      {{{81, "2"}}, lines, "2", {}},
      {{{81, "  72 Zeilen"}}, lines, "72", {}},
      {{{81, "1"}}, lines, "60", {81}},
      {{{81, "Zeilen"}}, lines, "60", {81}},  // unreadable: 0
      {{{82, "0"}}, top, "0", {}},
      {{{82, "6"}}, top, "6", {}},
      {{{82, "-1"}}, top, "0", {82}},
      {{{83, "58"}}, left, "58", {}},
      {{{83, "60"}}, left, "0", {83}},
      {{{83, "-1"}}, left, "0", {83}},
      {{{84, "21"}}, right, "20", {}},
      {{{84, "80"}}, right, "78", {}},  // the scroll bar must stay on screen
      {{{84, "20"}}, right, "78", {84}},
      {{{84, "81"}}, right, "78", {84}},
      {{{83, "10"}, {84, "31"}}, right, "30", {}},
      {{{83, "10"}, {84, "30"}}, right, "78", {84}},
      {{{83, "60"}, {84, "30"}}, right, "29", {83}},  // the left margin fell back to 0
      {{{85, "0"}}, saver, "0", {}},
      {{{85, "60"}}, saver, "60", {}},
      {{{85, "99"}}, saver, "4", {}},
      {{{85, "-1"}}, saver, "4", {}},
      {{{86, "2"}}, cursor, "2", {}},
      {{{86, "3"}}, cursor, "1", {}},
      {{{87, "0"}}, bell, "-1", {}},
      {{{87, "20"}}, bell, "20", {}},
      {{{87, "21"}}, bell, "10", {}},
      {{{87, "-5"}}, bell, "10", {}},
      {{{88, "20"}}, freq, "500", {}},
      {{{88, "50"}}, freq, "50", {}},
      {{{88, "999"}}, freq, "999", {}},
      {{{88, "1000"}}, freq, "500", {}},
      {{{88, "  440.4 Hz"}}, freq, "440", {}},
      {{{88, "440.5"}}, freq, "441", {}},
      {{{89, "HILFE    Name"}}, help, "HILFE", {}},
      {{{89, "  HILFE  Name"}}, help, "HILFE", {}},
      {{{89, "LANGERNAME"}}, help, "LANGERNA", {}},
      {{{89, "         Name"}}, help, "", {89}},
      {{{90, ".TXT Endung"}}, ext, ".TXT", {}},
      {{{90, "     keine"}}, ext, "", {}},
      {{{90, "TXT  Endung"}}, ext, "", {90}},
      {{{91, "j"}}, backup, "J", {}},
      {{{91, "N"}}, backup, "N", {}},
      {{{91, "x"}}, backup, "N", {}},
      {{{91, ""}}, backup, "N", {}},
      {{{92, "x"}}, keep, "N", {}},
      {{{92, "j"}}, keep, "J", {}},
      {{{93, "J"}}, rewrap, "J", {}},
      {{{93, "ja"}}, rewrap, "J", {}},
      {{{94, "N Name"}}, sort, "1", {}},
      {{{94, "e Endung"}}, sort, "10", {}},
      {{{94, "X"}}, sort, "0", {94}},
      {{{95, "j"}}, toDir, "ja", {}},
      {{{95, "N"}}, toDir, "nein", {}},
      {{{95, "X"}}, toDir, "nein", {95}},
  };
  for (const Case& c : cases) {
    std::string where;
    // Names the replaced entries in the failure text, since the rows of the table have no titles.
    for (auto& [n, line] : c.lines) where += std::to_string(n) + " '" + line + "' ";
    const ConfigReading r = interpretConfigEntries(withEntries(c.lines));
    EXPECT_EQ(errorLines(r), c.errors) << where;
    EXPECT_EQ(c.get(r.config), c.expected) << where;
  }
}

TEST(ConfigEntries, RejectedValuesKeepThePreviousSetting) {
  // Values that differ from the initial ones, so that a kept setting can be told from one that was
  // reset.
  EditorConfig before;
  before.keyHelp = "X";
  before.colours.colorText = 9;
  before.colours.colorTableBodyFg = 9;
  before.helpFileBase = "ALT";
  before.defaultExtension = ".ALT";
  before.fileListSortColumn = 10;
  before.exitToProgramDir = true;
  const ConfigReading r = interpretConfigEntries(withEntries({{34, "Strg+a Hilfe"},
                                                              {57, "16 Text"},
                                                              {59, "-1"},
                                                              {89, "        "},
                                                              {90, "ASC"},
                                                              {94, "X"},
                                                              {95, "X"}}),
                                                 before);
  // Entry 94 is fine: the setting was already > 0.
  EXPECT_EQ(errorLines(r), (std::vector<int>{34, 57, 59, 89, 90, 95}));
  const EditorConfig& c = r.config;
  EXPECT_EQ(c.keyHelp, "X");
  EXPECT_EQ(c.colours.colorText, 9);
  // Entry 59 sets both colorKeyName and colorTableBodyFg. Since -1 is refused, neither is written,
  // and the two keep their different values 0 and 9.
  EXPECT_EQ(c.colours.colorKeyName, 0);
  EXPECT_EQ(c.colours.colorTableBodyFg, 9);
  EXPECT_EQ(c.helpFileBase, "ALT");
  EXPECT_EQ(c.defaultExtension, ".ALT");
  EXPECT_EQ(c.fileListSortColumn, 10);
  EXPECT_TRUE(c.exitToProgramDir);
}

// A colour is rounded first and must then lie in 0..15: 14.4 gives 14, but 15.5 becomes 16 and is
// refused. A line without a number reads as 0 and is accepted, as blau shows.
TEST(ConfigEntries, ColoursAndTheirCopies) {
  struct Case {
    const char* line;
    int value;  // -1: rejected
  } cases[] = {
      {"0 schwarz", 0}, {"15 wei\xE1", 15}, {"  9", 9},  {"14.4", 14}, {"blau", 0},
      {"16", -1},       {"-1", -1},         {"15.5", -1}, {"255", -1},
  };
  for (const Case& c : cases) {
    // The first and the last colour entry, and the two whose value is also copied into the colours
    // of the table body.
    for (int entry : {56, 58, 59, 78}) {
      const ConfigReading r = interpretConfigEntries(withEntries({{entry, c.line}}));
      EXPECT_EQ(errorLines(r), c.value < 0 ? std::vector<int>{entry} : std::vector<int>{})
          << entry << " '" << c.line << "'";
      const ColourSet& col = r.config.colours;
      // A refused colour leaves the initial 0, since no earlier settings are passed in.
      const int stored = c.value < 0 ? 0 : c.value;
      EXPECT_EQ(col.*colourEntry(entry), stored) << entry << " '" << c.line << "'";
      if (entry == 58) {
        EXPECT_EQ(col.colorTableBodyBg, stored);
      }
      if (entry == 59) {
        EXPECT_EQ(col.colorTableBodyFg, stored);
      }
    }
  }
  // Every colour entry lands in its own setting.
  std::vector<std::string> e = validEntries();
  // Neighbouring entries get different values, so a shifted assignment shows up: 56 gets 0, 71
  // gets 15, and 72 starts again at 0.
  for (int n = 56; n <= 78; ++n) e[static_cast<size_t>(n - 1)] = std::to_string((n - 56) % 16);
  const ConfigReading r = interpretConfigEntries(e);
  ASSERT_TRUE(r.errors.empty());
  for (int n = 56; n <= 78; ++n) EXPECT_EQ(r.config.colours.*colourEntry(n), (n - 56) % 16) << n;
  // The copies follow their entries: 58 holds 2 and 59 holds 3.
  EXPECT_EQ(r.config.colours.colorTableBodyBg, 2);
  EXPECT_EQ(r.config.colours.colorTableBodyFg, 3);
}

// A colour is in force as soon as it is read: an error after it carries
// it, one before it the colours that were in force before the reading.
TEST(ConfigEntries, EachErrorCarriesTheColoursInForce) {
  // The colours in force are passed separately from the settings to start from, which stay at
  // their defaults in this test.
  ColourSet before;
  before.colorMessageBg = 1;
  const ConfigReading r =
      interpretConfigEntries(withEntries({{12, "Strg+\x9A Umlaut"}, {71, "4"}, {72, "99"}, {84, "20"}}), {}, before);
  ASSERT_EQ(errorLines(r), (std::vector<int>{12, 72, 84}));
  // Entry 12 is read before any colour entry, so its error still has the colours passed in.
  EXPECT_EQ(r.errors[0].colours.colorMessageBg, 1);
  EXPECT_EQ(r.errors[0].colours.colorText, 0);
  EXPECT_EQ(r.errors[1].colours.colorMessageBg, 4);  // entry 71 is read before 72
  EXPECT_EQ(r.errors[1].colours.colorMessageFg, 0);  // the bad 72 itself is not read
  EXPECT_EQ(r.errors[2].colours.colorMessageBg, 4);
  // Entry 84 comes after all the colour entries, so its error has the complete new set.
  EXPECT_EQ(r.errors[2].colours.colorListBg, 7);
  EXPECT_EQ(r.colours.colorListBg, 7);
  // Without a colour entry the colours in force stay as they were.
  std::vector<std::string> keysOnly = validEntries();
  // Leaves just the 55 key entries in front of the end marker.
  keysOnly.resize(55);
  keysOnly.push_back("ENDE:");
  EXPECT_EQ(interpretConfigEntries(keysOnly, {}, before).colours.colorMessageBg, 1);
}

// The caller shows the boxes in reading order, each in its colours, and
// ends with the settings and the colours of the reading.
TEST(ConfigEntries, AdoptingShowsEachBoxInItsColours) {
  Editor ed;
  // Entries 71 and 72 are valid here and set the message colours between the two errors, so the
  // first box still has the old colours and the second the new ones.
  const ConfigReading r = interpretConfigEntries(withEntries({{12, "Strg+\x9A Umlaut"}, {71, "4"}, {72, "14"}, {84, "20"}}));
  ASSERT_EQ(errorLines(r), (std::vector<int>{12, 84}));
  ASSERT_EQ(ed.boxesShown(2, [&] { adoptConfigReading(ed.s, r); }), 2);
  EXPECT_EQ(ed.lastBoxText(), r.errors[1].message);
  // Row 18, column 8 is a cell inside the box: foreground 14 from entry 72 on background 4 from
  // entry 71.
  EXPECT_EQ(ed.backend.lastVideo.attr(18, 8), makeAttr(14, 4));
  // Entry 12 was refused, and the empty key it left is adopted with the rest of the reading.
  EXPECT_EQ(ed.s.config.keyBlockDelete, "");
  EXPECT_EQ(ed.s.config.rightMargin, 78);
  EXPECT_EQ(ed.s.colours.colorMessageBg, 4);
  EXPECT_EQ(ed.s.colours.colorListBg, 7);
}

TEST(ConfigEntries, KeyEntriesIncludingPlusBlankRule) {
  const ConfigReading r = interpretConfigEntries(withEntries({{7, "- - -  + Plus"},
                                                              {8, "- - -  B Blockende"},
                                                              {33, "Alt+ X Ende"},
                                                              {12, "Strg+\x9A Umlaut"}}));
  // The errors come in the order of the entries, not in the order the changes were given. Entries
  // 7 and 33 both have a plus sign followed by a blank; 7 is reported and still stores the plus as
  // its key, while 33 is left without one.
  EXPECT_EQ(errorLines(r), (std::vector<int>{7, 12, 33}));
  const EditorConfig& c = r.config;
  EXPECT_EQ(c.keyBlockBegin, "+");
  EXPECT_EQ(c.keyBlockEnd, "B");
  EXPECT_EQ(c.keyExit, "");
  EXPECT_EQ(c.keyBlockDelete, "");
}

TEST(ConfigEntries, FileWithOnlyTheKeys) {
  std::vector<std::string> e = validEntries();
  // Cuts the list after the last key, so that everything from entry 56 on is missing.
  e.resize(55);
  e.push_back("ENDE:");
  const ConfigReading r = interpretConfigEntries(e);
  ASSERT_TRUE(r.errors.empty());
  const EditorConfig& c = r.config;
  for (int n = 1; n <= 55; ++n) {
    EXPECT_FALSE((c.*keyEntry(n)).empty()) << n;
    // Compares each key with all those before it. Besides wrong decoding, this would show two
    // entry numbers that lead to the same setting.
    for (int m = 1; m < n; ++m) EXPECT_NE(c.*keyEntry(n), c.*keyEntry(m)) << n << " " << m;
  }
  for (int n = 56; n <= 78; ++n) EXPECT_EQ(c.colours.*colourEntry(n), 0) << n;
  EXPECT_EQ(c.colours.colorTableBodyBg, 0);
  // The missing printer, page and option entries take their fallbacks, as
  // bad ones would (a right margin of 0 leaves no room for text); the
  // others keep their initial values.
  EXPECT_EQ(c.printerPort, "LPT1:");
  EXPECT_EQ(c.paperType, 1);
  EXPECT_EQ(c.linesPerPage, 60);
  EXPECT_EQ(c.rightMargin, 78);
  EXPECT_EQ(c.bellDistance, 10);
  EXPECT_EQ(c.bellFrequency, 500);
  // The valid list names a help file in entry 89, but that line was cut off, so the initial empty
  // name remains.
  EXPECT_EQ(c.helpFileBase, "");
  EXPECT_FALSE(c.makeBackup);
  EXPECT_EQ(c.fileListSortColumn, 0);
  for (const std::string& p : c.programEntries) EXPECT_EQ(p, "");
}

// Wherever the block ends, the entries it does not reach get the value a
// bad one gets, without a box; the entries before its end are read.
TEST(ConfigEntries, MissingEntriesTakeTheFallbackOfABadOne) {
  // In the order of entries 79..88, so that entry n is read by get[n - 79]; the three lists below
  // use the same index.
  const Getter get[] = {
      [](const EditorConfig& c) { return c.printerPort; },
      [](const EditorConfig& c) { return str(c.paperType); },
      [](const EditorConfig& c) { return str(c.linesPerPage); },
      [](const EditorConfig& c) { return str(c.topMargin); },
      [](const EditorConfig& c) { return str(c.leftMargin); },
      [](const EditorConfig& c) { return str(c.rightMargin); },
      [](const EditorConfig& c) { return str(c.screenSaverMinutes); },
      [](const EditorConfig& c) { return str(c.cursorShapeMode); },
      [](const EditorConfig& c) { return str(c.bellDistance); },
      [](const EditorConfig& c) { return str(c.bellFrequency); },
  };
  // Entries 79..88 as read from the lines below, and their fallbacks.
  const std::vector<std::string> read = {"LPT2:", "2", "66", "3", "5", "69", "0", "2", "-1", "900"};
  const std::vector<std::string> fallback = {"LPT1:", "1", "60", "0", "0", "78", "4", "1", "10", "500"};
  std::vector<std::string> lines = validEntries();
  // These are the values as written in the file. Two differ from what is stored: the right margin
  // 70 becomes 69, and the bell distance 0 becomes -1.
  const char* values[] = {"2", "2", "66", "3", "5", "70", "0", "2", "0", "900"};
  for (int n = 79; n <= 88; ++n) lines[static_cast<size_t>(n - 1)] = values[n - 79] + std::string(" Wert");
  // Here end is the number of the first missing entry: 56 leaves just the keys, 79 drops all ten
  // settings checked, 84 separates the left margin from the right one, and 89 keeps all ten.
  for (int end : {56, 79, 80, 84, 85, 88, 89}) {
    SCOPED_TRACE(end);
    std::vector<std::string> e(lines.begin(), lines.begin() + (end - 1));
    e.push_back("ENDE:");
    // Once with the end marker and once without it. At this level a missing ENDE: is no error; it
    // is readConfigText() that reports it.
    for (const std::vector<std::string>& entries : {e, std::vector<std::string>(e.begin(), e.end() - 1)}) {
      const ConfigReading r = interpretConfigEntries(entries);
      EXPECT_TRUE(r.errors.empty());
      for (int n = 79; n <= 88; ++n)
        EXPECT_EQ(get[n - 79](r.config), n < end ? read[static_cast<size_t>(n - 79)] : fallback[static_cast<size_t>(n - 79)])
            << "entry " << n;
    }
  }
  // A block without ENDE: says so once, and still has a right margin.
  const ConfigReading cut = readConfigText({"ANFANG:", "Strg+A x", "Strg+B x"});
  ASSERT_EQ(cut.errors.size(), 1u);
  // Run-time error 62 is the one for reading past the end of a file.
  EXPECT_EQ(cut.errors[0].runtimeError, 62);
  EXPECT_EQ(cut.config.rightMargin, 78);
}

TEST(ConfigEntries, EntriesAfterEndAreNotRead) {
  // Neither line after ENDE: has an effect: the second key stays empty, and 99, which is no key,
  // is not reported.
  const ConfigReading r = interpretConfigEntries({"Strg+A x", "ENDE:", "Strg+B x", "99"});
  ASSERT_TRUE(r.errors.empty());
  EXPECT_EQ(r.config.keyDeleteLine, "\x01");
  EXPECT_EQ(r.config.keyInsertLine, "");
}

TEST(ConfigEntries, ProgramPairs) {
  std::vector<std::string> e = validEntries();
  // Removes the empty program lines and the end marker, so that the pairs added next start at
  // entry 96.
  e.resize(95);
  for (int k = 1; k <= 11; ++k) {
    e.push_back("  C:\\PROG" + std::to_string(k) + "  ");
    e.push_back("P" + std::to_string(k) + ".EXE");
  }
  // Only the first 50 and 22 characters count; an empty pair stays empty.
  e[95] = "  D:\\WORD" + std::string(41, ' ') + "Verzeichnis";
  // Two blanks, eight letters and twelve blanks make 22 characters, so Programm begins just past
  // the part that is read. The directory above is padded to 50 in the same way.
  e[96] = "  WORD.EXE" + std::string(12, ' ') + "Programm";
  // Of these 63 characters the first 50 count: the three of the drive and 47 times X.
  e[97] = "C:\\" + std::string(60, 'X');
  e[98] = std::string(30, 'Y');
  e[99] = "        ";
  e[100] = "";
  const ConfigReading r = interpretConfigEntries(e);
  ASSERT_TRUE(r.errors.empty());
  // Pair k is stored at index k, the tenth at 0, as directory, ampersand and program name, with
  // the blanks around both parts removed.
  const auto& p = r.config.programEntries;
  EXPECT_EQ(p[1], "D:\\WORD&WORD.EXE");
  EXPECT_EQ(p[2], "C:\\" + std::string(47, 'X') + "&" + std::string(22, 'Y'));
  // Two blank lines give an empty entry, without even the ampersand.
  EXPECT_EQ(p[3], "");
  for (int k = 4; k <= 9; ++k)
    EXPECT_EQ(p[static_cast<size_t>(k)], "C:\\PROG" + std::to_string(k) + "&P" + std::to_string(k) + ".EXE");
  // The tenth pair belongs to Alt+0; an eleventh is never read.
  EXPECT_EQ(p[0], "C:\\PROG10&P10.EXE");
}

TEST(ConfigEntries, ErrorTextNamesTheEntryNumber) {
  struct Case {
    int entry;
    const char* line;
    // The message quotes the line up to and including its first blank. For entry 84 that is "85 ",
    // and with the final blank of the message the text ends in two blanks.
    const char* shown;  // between ": " and the final blank
  } cases[] = {
      {12, "Strg+\x9A Umlaut", "Strg+\x9A "},
      {5, "Strg+\x94", ""},  // no blank: nothing of the line
      {1, "Ctrl+Y  Zeile", "Ctrl+Y "},
      {60, "99", ""},
      {84, "85 rechter Rand", "85 "},
      {94, "X Sortierung", "X "},
  };
  for (const Case& c : cases) {
    const ConfigReading r = interpretConfigEntries(withEntries({{c.entry, c.line}}));
    ASSERT_EQ(r.errors.size(), 1u) << c.entry;
    EXPECT_EQ(r.errors[0].line, c.entry);
    EXPECT_EQ(r.errors[0].entry, c.line);
    EXPECT_EQ(r.errors[0].runtimeError, 0);
    EXPECT_EQ(r.errors[0].message, " Fehler in der Konfigurations-Datei in Zeile " +
                                       std::to_string(c.entry) + ": " + c.shown + " ")
        << c.entry;
  }
  EXPECT_EQ(configErrorMessage(116, "ohne"), " Fehler in der Konfigurations-Datei in Zeile 116:  ");
  // The box shows the text as it is.
  Editor ed;
  const ConfigReading r = interpretConfigEntries(withEntries({{84, "85 rechter Rand"}}));
  ASSERT_EQ(ed.boxesShown(1, [&] { adoptConfigReading(ed.s, r); }), 1);
  EXPECT_EQ(ed.lastBoxText(), " Fehler in der Konfigurations-Datei in Zeile 84: 85  ");
}

// The text of the file: the entry block between its markers, the shipped
// entries without a start marker, and the tab stops after the block.
TEST(ConfigText, MissingStartMarkerOrEndMarker) {
  // The expected box text is the message of run-time error 62.
  const std::string pastEnd = runtimeErrorMessage(62);
  auto fileError = [](const ConfigReading& r) {
    return r.errors.size() == 1 && r.errors[0].line == 0 && r.errors[0].runtimeError == 62;
  };
  {
    // No entry block at all: after the report the shipped settings.
    const ConfigReading r = readConfigText({"Strg+A x", "ENDE:"});
    EXPECT_TRUE(fileError(r));
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors[0].message, pastEnd);
    // Code 0x19 is Ctrl+Y from the shipped entries. The Strg+A in the text would have given 0x01,
    // so lines without a start marker before them are not used.
    EXPECT_EQ(r.config.keyDeleteLine, "\x19");
    // An extended key is a zero byte followed by the scan code, here 0x2D for Alt+X. The length
    // has to be given because a plain literal would end at the zero byte.
    EXPECT_EQ(r.config.keyExit, std::string("\0\x2D", 2));
    // Its box is the run-time error's.
    Editor ed;
    ASSERT_EQ(ed.boxesShown(1, [&] { adoptConfigReading(ed.s, r); }), 1);
    EXPECT_EQ(ed.lastBoxText(), pastEnd);
  }
  {
    const ConfigReading r = readConfigText({"ANFANG:", "Strg+A x", "Strg+B x", "Strg+C x"});
    EXPECT_TRUE(fileError(r));
    // The third entry was still read before the text ran out, so an error at the end does not
    // discard the keys before it.
    EXPECT_EQ(r.config.keyDeleteWord, "\x03");
    EXPECT_EQ(r.config.keySearchNext, "");
  }
}

// Puts three lines in front of the entries. The ENDE: before the start marker must not end
// anything, and the words after ANFANG: must not matter; entry 1 is the line after that.
std::vector<std::string> withMarkers(std::vector<std::string> entries) {
  entries.insert(entries.begin(), {"ORVELL-EDT Konfiguration", "ENDE: steht hier noch nicht",
                                   "ANFANG: hier geht es los"});
  return entries;
}

TEST(ConfigText, ElevenProgramPairsWithoutEndMarker) {
  std::vector<std::string> e = validEntries();
  e.resize(95);
  for (int k = 1; k <= 11; ++k) {
    e.push_back("C:\\PROG" + std::to_string(k));
    e.push_back("P" + std::to_string(k) + ".EXE");
  }
  // 116 lines end the reading: no ENDE: is needed and no error is due.
  const ConfigReading r = readConfigText(withMarkers(e));
  ASSERT_TRUE(r.errors.empty());
  const auto& p = r.config.programEntries;
  EXPECT_EQ(p[9], "C:\\PROG9&P9.EXE");
  EXPECT_EQ(p[0], "C:\\PROG10&P10.EXE");
  for (const std::string& entry : p) EXPECT_EQ(entry.find("PROG11"), std::string::npos);
}

// A line TABULATOREN: after the block gives the tab stops of a new
// document: columns as the status line counts them, sorted, at most 15,
// the unusable ones passed over.
TEST(ConfigText, TabStopsOfANewDocumentAfterTheEndMarker) {
  std::vector<std::string> e = validEntries();
  e.resize(115);
  e.push_back("ENDE:");
  // Blanks, commas and semicolons all separate the numbers. The stored stop is one more than the
  // written one, so 8, 16, 24 and 78 give 9, 17, 25 and 79; the second 16 adds nothing, and 0, 79,
  // 200 and x are dropped.
  e.push_back("TABULATOREN: 16, 8 24;0,79,16,x,200,78");
  const ConfigReading r = readConfigText(withMarkers(e));
  ASSERT_TRUE(r.errors.empty());
  EXPECT_EQ(r.config.tabStopColumns, (std::vector<int>{9, 17, 25, 79}));

  std::vector<std::string> many = e;
  many.back() = "TABULATOREN:";
  // Writes the twenty even numbers from 2 to 40. The first fifteen end with 30, which is stored as
  // 31.
  for (int c = 2; c <= 40; c += 2) many.back() += " " + std::to_string(c);
  const ConfigReading full = readConfigText(withMarkers(many));
  ASSERT_TRUE(full.errors.empty());
  ASSERT_EQ(full.config.tabStopColumns.size(), 15u);
  EXPECT_EQ(full.config.tabStopColumns.back(), 31);

  // Without the line, or with it inside the block, there are none.
  e.back() = "keine";
  const ConfigReading none = readConfigText(withMarkers(e));
  ASSERT_TRUE(none.errors.empty());
  EXPECT_TRUE(none.config.tabStopColumns.empty());
}

// A line SILBENTRENNUNG: after the block starts hyphenation on; off
// without it, and a word other than J or N is reported.
TEST(ConfigText, HyphenationLineAfterTheEndMarker) {
  const struct {
    std::vector<std::string> after;
    bool on;
    const char* error;
  } cases[] = {
      {{"SILBENTRENNUNG: J"}, true, nullptr},
      {{"SCHUTZ: AES", "SILBENTRENNUNG:j  mit Trennstrichen"}, true, nullptr},
      {{"SILBENTRENNUNG: N"}, false, nullptr},
      {{}, false, nullptr},
      {{"SILBENTRENNUNG: JA"}, false, " Fehler in der Konfigurations-Datei in Zeile 117: SILBENTRENNUNG:  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after.empty() ? "none" : c.after.back());
    std::vector<std::string> e = validEntries();
    e.resize(115);
    e.push_back("ENDE:");
    e.insert(e.end(), c.after.begin(), c.after.end());
    const ConfigReading r = readConfigText(withMarkers(e));
    // Hyphenation is off both after N and after a refused word: J counts in either case, but JA is
    // not taken for J.
    EXPECT_EQ(r.config.hyphenation, c.on);
    if (c.error) {
      ASSERT_EQ(r.errors.size(), 1u);
      EXPECT_EQ(r.errors[0].message, c.error);
    } else {
      EXPECT_TRUE(r.errors.empty());
    }
  }
}

// A line SCHUTZ: after the block chooses how texts with a password are
// saved; a word it does not know is reported with the line's number after
// ANFANG: and leaves the line cipher, as no line does.
TEST(ConfigText, ProtectionLineAfterTheEndMarker) {
  const struct {
    std::vector<std::string> after;
    // If there are two SCHUTZ: lines the first decides, so ALT followed by AES stays false. Upper
    // or lower case and the blank after the colon make no difference.
    bool strong;
    const char* error;  // the box, or nothing
  } cases[] = {
      {{"SCHUTZ: AES  versiegelt mit AES-256-GCM"}, true, nullptr},
      {{"SCHUTZ:aes"}, true, nullptr},
      {{"TABULATOREN: 8", "SCHUTZ: AES"}, true, nullptr},
      {{"SCHUTZ: ALT"}, false, nullptr},
      {{}, false, nullptr},
      {{"SCHUTZ: ALT", "SCHUTZ: AES"}, false, nullptr},
      {{"SCHUTZ: AES256"}, false, " Fehler in der Konfigurations-Datei in Zeile 117: SCHUTZ:  "},
      {{"TABULATOREN: 8", "SCHUTZ:"}, false, " Fehler in der Konfigurations-Datei in Zeile 118:  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after.empty() ? "none" : c.after.back());
    std::vector<std::string> e = validEntries();
    e.resize(115);
    e.push_back("ENDE:");
    e.insert(e.end(), c.after.begin(), c.after.end());
    const ConfigReading r = readConfigText(withMarkers(e));
    EXPECT_EQ(r.config.strongProtection, c.strong);
    if (c.error) {
      ASSERT_EQ(r.errors.size(), 1u);
      EXPECT_EQ(r.errors[0].message, c.error);
    } else {
      EXPECT_TRUE(r.errors.empty());
    }
  }
  // Inside the block it is an entry like any other.
  std::vector<std::string> inside = validEntries();
  // Makes SCHUTZ: entry 115, the second line of the tenth program pair, with ENDE: in its usual
  // place as 116.
  inside.resize(114);
  inside.push_back("SCHUTZ: AES");
  inside.push_back("ENDE:");
  EXPECT_FALSE(readConfigText(withMarkers(inside)).config.strongProtection);
}

// ---- Reading the file ----

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty root the directories would be created relative to the directory the tests run
    // in.
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "prog");
    fs::create_directories(root / "work");
  }

  static void write(const fs::path& p, const std::vector<std::string>& lines) {
    // Binary mode, so that the CR LF written below reaches the file unchanged on every platform.
    std::ofstream out(p, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  // Describes a machine that starts in the given host directory with the given environment
  // variables.
  MachineSetup in(const fs::path& cwd, std::map<std::string, std::string> env = {}) {
    MachineSetup m;
    m.hostCwd = cwd.string();
    m.environment = std::move(env);
    return m;
  }

  // Must stay declared before root: members are initialised in the order of their declaration, and
  // root takes its path from this one.
  testing_fs::ScratchDir scratch_{"cfg"};
  const fs::path root = scratch_.path();
};

TEST_F(ConfigFile, FoundInTheCurrentDirectory) {
  write(root / "work" / "ORVELLED.CFG", withMarkers(validEntries()));
  Editor ed(in(root / "work"));
  ASSERT_EQ(ed.boxesShown(0, [&] { loadConfig(ed.s); }), 0);
  EXPECT_EQ(ed.s.config.keyDeleteLine, "\x01");
  EXPECT_EQ(ed.s.config.bellFrequency, 800);
}

TEST_F(ConfigFile, FoundThroughTheEnvironment) {
  write(root / "prog" / "ORVELLED.CFG", withMarkers(validEntries()));
  // The directory is accepted with and without a slash at its end.
  for (const std::string& value : {(root / "prog").string(), (root / "prog").string() + "/"}) {
    Editor ed(in(root / "work", {{"ORVELLED", value}}));
    ASSERT_EQ(ed.boxesShown(0, [&] { loadConfig(ed.s); }), 0) << value;
    EXPECT_EQ(ed.s.config.keyDeleteLine, "\x01") << value;
    // Finding the file through the variable also makes the named directory the current one.
    EXPECT_EQ(ed.machine.drives.currentDirectory(), ed.machine.drives.toDos((root / "prog").string()));
  }
  // A DOS path in the variable works the same.
  Editor probe(in(root / "work"));
  // The DOS form of the path comes from a machine's drives, so one editor works it out and a
  // second one is started with it.
  const std::string dos = probe.machine.drives.toDos((root / "prog").string());
  Editor ed(in(root / "work", {{"ORVELLED", dos}}));
  ASSERT_EQ(ed.boxesShown(0, [&] { loadConfig(ed.s); }), 0);
  EXPECT_EQ(ed.s.config.keyDeleteLine, "\x01");
}

TEST_F(ConfigFile, AfterARestartTakenFromTheManualsDirectory) {
  write(root / "prog" / "ORVELLED.CFG", withMarkers(validEntries()));
  // A file that would be found in the current directory too. Its first key is Strg+Q, code 0x11,
  // so the 0x01 expected below proves that the other file was read.
  write(root / "work" / "ORVELLED.CFG", withMarkers({"Strg+Q x", "ENDE:"}));
  Editor ed(in(root / "work"));
  const std::string before = ed.machine.drives.currentDirectory();
  // The directory is taken from the full path of the manual, with the file name cut off.
  ed.s.carried.helpPath = ed.machine.drives.toDos((root / "prog").string()) + "\\ORVELLED.DOC";
  ASSERT_EQ(ed.boxesShown(0, [&] { loadConfig(ed.s); }), 0);
  EXPECT_EQ(ed.s.config.keyDeleteLine, "\x01");
  // Unlike the way through the environment, this one leaves the current directory alone.
  EXPECT_EQ(ed.machine.drives.currentDirectory(), before);
}

TEST_F(ConfigFile, MissingFileEndsTheProgram) {
  for (const char* value : {"", "   "}) {
    std::map<std::string, std::string> env;
    // The empty case leaves the variable out altogether; a value of blanks must count as not set
    // as well.
    if (*value) env["ORVELLED"] = value;
    Editor ed(in(root / "work", env));
    ed.backend.pushKey(KeyEvent{"x"});
    // Stays -1 if loadConfig() returns without throwing ProgramEnd, so that case fails too.
    int status = -1;
    try {
      loadConfig(ed.s);
    } catch (const ProgramEnd& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ed.backend.beeps, 1);
    EXPECT_EQ(ed.lastBoxText(),
              " Die Datei ORVELLED.CFG fehlt. ORVELL-EDT kann nicht korrekt arbeiten! ");
    // By the time the program ends its screen is cleared to grey on black, while the box can still
    // be read from the picture kept by the backend.
    const Screen& sc = ed.s.screen();
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(sc.rowText(row), std::string(80, ' ')) << row;
      EXPECT_EQ(sc.attrAt(row, 40), makeAttr(7, 0)) << row;
    }
  }
}

// ORVELLED names a directory without ORVELLED.CFG: the error is reported,
// and then the editor has the shipped keys and colours, so it can be used
// and ended instead of showing nothing and taking no key.
TEST_F(ConfigFile, MissingFileInTheNamedDirectoryFallsBackOnTheShippedSettings) {
  Editor ed(in(root / "work", {{"ORVELLED", (root / "prog").string()}}));
  ASSERT_EQ(ed.boxesShown(1, [&] { loadConfig(ed.s); }), 1);
  // Run-time error 53 is the one for a file that was not found.
  EXPECT_EQ(ed.lastBoxText(), runtimeErrorMessage(53));

  MachineSetup shipped;
  shipped.hostCwd = std::string(ORV_SOURCE_DIR) + "/data";
  // A second editor loads the real file from the data directory, so the expected values follow
  // that file and are not repeated here.
  Editor reference(shipped);
  ASSERT_EQ(reference.boxesShown(0, [&] { loadConfig(reference.s); }), 0);
  EXPECT_EQ(ed.s.config.keyExit, reference.s.config.keyExit);
  EXPECT_EQ(ed.s.config.keyHelp, reference.s.config.keyHelp);
  EXPECT_EQ(ed.s.config.colours.colorBackground, reference.s.config.colours.colorBackground);
  EXPECT_EQ(ed.s.config.colours.colorText, reference.s.config.colours.colorText);
  EXPECT_EQ(ed.s.config.rightMargin, reference.s.config.rightMargin);
  // The comparisons above would also hold if both editors had nothing but zeros; this one makes
  // sure that text can be seen.
  EXPECT_NE(ed.s.config.colours.colorText, ed.s.config.colours.colorBackground);
}

TEST(ConfigShipped, BuiltInSettingsAreTheShippedFileLineForLine) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/data/ORVELLED.CFG", std::ios::binary);
  std::vector<std::string> block;
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The order of these steps matters. A line is stored before the start marker is looked for, so
    // ANFANG: itself is left out, and the end marker is checked after storing, so ENDE: is the
    // last line of the block.
    if (inBlock) block.push_back(line);
    if (!inBlock && line.compare(0, 7, "ANFANG:") == 0) inBlock = true;
    if (inBlock && line.compare(0, 5, "ENDE:") == 0) break;
  }
  EXPECT_EQ(shippedConfigEntries(), block);
}

TEST(ConfigShipped, ParsesWithoutErrorAndGivesTheDefaultKeys) {
  MachineSetup setup;
  setup.hostCwd = std::string(ORV_SOURCE_DIR) + "/data";
  Editor ed(setup);
  ASSERT_EQ(ed.boxesShown(0, [&] { loadConfig(ed.s); }), 0);
  const EditorConfig& c = ed.s.config;
  // A control code is the letter's distance from the at sign: Y is 0x59, less 0x40 gives 0x19.
  auto ctrl = [](char l) { return KeyCode(1, static_cast<char>(l - '@')); };
  auto alt = [](char l) { return extendedKey(letterScanCode(l)); };
  // Pairs each setting with its key by member pointer, so that one loop can check them all. The
  // function keys F1 to F10 have the scan codes 59 to 68.
  const struct {
    KeyCode EditorConfig::*key;
    KeyCode expected;
  } keys[] = {
      {&EditorConfig::keyHelp, extendedKey(59)},
      {&EditorConfig::keySave, extendedKey(60)},
      {&EditorConfig::keyLoad, extendedKey(61)},
      {&EditorConfig::keyPrint, extendedKey(62)},
      {&EditorConfig::keyGraphics, extendedKey(63)},
      {&EditorConfig::keyMargins, extendedKey(64)},
      {&EditorConfig::keyBlockMark, extendedKey(65)},
      {&EditorConfig::keyStatusLine, extendedKey(66)},
      {&EditorConfig::keyCalculator, extendedKey(67)},
      {&EditorConfig::keyNewDoc, extendedKey(68)},
      {&EditorConfig::keyExit, alt('X')},
      {&EditorConfig::keySaveAs, extendedKey(85)},
      {&EditorConfig::keyDeleteLine, ctrl('Y')},
      {&EditorConfig::keyInsertLine, ctrl('N')},
      {&EditorConfig::keyDeleteWord, ctrl('T')},
      {&EditorConfig::keySearchNext, ctrl('L')},
      {&EditorConfig::keyDosShell, alt('D')},
      {&EditorConfig::keyBlockPrefix, ctrl('K')},
      {&EditorConfig::keySearchPrefix, ctrl('Q')},
      {&EditorConfig::keySearch, "F"},
      {&EditorConfig::keyReplace, "A"},
      {&EditorConfig::keyDeleteToLineEnd, "Y"},
      {&EditorConfig::keyBlockMenu, alt('B')},
      {&EditorConfig::keyFormatMenu, alt('F')},
      {&EditorConfig::keyInfoScreen, alt('I')},
      {&EditorConfig::keyCalendar, alt('K')},
      {&EditorConfig::keyPreview, alt('V')},
      {&EditorConfig::keyTabs, alt('T')},
      {&EditorConfig::keyAsciiTable, alt('A')},
      {&EditorConfig::keyTableImport, alt('Z')},
      {&EditorConfig::keyLineStart, extendedKey(71)},
      {&EditorConfig::keyLineEnd, extendedKey(79)},
      {&EditorConfig::keyPageUp, extendedKey(73)},
      {&EditorConfig::keyPageDown, extendedKey(81)},
      {&EditorConfig::keyWordRight, extendedKey(116)},
      {&EditorConfig::keyWordLeft, extendedKey(115)},
      {&EditorConfig::keyWindowTop, extendedKey(119)},
      {&EditorConfig::keyWindowBottom, extendedKey(117)},
      {&EditorConfig::keyDocStart, extendedKey(132)},
      {&EditorConfig::keyDocEnd, extendedKey(118)},
  };
  for (const auto& k : keys) EXPECT_EQ(c.*k.key, k.expected);
  // One letter per block command for entries 7 to 21: entry 7 is B, entry 13 the slash, and entry
  // 21 R.
  const char* blockLetters = "BEAKVL/GNIPUDSR";
  for (int n = 7; n <= 21; ++n) EXPECT_EQ(c.*keyEntry(n), KeyCode(1, blockLetters[n - 7])) << n;

  EXPECT_EQ(c.printerPort, "LPT1:");
  EXPECT_EQ(c.paperType, 1);
  EXPECT_EQ(c.linesPerPage, 60);
  EXPECT_EQ(c.topMargin, 0);
  EXPECT_EQ(c.leftMargin, 0);
  EXPECT_EQ(c.rightMargin, 78);
  EXPECT_EQ(c.screenSaverMinutes, 10);
  EXPECT_EQ(c.cursorShapeMode, 1);
  EXPECT_EQ(c.bellDistance, 10);
  EXPECT_EQ(c.bellFrequency, 800);
  EXPECT_EQ(c.helpFileBase, "ORVELLED");
  EXPECT_EQ(c.defaultExtension, ".ASC");
  EXPECT_TRUE(c.makeBackup);
  EXPECT_FALSE(c.keepMarginOnPlainSave);
  EXPECT_TRUE(c.rewrapOnMarginChange);
  EXPECT_EQ(c.fileListSortColumn, 1);
  EXPECT_FALSE(c.exitToProgramDir);
  for (const std::string& p : c.programEntries) EXPECT_EQ(p, "");

  // Readable colours: backgrounds that a cell can show, text unlike its
  // background, and not the monochrome set.
  const ColourSet& col = c.colours;
  // The attribute of a text cell has three bits for the background when the fourth is used for
  // blinking, hence the limit of 8.
  for (int bg : {col.colorBackground, col.colorFrame, col.colorIndicatorBg, col.colorBlockBg,
                 col.colorDialogBg, col.colorMessageBg, col.colorAccessoryTitleBg, col.colorListBg})
    EXPECT_LT(bg, 8);
  EXPECT_NE(col.colorText, col.colorBackground);
  EXPECT_NE(col.colorKeyName, col.colorFrame);
  EXPECT_NE(col.colorMessageFg, col.colorMessageBg);
  EXPECT_NE(col.colorDialogFg, col.colorDialogBg);
  EXPECT_NE(col.colorListText, col.colorListBg);
  EXPECT_NE(col.colorBlockFg, col.colorBlockBg);
  EXPECT_NE(col.colorBackground, monochromeColours().colorBackground);
  // The shipped file has no lines of its own for the table body; its colours are the copies made
  // from entries 58 and 59.
  EXPECT_EQ(col.colorTableBodyBg, col.colorFrame);
  EXPECT_EQ(col.colorTableBodyFg, col.colorKeyName);
}

}  // namespace
}  // namespace orv
