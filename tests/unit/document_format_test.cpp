#include "files/document_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

namespace orv {
namespace {

// The prefix decides, compared from the first column and with regard to case, so "rem @@@" and "
// REM @@@" are ordinary lines. Layout and password lines count as markers too. "REM @@p" is a
// marker but no password line, because its prefix breaks off too early.
TEST(DocumentFormat, MarkerLineKinds) {
  const struct {
    const char* line;
    bool marker, layout, password;
  } cases[] = {
      {"REM @@@,5,70,3,60,1,1", true, true, false},
      {"REM @@pw:ABCDEFGHIJKL", true, false, true},
      {"REM @@x", true, false, false},
      {"REM @@", true, false, false},
      {"REM @@p", true, false, false},
      {"REM @", false, false, false},
      {"rem @@@", false, false, false},
      {" REM @@@", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(isMarkerLine(c.line), c.marker);
    EXPECT_EQ(isLayoutLine(c.line), c.layout);
    EXPECT_EQ(isPasswordLine(c.line), c.password);
  }
}

// A line that merely begins "REM @@@" (a banner in a batch file) must not
// give the text its margins: it is no layout line, and as the first line
// of a file it is text.
TEST(DocumentFormat, OnlyUsableMarginsMakeALayoutLine) {
  const struct {
    const char* line;
    std::optional<std::pair<int, int>> margins;  // none: no layout line
  } cases[] = {
      {"REM @@@,5,70,3,60,1,1", std::pair{5, 70}},
      {"REM @@@,10,30", std::pair{10, 30}},  // exactly the 20 columns
      {"REM @@@, 5 ,70 ,3", std::pair{5, 70}},
      {"REM @@@,0,200,0,60,1,1", std::pair{0, 78}},  // brought onto the screen
      {"REM @@@,70,95,0,60,1,1", std::pair{58, 78}},
      {"REM @@@,-4,40,0,60,1,1", std::pair{0, 40}},
      {"REM @@@@@@@@@@@@@@@@", std::nullopt},
      {"REM @@@,40,30,0,60,1,1", std::nullopt},
      {"REM @@@,10,29,0,60,1,1", std::nullopt},  // 19 columns
      {"REM @@@,-50,-10,0,60,1,1", std::nullopt},
      {"REM @@@,5,7x,0,60,1,1", std::nullopt},
      {"REM @@@,,70,0,60,1,1", std::nullopt},
      {"REM @@@,5", std::nullopt},
      {"REM @@@,-,70", std::nullopt},
      {"REM @@@ ,5,70,3,60,1,1", std::nullopt},
      {"REM @@@", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<LayoutMargins> m = layoutLineMargins(c.line);
    ASSERT_EQ(m.has_value(), c.margins.has_value());
    EXPECT_EQ(isLayoutLine(c.line), c.margins.has_value());
    EXPECT_EQ(isFirstLineMarker(c.line), c.margins.has_value());
    if (m) {
      EXPECT_EQ(std::pair(m->left, m->right), *c.margins);
    }
  }
  // Other marker lines stay marker lines in the first place.
  EXPECT_TRUE(isFirstLineMarker("REM @@pw:ABCDEFGHIJKL"));
  EXPECT_TRUE(isFirstLineMarker("REM @@x"));
  EXPECT_FALSE(isFirstLineMarker("REM @x"));
}

// A tab field holds the stop less one: 9 in the line becomes column 10 in tabStops[1]. The 0 in
// tabStops[4] ends the list. The ruler counts from 0, so the same stop is the mark at index 9.
TEST(DocumentFormat, LayoutLineFields) {
  DocumentLayout l;
  parseLayoutLine("REM @@@,5,70,3,60,1,1,9,17,25", l);
  EXPECT_TRUE(l.saveLayout);
  EXPECT_EQ(l.leftMargin, 5);
  EXPECT_EQ(l.rightMargin, 70);
  EXPECT_EQ(l.topMargin, 3);
  EXPECT_EQ(l.linesPerPage, 60);
  EXPECT_EQ(l.paperType, 1);
  EXPECT_EQ(l.printerPort, "LPT1:");
  EXPECT_EQ(l.tabStops[1], 10);
  EXPECT_EQ(l.tabStops[2], 18);
  EXPECT_EQ(l.tabStops[3], 26);
  EXPECT_EQ(l.tabStops[4], 0);
  // A wrong size has to end the test here, as the loop below indexes 80 cells.
  ASSERT_EQ(l.rulerLine.size(), 80u);
  for (size_t p = 0; p < 80; ++p) {
    const bool stop = p == 9 || p == 17 || p == 25;
    EXPECT_EQ(l.rulerLine[p], stop ? '\x12' : '~') << p;
  }
}

// Parsing writes into the layout it is given, so stops set beforehand survive a line that names
// none. The sixth number picks the port: 2 gives "LPT2:".
TEST(DocumentFormat, LayoutLineWithoutTabFieldsKeepsTheTabList) {
  DocumentLayout l;
  l.tabStops[1] = 11;
  l.tabStops[2] = 33;
  parseLayoutLine("REM @@@,5,70,3,60,1,2", l);
  EXPECT_EQ(l.printerPort, "LPT2:");
  EXPECT_EQ(l.tabStops[1], 11);
  EXPECT_EQ(l.tabStops[2], 33);
  EXPECT_EQ(l.paperType, 1);
  // A shorter tab list leaves the entries after it as they were.
  parseLayoutLine("REM @@@,5,70,3,60,2,3,4", l);
  EXPECT_EQ(l.tabStops[1], 5);
  EXPECT_EQ(l.tabStops[2], 33);
  EXPECT_EQ(l.printerPort, "LPT3:");
  EXPECT_EQ(l.paperType, 2);
}

// A number is read up to the first character that does not fit: " 12" gives 12 and "7abc" gives 7,
// while "x7", an empty field and a missing one give 0. A minus sign counts. The last two rows end
// before the port field, and the port is still "LPT1:".
TEST(DocumentFormat, LayoutNumbersAreReadLeniently) {
  const struct {
    const char* line;
    int left, right, top;
  } cases[] = {
      {"REM @@@,-3,70,0,60,1,1", -3, 70, 0},
      {"REM @@@, 12,x7,,60,1,1", 12, 0, 0},
      {"REM @@@,7abc,70", 7, 70, 0},
      {"REM @@@", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    DocumentLayout l;
    parseLayoutLine(c.line, l);
    EXPECT_EQ(l.leftMargin, c.left);
    EXPECT_EQ(l.rightMargin, c.right);
    EXPECT_EQ(l.topMargin, c.top);
    EXPECT_EQ(l.printerPort, "LPT1:");
  }
}

TEST(DocumentFormat, LayoutLineRoundTrip) {
  const char* lines[] = {
      "REM @@@,5,70,3,60,1,1,9,17,25",
      "REM @@@,0,78,0,66,2,3",
      "REM @@@,-2,40,12,1,1,2,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14",
  };
  // The third line carries 15 tab fields, 0 to 14. A field of 0 is a real stop at column 1,
  // whereas a 0 in tabStops ends the list.
  for (const char* text : lines) {
    SCOPED_TRACE(text);
    DocumentLayout l;
    parseLayoutLine(text, l);
    EXPECT_EQ(formatLayoutLine(l), text);
  }
  // Starting from memory, the stops 6 and 12 are written as 5 and 11, and the 40 behind the 0 is
  // left out.
  DocumentLayout l;
  l.leftMargin = 8;
  l.rightMargin = 72;
  l.topMargin = 2;
  l.linesPerPage = 58;
  l.paperType = 2;
  l.printerPort = "LPT2:";
  l.tabStops = {0, 6, 12, 0, 40};  // the list ends at the first 0
  EXPECT_EQ(formatLayoutLine(l), "REM @@@,8,72,2,58,2,2,5,11");
  DocumentLayout back;
  parseLayoutLine(formatLayoutLine(l), back);
  EXPECT_EQ(back.leftMargin, 8);
  EXPECT_EQ(back.rightMargin, 72);
  EXPECT_EQ(back.printerPort, "LPT2:");
  EXPECT_EQ(back.tabStops[1], 6);
  EXPECT_EQ(back.tabStops[2], 12);
}

TEST(DocumentFormat, AtMostFifteenTabStops) {
  // The 18 fields are 4, 8, up to 72. The fifteenth, 60, is kept as column 61; 64, 68 and 72 are
  // dropped, so writing the layout gives back 15 fields.
  std::string line = "REM @@@,0,78,0,60,1,1";
  for (int t = 1; t <= 18; ++t) line += "," + std::to_string(t * 4);
  DocumentLayout l;
  parseLayoutLine(line, l);
  EXPECT_EQ(l.tabStops[15], 61);
  std::string expected = "REM @@@,0,78,0,60,1,1";
  for (int t = 1; t <= 15; ++t) expected += "," + std::to_string(t * 4);
  EXPECT_EQ(formatLayoutLine(l), expected);
}

// Lines loaded from files hold any byte, so every code 0..255 must come
// back, and nothing enciphered may hold a byte that ends a line or the file.
TEST(DocumentFormat, CipherRoundTripOverEveryCode) {
  std::string all;
  for (int c = 0; c <= 255; ++c) all += static_cast<char>(c);
  // The prefix of length 12 takes in \x84, a byte above 127 that is negative where char is signed.
  const std::string letters = "Geheimnis12\x84\x94";
  for (size_t pwLength = 1; pwLength <= 12; ++pwLength) {
    const std::string pw = letters.substr(0, pwLength);
    const int key = textKey(pw);
    ASSERT_GE(key, 1);
    ASSERT_LE(key, 76);
    for (size_t len = 0; len <= 200; ++len) {
      // Rotate through the codes so that every code meets every position.
      for (size_t start = 0; start < all.size(); start += 37) {
        std::string line;
        // The modulo carries a line past code 255 back to 0, so start 222 with 200 characters is
        // still filled.
        for (size_t i = 0; i < len; ++i) line += all[(start + i) % all.size()];
        const std::string enc = encryptLine(line, key);
        ASSERT_EQ(decryptLine(enc, key), line) << "pw " << pw << " len " << len << " start " << start;
        for (char c : enc) {
          const int code = static_cast<unsigned char>(c);
          ASSERT_NE(code, 13);
          ASSERT_NE(code, 10);
          ASSERT_NE(code, 26);
        }
      }
    }
  }
}

TEST(DocumentFormat, CipherEdgeCases) {
  const int key = textKey("geheim");
  EXPECT_EQ(encryptLine("", key), "");
  const std::string blanks(20, ' ');
  // The shift here lies between 22 and 116 for keys 1 to 76, less than the 223 codes it turns in,
  // so no blank can land on a blank again.
  EXPECT_EQ(encryptLine(blanks, key).find(' '), std::string::npos);
  // The line mixes codes 21 and 244. As code 244 is stored as 21, code 21 itself needs another
  // stored form, or the two could not be told apart when read.
  const std::string signs = "\x15 Abs. 3 \xF4 Integral \x15\x15";
  EXPECT_EQ(decryptLine(encryptLine(signs, key), key), signs);
  // Text keeps its length, so files written before read as they did; ⌠ is
  // stored as code 21.
  std::string text;
  for (int c = 32; c <= 254; ++c) text += static_cast<char>(c);
  EXPECT_EQ(encryptLine(text, key).size(), text.size());
  EXPECT_EQ(encryptLine("\xF4", key), "\x15");
  // The shift grows with the position and the length.
  EXPECT_EQ(encryptLine("A", 1), std::string(1, static_cast<char>('A' + 3)));
  // The shift is key + length + position, counted from 1: 1 + 2 + 1 = 4 takes the first A from 65
  // to 69, and 5 takes the second to 70.
  EXPECT_EQ(encryptLine("AA", 1), std::string("\x45\x46"));
  // The shift 5 + 1 + 1 = 7 takes 254 to 261, past the top of the range, so 223, the number of
  // codes from 32 to 254, is taken off and 38 is left.
  EXPECT_EQ(encryptLine("\xFE", 5), std::string(1, static_cast<char>(254 + 7 - 223)));
  // A § shifted by exactly 5 was once written as Ctrl-Z: it still reads as §,
  // and is now written another way.
  EXPECT_EQ(decryptLine("\x1A", 3), "\x15");
  // Key 3 with length 1 and position 1 shifts by 5, and 21 + 5 = 26 is the Ctrl-Z that must not
  // appear.
  EXPECT_EQ(encryptLine("\x15", 3).find('\x1A'), std::string::npos);
  // TAB + "X" with the key of "j" once enciphered to a CR.
  EXPECT_EQ(decryptLine(encryptLine("\tX", textKey("j")), textKey("j")), "\tX");
}

TEST(DocumentFormat, TextKeyRange) {
  std::set<int> keys;
  std::string pw;
  for (int len = 1; len <= 12; ++len) {
    // There are 45 characters for each of the 12 lengths, so 540 passwords feed the set of keys.
    for (int c = 33; c <= 255; c += 5) {
      pw = std::string(static_cast<size_t>(len), static_cast<char>(c));
      // The XOR makes the first character differ from the rest: length 2 with code 33 gives "#!"
      // instead of "!!".
      pw[0] = static_cast<char>(c ^ len);
      const int k = textKey(pw);
      ASSERT_GE(k, 1) << pw;
      ASSERT_LE(k, 73) << pw;
      keys.insert(k);
    }
  }
  // The key spreads over its range rather than clustering on a few values.
  EXPECT_GT(keys.size(), 60u);
  // Only the first 12 characters count.
  EXPECT_EQ(textKey("abcdefghijklMORE"), textKey("abcdefghijkl"));
  EXPECT_NE(textKey("abc"), textKey("abd"));
}

TEST(DocumentFormat, PasswordCheckValue) {
  const char* passwords[] = {"geheim", "Geheim", "geheim1", "x", "", "Passwort1234"};
  std::set<std::string> values;
  for (const char* pw : passwords) {
    const std::string v = passwordCheckValue(pw);
    ASSERT_EQ(v.size(), 12u) << pw;
    for (char c : v) {
      // Without the unsigned cast, codes above 127 would turn negative where char is signed and
      // fail the lower bound.
      const int code = static_cast<unsigned char>(c);
      EXPECT_GE(code, 33);
      EXPECT_LE(code, 254);
    }
    values.insert(v);
  }
  // Equal sizes mean no two passwords share a value, not even the empty one or those that differ
  // only in case or in one added character.
  EXPECT_EQ(values.size(), std::size(passwords));
  EXPECT_EQ(passwordCheckValue("geheim"), passwordCheckValue("geheim"));
  // It is a digest, not a cipher of the password.
  EXPECT_EQ(passwordCheckValue("geheim").find("geheim"), std::string::npos);
}

// A DOS document's backup replaces its extension; a host file's keeps the
// whole name, so that two host files of one stem never share a backup.
TEST(DocumentFormat, BackupNames) {
  constexpr auto Cp437 = TextEncoding::Cp437, Utf8 = TextEncoding::Utf8;
  const struct {
    TextEncoding encoding;
    const char* lineEnd;
    const char* name;
    const char* backup;
  } cases[] = {
      {Cp437, "\r\n", "D:\\TEXTE\\BRIEF", "D:\\TEXTE\\BRIEF.bak"},
      {Cp437, "\r\n", "D:\\TEXTE\\BRIEF.ASC", "D:\\TEXTE\\BRIEF.bak"},
      {Cp437, "\r\n", "D:\\A.DIR\\BRIEF", "D:\\A.DIR\\BRIEF.bak"},
      {Cp437, "\r\n", "D:\\A.DIR\\BRIEF.TXT", "D:\\A.DIR\\BRIEF.bak"},
      {Cp437, "\r\n", "BRIEF.", "BRIEF.bak"},
      {Cp437, "\r\n", "D:BRIEF.TXT", "D:BRIEF.bak"},
      {Cp437, "\r\n", "D:\\brief.txt", "D:\\brief.bak"},  // small letters are still 8.3
      {Cp437, "\r\n", "D:\\a.md", "D:\\a.bak"},
      // Not 8.3: too long, two dots, a leading dot, a blank.
      {Cp437, "\r\n", "D:\\notes.markdown", "D:\\notes.markdown.bak"},
      {Cp437, "\r\n", "D:\\longname_c.txt", "D:\\longname_c.txt.bak"},
      {Cp437, "\r\n", "A.B.C", "A.B.C.bak"},
      {Cp437, "\r\n", "D:\\.bashrc", "D:\\.bashrc.bak"},
      {Cp437, "\r\n", "D:\\Mein Brief.txt", "D:\\Mein Brief.txt.bak"},
      // LF line ends or UTF-8 make a host file whatever the name.
      {Cp437, "\n", "D:\\a.md", "D:\\a.md.bak"},
      {Cp437, "\n", "D:\\a.txt", "D:\\a.txt.bak"},
      {Utf8, "\r\n", "D:\\BRIEF.TXT", "D:\\BRIEF.TXT.bak"},
      {TextEncoding::Utf8Foreign, "\r\n", "D:\\BRIEF.TXT", "D:\\BRIEF.TXT.bak"},
      {Utf8, "\n", "D:\\.profile", "D:\\.profile.bak"},
      {Utf8, "\n", "D:\\Makefile", "D:\\Makefile.bak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(backupName(c.name, isDosDocument(c.encoding, c.lineEnd, c.name)), c.backup);
  }
}

}  // namespace
}  // namespace orv
