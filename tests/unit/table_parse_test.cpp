#include "files/table_parse.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Rows = std::vector<std::string>;

// Widths 10, 8 and 12 put the columns at offsets 0, 10 and 18. A comma inside quotes belongs to
// the text.
const char* const kThreeRows =
    "10\r\n8\r\n12\r\n0\r\n"
    "1,1,\"Monat\"\r\n1,2,\"Umsatz\"\r\n1,3,\"Kosten, gesamt\"\r\n"
    "2,1,Januar\r\n2,2,1200\r\n2,3,800\r\n"
    "3,1,Februar\r\n3,2,1350\r\n3,3,\"950\"\r\n"
    "0,0,\"\"\r\n";

TEST(TableParse, ColumnsStartAfterTheWidthsBeforeThem) {
  const auto rows = parseTable(kThreeRows, 78);
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (Rows{"Monat     Umsatz  Kosten, gesamt", "Januar    1200    800", "Februar   1350    950"}));
}

TEST(TableParse, RecordsThatCannotBePlacedAreSkipped) {
  const std::string file =
      "5\n5\n0\n"
      "1,1,ok\n"
      "101,1,zu tief\n"    // row beyond the table
      "2,3,keine Spalte\n"  // column without a start position
      "x,1,kein Wert\n"     // bad number
      "2,0,null\n"
      "4,2,\"offen, bis zum Zeilenende\n"
      "3,1,\"a\x1A";        // Ctrl+Z ends the file
  // Row 2 has no cell that can be placed but keeps an empty line, so row 4 stays fourth. There,
  // width 12 leaves five blanks and "offen, ", and the blank at the end is dropped too.
  const auto rows = parseTable(file, 12);
  ASSERT_TRUE(rows);
  // Row 4 is the highest accepted; the cell is cut at the text width.
  EXPECT_EQ(*rows, (Rows{"ok", "", "a", "     offen,"}));
}

TEST(TableParse, ControlCodesBecomeBlanksAndEmptyCellsAreFine) {
  // The zero byte is added as a character, because a literal turned into a string would end at it.
  const std::string file = std::string("3\n3\n0\n1,1,\"a") + '\0' + "b\"\n1,2,\n2,1,c\n";
  const auto rows = parseTable(file, 20);
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (Rows{"a b", "c"}));
}

TEST(TableParse, AFullTableAndFilesThatAreNoTables) {
  std::string full = "4\n0\n";
  for (int r = 1; r <= 100; ++r) full += std::to_string(r) + ",1," + std::to_string(r) + "\n";
  const auto rows = parseTable(full, 10);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 100u);
  EXPECT_EQ(rows->back(), "100");
  for (const char* bad : {"", "10\n8\n", "zehn\n0\n1,1,a\n", "10\n-3\n0\n"})
    EXPECT_FALSE(parseTable(bad, 78)) << bad;
  // Thousands of wide columns (their starts would overflow an int) are a
  // table whose far columns lie beyond the line.
  std::string wide;
  for (int c = 0; c < 2200; ++c) wide += "999999,";
  wide += "0\n1,1,links\n1,2,weg\n";
  EXPECT_EQ(*parseTable(wide, 78), Rows{"links"});
  // Widths without records give an empty table.
  EXPECT_EQ(*parseTable("10\n0\n", 78), Rows{});
}

}  // namespace
}  // namespace orv

#include "editor_fixture.h"
#include "files/table_import.h"

namespace orv {
namespace {

using testing_editor::Lines;
using testing_editor::TestEditor;

Lines numbered(int n) {
  Lines l;
  for (int i = 1; i <= n; ++i) l.push_back("Zeile " + std::to_string(i));
  return l;
}

TEST(TableInsert, ThreeRowsAtLineTenWithTheBlockBehindThem) {
  TestEditor<> e;
  e.setText(numbered(20), 300);
  e.at(10, 2);
  e.s.text.setBlock(12, 14);
  insertTableRows(e.s, {"a", "b", "c"});
  const Document& b = e.s.text;
  EXPECT_EQ(b.lineCount(), 25);
  EXPECT_EQ(b.line(9), "Zeile 9");
  EXPECT_EQ(b.line(10), " ");
  EXPECT_EQ(b.line(11), "a");
  EXPECT_EQ(b.line(13), "c");
  EXPECT_EQ(b.line(14), "");
  EXPECT_EQ(b.line(15), "Zeile 10");
  EXPECT_EQ(b.line(25), "Zeile 20");
  EXPECT_EQ(e.s.text.blockStart(), 17);
  EXPECT_EQ(e.s.text.blockEnd(), 19);
  EXPECT_TRUE(e.s.text.modified());
}

TEST(TableInsert, AHundredRowsLeaveNoSpacerAndRemoveNothing) {
  TestEditor<> e;
  e.setText(numbered(3), 300);
  e.at(2, 2);
  e.s.text.setBlock(1, 3);  // a block around the cursor line grows with the table
  insertTableRows(e.s, Lines(100, "x"));
  const Document& b = e.s.text;
  EXPECT_EQ(b.lineCount(), 104);
  EXPECT_EQ(b.line(2), " ");
  EXPECT_EQ(b.line(102), "x");
  EXPECT_EQ(b.line(103), "Zeile 2");
  EXPECT_EQ(b.line(104), "Zeile 3");
  EXPECT_EQ(e.s.text.blockStart(), 1);
  EXPECT_EQ(e.s.text.blockEnd(), 104);
}

}  // namespace
}  // namespace orv
