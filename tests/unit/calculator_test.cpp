// The calculator's result going into the text.
#include "accessories/calculator.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "platform/machine/key_notation.h"

namespace orv {
namespace {

using testing_editor::Lines;
using testing_editor::TestEditor;

// A result that makes the line wrap when the text has no line left for the
// wrap is taken back whole: no line may stay wider than the margins.
TEST(CalculatorResult, WithoutRoomForTheWrapTheLineStaysAsItWas) {
  TestEditor<> e;
  e.plentyOfMemory();
  e.plainRuler();
  e.margins(0, 20);
  e.setText({"eins zwei drei vier"}, 1);  // no line free for the wrap
  e.at(1, 21);
  e.s.insertMode = true;
  e.s.config.keyCalculator = parseKeyScript("F9").at(0).key.code;
  // The result 12 goes in with F9; a key closes the message.
  e.backend.setScript(parseKeyScript("\"12\" F9 Leer"));
  calculatorCommand(e.s);
  EXPECT_EQ(e.text(), (Lines{"eins zwei drei vier"}));
  EXPECT_FALSE(e.s.text.modified());
}

}  // namespace
}  // namespace orv
