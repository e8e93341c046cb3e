// The page miniature of the print preview: every character a mark in a
// cell of 4 x 5 pixels, the line graphics joined into continuous lines, and
// the paging through the document as the print run lays it out. Works on a
// graphics screen and the text; no keys, no terminal.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/char_set.h"
#include "platform/picture/graphics_screen.h"

namespace orv {

// The page area on the graphics screen; all drawing of a page stays inside.
constexpr int kPageX1 = 20, kPageY1 = 2, kPageX2 = 349, kPageY2 = 347;
// Text rows that fit on one screen of the page.
constexpr int kPreviewRows = 67;

struct PreviewLayout {
  int leftMargin = 0;
  int rightMargin = 0;
  int topMargin = 0;
  int linesPerPage = 60;  // as set; 0 or less: the whole text is one page
  int32_t lineCount = 1;
  // Lines per page as the paging counts them.
  int32_t pageLength() const;
  int pageCount() const;
};

// The two stamps cut from the screen, and the mark colour.
struct PreviewStamps {
  PixelBlock small;  // 3 x 3
  PixelBlock tall;   // 3 x 4
  int colour = 1;
};
// The mark colour of a mode: kept apart from the lit page in the two-colour
// modes.
int previewMarkColour(GraphicsMode mode);
// Draws a filled block and takes both stamps from it.
PreviewStamps prepareStamps(GraphicsScreen& g);
// The mark of one character with its cell's left edge at x and top at y.
void drawMark(GraphicsScreen& g, uint8_t ch, int x, int y, const PreviewStamps& stamps);
// A line of a UTF-8 document as the CP437 codes whose marks show it: a
// character without a CP437 form as the nearest one (a capital as A, a
// small letter as a, quotation marks and dashes as theirs).
std::string previewCodes(const CharSet& cs, std::string_view codes);
// One text line whose cells start at row y (leading blanks shift it).
void drawPreviewLine(GraphicsScreen& g, const std::string& line, int leftMargin, int y,
                     const PreviewStamps& stamps);

// Which part of which page is on the screen.
class PreviewPager {
 public:
  PreviewPager(const PreviewLayout& layout, int page);

  int page() const { return page_; }
  int32_t firstLine() const { return firstLine_; }  // the first line still to draw
  int32_t lastLine() const { return lastLine_; }
  bool continues() const { return continues_; }

  // Draws the page (or its continuation) with the lines from lineText.
  void draw(GraphicsScreen& g, const PreviewStamps& stamps,
            const std::function<std::string(int32_t)>& lineText);
  // PgDn: the rest of a page that did not fit, else the next page, else
  // page 1 again. PgUp: the page before, from the last page at page 1.
  void pageDown();
  void pageUp();

 private:
  void showPage(int page);

  PreviewLayout layout_;
  int32_t length_;
  int page_ = 1;
  int32_t firstLine_ = 1, lastLine_ = 1;
  int rowCounter_ = 1;
  bool continues_ = false;
};

}  // namespace orv
