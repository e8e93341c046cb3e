/*
 * Checks the print preview at two levels. The first tests drive PreviewPager on a GraphicsScreen
 * of their own and read single pixels back, which pins page counts, paging, margins and marks
 * without an editor. The later ones run printPreview on a whole editor with scripted keys, then
 * look at the last graphics screen the backend kept, the restored text screen and the PNG written
 * to a scratch directory. Each script has to be set before printPreview runs, because the prompt
 * and the paging take their keys from it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "editor_fixture.h"
#include "platform/picture/console_font.h"
#include "platform/machine/key_notation.h"
#include "platform/picture/png_image.h"
#include "print/preview.h"
#include "print/preview_page.h"
#include "scratch_fs.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::Lines;

PreviewLayout layoutOf(int32_t lines, int perPage, int top = 0, int right = 65, int left = 0) {
  PreviewLayout l;
  l.lineCount = lines;
  l.linesPerPage = perPage;
  l.topMargin = top;
  l.rightMargin = right;
  l.leftMargin = left;
  return l;
}

// Tops (y) of the text rows that hold a mark in the page area.
std::vector<int> markedRows(const GraphicsScreen& g) {
  // Text rows are 5 pixels high and start at y = 9, so row n begins at 9 + 5n. Colour 1 is the
  // mark only on the default screen; in the two-colour modes 1 is the lit page, and every row
  // would count as marked.
  std::vector<int> rows;
  for (int y = 9; y + 4 <= kPageY2; y += 5) {
    bool marked = false;
    for (int x = kPageX1 + 1; x < kPageX2 && !marked; ++x)
      for (int dy = 0; dy < 5 && !marked; ++dy) marked = g.point(x, y + dy) == 1;
    if (marked) rows.push_back(y);
  }
  return rows;
}

// Scans column by column, so the first hit has the smallest x whatever row it is in. Returns -1
// when the page holds no mark.
int leftmostMark(const GraphicsScreen& g) {
  for (int x = kPageX1 + 1; x < kPageX2; ++x)
    for (int y = kPageY1 + 1; y < kPageY2; ++y)
      if (g.point(x, y) == previewMarkColour(g.mode())) return x;
  return -1;
}

TEST(PreviewPages, CountAsThePrintRunBreaksThem) {
  const struct {
    int32_t lines;
    int perPage;
    int pages;
  } cases[] = {{120, 60, 2}, {121, 60, 3}, {60, 60, 1}, {1, 60, 1}, {500, 0, 1}, {500, -3, 1}, {1, 1, 1}, {7, 1, 7}};
  // A started page counts as a whole one: 121 lines at 60 per page give 3. A page length of zero
  // or less means no breaks, hence a single page.
  for (const auto& c : cases)
    EXPECT_EQ(layoutOf(c.lines, c.perPage).pageCount(), c.pages) << c.lines << " / " << c.perPage;
}

TEST(PreviewPages, PagingWrapsBothWays) {
  PreviewPager p(layoutOf(121, 60), 1);
  GraphicsScreen g;
  const PreviewStamps st = prepareStamps(g);
  auto text = [](int32_t) { return std::string("x"); };
  const struct {
    bool down;
    // Page 3 starts at 2 * 60 + 1 = 121 and holds that line alone. Sixty lines fit the 67 rows of
    // one screen, so each step here changes the page.
    int page;
    int32_t first;
  } steps[] = {{true, 2, 61}, {true, 3, 121}, {true, 1, 1}, {false, 3, 121}, {false, 2, 61}, {false, 1, 1}};
  for (const auto& step : steps) {
    p.draw(g, st, text);
    step.down ? p.pageDown() : p.pageUp();
    EXPECT_EQ(p.page(), step.page);
    EXPECT_EQ(p.firstLine(), step.first) << "page " << step.page;
  }
}

TEST(PreviewPages, ALongPageGoesOnOnTheNextScreenWithoutTopMargin) {
  const struct {
    int perPage, top;
    // Rows marked on the first and second screen of page 1. With 80 lines per page and no margin,
    // 67 fit and 13 are left; a top margin of 5 leaves 62, and 18 go over.
    size_t first, second;
  } cases[] = {
      {80, 0, 67, 13},
      {80, 5, 62, 18},   // the top margin takes rows of the first screen only
      {80, 70, 0, 67},   // nothing past the area; the next screen shows the page
  };
  for (const auto& c : cases) {
    PreviewPager p(layoutOf(200, c.perPage, c.top), 1);
    GraphicsScreen g;
    const PreviewStamps st = prepareStamps(g);
    auto text = [](int32_t) { return std::string("x"); };
    p.draw(g, st, text);
    EXPECT_EQ(markedRows(g).size(), c.first) << c.top;
    // With a top margin of 70 the first screen has no marked row, and front() on an empty vector
    // is undefined.
    if (!markedRows(g).empty()) {
      EXPECT_EQ(markedRows(g).front(), 9 + 5 * c.top);
    }
    p.pageDown();
    EXPECT_EQ(p.page(), 1);
    p.draw(g, st, text);
    EXPECT_EQ(markedRows(g).size(), c.second) << c.top;
    EXPECT_EQ(markedRows(g).front(), 9);
    if (c.second < 67) {
      p.pageDown();
      EXPECT_EQ(p.page(), 2);
      EXPECT_EQ(p.firstLine(), 81);
    }
  }
}

TEST(PreviewPages, DinA5MarksAndIndentation) {
  const struct {
    int right, perPage;
    bool marks;
  } cases[] = {{50, 40, true}, {60, 40, false}, {50, 48, false}};
  for (const auto& c : cases) {
    PreviewPager p(layoutOf(10, c.perPage, 0, c.right), 1);
    GraphicsScreen g;
    const PreviewStamps st = prepareStamps(g);
    // Empty lines leave no marks that could cover the points sampled below.
    p.draw(g, st, [](int32_t) { return std::string(); });
    EXPECT_EQ(g.point(258, 100) == 3, c.marks) << c.right;
    EXPECT_EQ(g.point(100, 250) == 3, c.marks) << c.right;
    // The label " DIN A5 " starts with a blank in column 34, which puts its D in column 35.
    EXPECT_EQ(g.textAt(18, 35).ch == 'D', c.marks) << c.right;
  }
  // Eight leading blanks move a line 32 pixels; so does a left margin of 8.
  auto firstX = [](const std::string& line, int left) {
    PreviewPager p(layoutOf(1, 60, 0, 65, left), 1);
    GraphicsScreen g;
    const PreviewStamps st = prepareStamps(g);
    p.draw(g, st, [&](int32_t) { return line; });
    return leftmostMark(g);
  };
  // A column is 4 pixels wide and the first one starts at x = 31, so 8 columns move the mark to
  // 63.
  EXPECT_EQ(firstX("a", 0), 31);
  EXPECT_EQ(firstX("        a", 0), 31 + 32);
  EXPECT_EQ(firstX("a", 8), 31 + 32);
}

TEST(PreviewPages, MarksStayVisibleInTheTwoColourModes) {
  for (GraphicsMode mode : {GraphicsMode::Hercules, GraphicsMode::EgaMono}) {
    GraphicsScreen g(mode);
    const PreviewStamps st = prepareStamps(g);
    PreviewPager p(layoutOf(1, 60), 1);
    p.draw(g, st, [](int32_t) { return std::string("A"); });
    EXPECT_EQ(g.point(100, 100), 1) << "the page is lit";
    EXPECT_EQ(g.point(31, 9), 0) << "the mark is dark";
    EXPECT_EQ(g.point(258, 100), 1) << "no DIN A5 marks at right margin 65";
  }
}

// The scratch directory exists before the editor that maps it.
struct PreviewScratch {
  testing_fs::ScratchDir dir{"preview"};
};

// Bases are built in the order listed, so PreviewScratch must stay first: the constructor below
// already passes dir.path() to EditorTest. Destruction runs the other way, and the directory
// outlives the editor.
class PreviewCommandTest : public PreviewScratch, public EditorTest<> {
 protected:
  PreviewCommandTest() : EditorTest<>(testing_editor::mappedDrives("D=" + dir.path())) {
    dialogColours();
    s.config.keyHelp = extendedKey(59);
    // Drive D is the scratch directory, so the picture of page 1 lands there as RAHMEN-S1.png.
    s.doc.path = "D:\\RAHMEN.TXT";
    s.layout.rightMargin = 65;
    s.layout.linesPerPage = 60;
    // Gives the text screen colours, text and a cursor position that the tests can recognise when
    // the preview hands it back.
    machine.screen.color(14, 1);
    machine.screen.printAt(10, 10, "Text bleibt");
    machine.screen.locate(12, 20);
    machine.screen.showCursor(true);
  }
  void keys(const std::string& script) { backend.setScript(parseKeyScript(script)); }
};

TEST_F(PreviewCommandTest, PromptRefusesPagesOutOfRangeAndEscGivesTheTextBack) {
  // 121 lines at 60 per page make 3 pages, so 0 and 4 lie just outside the range and each costs
  // one beep.
  setText(Lines(121, "x"));
  const VideoMemory before = machine.screen.video;
  const CursorState cursor = machine.screen.cursor;
  keys("Rück 0 Enter 4 Enter Rück 3 Enter Bild_runter Esc");
  printPreview(s);
  EXPECT_EQ(backend.beeps, 2);
  ASSERT_TRUE(backend.lastGraphics);
  EXPECT_EQ(backend.lastGraphics->textAt(13, 72).ch, '3');  // N = 3
  EXPECT_EQ(backend.lastGraphics->textAt(14, 72).ch, '1');  // page 3 wrapped to 1
  EXPECT_FALSE(backend.graphicsShown);
  EXPECT_TRUE(machine.screen.video == before);
  EXPECT_EQ(machine.screen.cursor, cursor);
  EXPECT_EQ(machine.screen.fg(), 14);
  EXPECT_EQ(machine.screen.bg(), 1);
  EXPECT_EQ(contextLabel(s.helpTopic), "basix");

  keys("Esc");
  // The first run left its screen here; without the reset the check below would see that one.
  backend.lastGraphics.reset();
  printPreview(s);
  EXPECT_FALSE(backend.lastGraphics) << "Esc at the prompt shows no page";
  EXPECT_TRUE(machine.screen.video == before);
}

TEST_F(PreviewCommandTest, TheCloseBoxOfThePromptIsEsc) {
  const VideoMemory before = machine.screen.video;
  // Beside the box nothing happens; on its last cell the preview ends.
  keys("Maus:7,10,1 Warte:0.1 Maus:7,6,1 Warte:0.1 Maus:7,9,1");
  printPreview(s);
  EXPECT_FALSE(backend.lastGraphics);
  EXPECT_EQ(backend.beeps, 0);
  EXPECT_TRUE(machine.screen.video == before);
  // The script is used up, so it was the last click that ended the preview. Had an earlier one
  // closed it, events would be left and poll would not throw.
  EXPECT_THROW(backend.poll(0), ScriptFinished);
}

TEST_F(PreviewCommandTest, ColourAdapterIsRefused) {
  BiosFacts cga;
  cga.charHeight = 8;
  backend.setBios(cga);
  keys("Leer");
  printPreview(s);
  EXPECT_FALSE(backend.lastGraphics);
  EXPECT_NE(machine.screen.rowText(18).find("Vorschau ist mit dieser Grafikkarte nicht m\x94glich"), std::string::npos);
}

// A frame of line graphics around the marks of a, A, "." and \xC4: the page
// in the picture P writes, compared with the one kept in the repository.
TEST_F(PreviewCommandTest, PageImageOfAFrameMatchesTheExpectedPicture) {
  // The literal after the first \xB3 is split because a and A are hex digits and would be read as
  // part of the escape.
  setText({"\xDA\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3" "aA.\xC4\xC4\xB3", "\xC3\xC4\xC4\xC2\xC4\xC4\xB4",
           "\xB3  \xB3  \xB3", "\xC0\xC4\xC4\xC1\xC4\xC4\xD9"});
  s.layout.leftMargin = 2;
  keys("Enter p Esc");
  printPreview(s);
  const std::string written = dir.path() + "/RAHMEN-S1.png";
  RgbImage got, expected;
  std::string said;
  // Collects the text of row 16 beside the page, so that a picture that cannot be read fails with
  // what the preview said there.
  for (int c = 47; c <= 80; ++c) said += static_cast<char>(backend.lastGraphics->textAt(16, c).ch);
  ASSERT_TRUE(readPng(written, got)) << said;
  ASSERT_EQ(got.width, 640);
  ASSERT_EQ(got.height, 350);
  RgbImage page;
  // The page bounds are inclusive, hence the + 1. Only this rectangle is compared, which keeps the
  // text beside the page out of the stored picture.
  page.width = kPageX2 - kPageX1 + 1;
  page.height = kPageY2 - kPageY1 + 1;
  for (int y = kPageY1; y <= kPageY2; ++y)
    for (int x = kPageX1; x <= kPageX2; ++x) page.pixels.push_back(got.pixels[static_cast<size_t>(y * got.width + x)]);
  const std::string expectedPath = std::string(ORV_SOURCE_DIR) + "/tests/unit/images/preview_frame.png";
  // When the variable is set, even to an empty value, the page just drawn replaces the stored
  // picture and the comparison below reads it back. Only a run without it compares against the
  // earlier picture.
  if (std::getenv("ORV_UPDATE_IMAGES")) {
    ASSERT_EQ(writePng(expectedPath, page), 0);
  }
  ASSERT_TRUE(readPng(expectedPath, expected));
  // Equal sizes are required first, since the loop indexes both pictures with the same bounds.
  ASSERT_EQ(page.width, expected.width);
  ASSERT_EQ(page.height, expected.height);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      ASSERT_EQ(page.pixels[static_cast<size_t>(y * page.width + x)], expected.pixels[static_cast<size_t>(y * page.width + x)])
          << "at " << x << "," << y;
  EXPECT_EQ(backend.lastGraphics->textAt(15, 47).ch, 'S');  // "Seite gespeichert als"
}

// The picture shows the text of the screen as the PC's console font draws
// it: " DIN A5 " on the page, the labels and values beside it. Each cell
// of 8 x 14 pixels holds rows 1 to 14 of the font's 16, lit in the text's
// colour, the rest black.
TEST_F(PreviewCommandTest, PageImageShowsTheTextInTheConsoleFont) {
  const std::optional<ConsoleFont> font = loadConsoleFont(kPcConsoleFont);
  if (!font) GTEST_SKIP() << kPcConsoleFont << " is missing (console-data)";
  ASSERT_EQ(font->width(), 8);
  ASSERT_EQ(font->height(), 16);
  setText(Lines(30, "Zeile"));
  s.layout.rightMargin = 50;
  s.layout.linesPerPage = 40;
  keys("Enter p p Esc");  // the second picture must not show what the first P said
  printPreview(s);
  RgbImage got;
  ASSERT_TRUE(readPng(dir.path() + "/RAHMEN-S1.png", got));
  ASSERT_EQ(got.width, 640);
  ASSERT_EQ(got.height, 350);
  // Nothing is drawn on this screen; it only supplies the palette that turns colour numbers into
  // RGB.
  const GraphicsScreen g(GraphicsMode::Ega16);
  const struct {
    int row, col;
    const char* text;
    int colour;
  } shown[] = {
      {18, 34, " DIN A5 ", 14},
      {2, 53, "ORVELL-EDT - Editor", 14},
      {18, 48, "Vorw\x84rts bl\x84ttern mit", 7},
      {8, 65, " 50", 14},
      {14, 71, " 1", 14},
      {23, 76, "Esc", 14},
      {16, 47, "                                 ", 7},
  };
  for (const auto& t : shown) {
    int lit = 0;
    for (int i = 0; t.text[i] != 0; ++i) {
      // Without the cast, codes such as \x84 would be negative where char is signed.
      const auto ch = static_cast<uint8_t>(t.text[i]);
      // Rows and columns count from 1. The D of " DIN A5 " at row 18, column 34 has i = 1, so its
      // cell starts at x = 34 * 8 = 272 and y = 17 * 14 = 238.
      const int x0 = (t.col + i - 1) * 8, y0 = (t.row - 1) * 14;
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) {
          const bool on = font->lit(ch, x, y + 1);
          lit += on;
          ASSERT_EQ(got.pixels[static_cast<size_t>((y0 + y) * 640 + x0 + x)], g.rgb(on ? t.colour : 0))
              << t.text << ": character " << i << " at " << x << "," << y;
        }
    }
    // Looks at the second character because several labels begin with a blank; only the empty
    // message row has a blank there too.
    if (t.text[1] != ' ') {
      EXPECT_GT(lit, 20) << t.text;  // glyphs, not blank cells
    }
  }
  // Beside the text the page and its DIN A5 line are as on the screen.
  EXPECT_EQ(got.pixels[static_cast<size_t>(100 * 640 + 258)], g.rgb(3));
  EXPECT_EQ(got.pixels[static_cast<size_t>(300 * 640 + 300)], g.rgb(15));
}

// The page number replaces the extension, if there is one. A dot that begins the name does not
// start an extension, so .PROFIL stays whole.
TEST(PreviewImagePath, BesideTheDocument) {
  EXPECT_EQ(previewImagePath("C:\\TEXTE\\BRIEF.TXT", 3), "C:\\TEXTE\\BRIEF-S3.png");
  EXPECT_EQ(previewImagePath("C:\\NOTIZ", 1), "C:\\NOTIZ-S1.png");
  EXPECT_EQ(previewImagePath("A:.PROFIL", 12), "A:.PROFIL-S12.png");
}

}  // namespace
}  // namespace orv
