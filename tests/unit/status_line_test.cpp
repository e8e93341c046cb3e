// The page and line numbers of the status line: each stays inside its five
// cells, also in texts of millions of lines, and never reads as a smaller
// number than it is.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/display.h"
#include "editor_fixture.h"

namespace orv {
namespace {

class StatusLineTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    plainMainScreen();
    setText({"Zeile"});
    at(1, 1);
    drawMainScreen(s);
  }

  std::string numbers() const {
    std::string out;
    for (int col = 61; col <= 76; ++col) out += static_cast<char>(machine.screen.charAt(s.rows.status, col));
    return out;
  }
};

TEST_F(StatusLineTest, PageAndLineKeepTheirFields) {
  struct Case {
    int32_t curLine;
    int linesPerPage;
    const char* shown;
  };
  const Case cases[] = {
      {1, 72, "Se 1   Ze 1   Sp"},
      {99'999, 1, "Se99999Ze 1   Sp"},
      {7'200, 72, "Se 100 Ze 72  Sp"},
      {6'000'000, 60, "Se100k Ze 60  Sp"},
      {1'234'567, 1, "Se1234k" "Ze 1   Sp"},
      {25'000'000, 2'000'000'000, "Se 1   Ze 25M Sp"},
      {INT32_MAX, 1, "Se2147MZe 1   Sp"},
  };
  for (const Case& c : cases) {
    // A long number first, so that each case also shows the shorter one
    // covering it.
    s.view.curLine = 88'888'888;
    s.layout.linesPerPage = 1;
    drawPageLine(s);
    s.view.curLine = c.curLine;
    s.layout.linesPerPage = c.linesPerPage;
    drawPageLine(s);
    EXPECT_EQ(numbers(), c.shown) << "line " << c.curLine << ", " << c.linesPerPage << " lines a page";
  }
}

}  // namespace
}  // namespace orv
