#include "accessories/calc_engine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace orv {
namespace {

// Types keys ("\r" is Enter, "\b" Backspace) and returns the last error
// number a key gave.
int type(CalcEngine& c, const std::string& keys, long double& memory) {
  int last = 0;
  for (char k : keys) {
    const int e = c.press(k, memory);
    // A later key without an error does not reset last, so a 0 from type() means that no key in
    // the string failed.
    if (e != 0) last = e;
  }
  return last;
}

// Position 0 and everything from position 28 on is the frame; the 27 characters between them are
// the paper.
std::string tapeText(const CalcEngine& c, int line) { return c.tapeLine(line).substr(1, 27); }

TEST(CalcEngine, SequencesGiveTheDeskCalculatorResults) {
  struct Case {
    const char* keys;
    const char* display;
  } cases[] = {
      {"5+3\r", "8"},
      {"5+3\r\r", "11"},  // Enter again repeats "+ 3"
      {"5+3\r\r\r", "14"},
      {"200+10%\r", "220"},
      {"200-10%\r", "180"},
      {"200*10%\r", "20"},
      {"200/10%\r", "2000"},
      {"200+10%", "220"},  // the percentage stands at once
      {"0,5\r", "0.5"},
      {"0.1+0.2\r", "0.3"},
      {"1/3\r", "0.333333333333333333"},
      {"2/3\r", "0.666666666666666667"},
      {"3-5\r", "-2"},
      {"#", "0"},  // never "-0"
      {"5+#", "-5"},
      {"5+3\r#+1\r", "-7"},  // the sign change of a result is what "+" takes
      {"5+-3\r", "2"},       // the second operator replaces the first
      {"12\b3+0\r", "13"},
      {"12E3+0\r", "3"},
      {"9+9C4+0\r", "4"},
      {"5+3\r2+0\r", "82"},  // digits after a result extend its text
      {"1..5+0\r", "1.5"},
      {"5*\r", "5"},  // nothing typed after the operator: nothing applied
      {"5+,5", "0.5"},  // the number being typed is shown
      {"5+12\b", "1"},
      {"5+12E", "5"},
      {"12345678901234567890\r", "12345678901234567890"},  // not rounded to ...900
      {"18446744073709551615+1\r", "18446744073709551616"},
  };
  for (const Case& k : cases) {
    CalcEngine c;
    long double memory = 0;
    EXPECT_EQ(type(c, k.keys, memory), 0) << k.keys;
    EXPECT_EQ(c.display(), k.display) << k.keys;
  }
}

TEST(CalcEngine, DivisionByZeroIsReportedAndKeepsTheValue) {
  // Enter, an operator and the memory key all apply the pending "/ 0";
  // each is error 11, and 0 never stands as the result.
  for (const char* last : {"\r", "+", "M"}) {
    CalcEngine c;
    long double memory = 0;
    EXPECT_EQ(type(c, std::string("9+5-2/0") + last, memory), 11) << last;
    EXPECT_EQ(c.accumulator(), 12) << last;
    EXPECT_EQ(c.display(), "12") << last;
  }
  // Enter again repeats the failing division, and fails again.
  CalcEngine c;
  long double memory = 0;
  type(c, "7/0\r", memory);
  EXPECT_EQ(c.press('\r', memory), 11);
  EXPECT_EQ(c.display(), "7");
  // The memory divided by an accumulator of 0 keeps its value.
  EXPECT_EQ(type(c, "C0+M", memory), 0);
  memory = 4;
  EXPECT_EQ(c.press('/', memory), 11);
  EXPECT_EQ(memory, 4);
  // A percentage after "/" divides by the percent, which is never 0.
  CalcEngine p;
  EXPECT_EQ(type(p, "200/0%\r", memory), 0);
  EXPECT_EQ(p.display(), "200");
}

TEST(CalcEngine, OverflowByRepeatedEnterKeepsTheLastFiniteValue) {
  CalcEngine c;
  long double memory = 0;
  ASSERT_EQ(type(c, "9999999999999999999999*9999999999999999999999\r", memory), 0);
  int error = 0;
  int presses = 0;
  // The product starts near 1E44 and each Enter multiplies by about 1E22 again, so some 222
  // repeats fit below LDBL_MAX, about 1.19E4932. The limit of 1000 only keeps the loop finite if
  // no error comes.
  while (error == 0 && presses < 1000) {
    error = c.press('\r', memory);
    ++presses;
  }
  EXPECT_EQ(error, 6);
  EXPECT_TRUE(std::isfinite(c.accumulator()));
  // 1e4900 is beyond a 64-bit double, so this test needs a platform whose long double has a wider
  // exponent.
  EXPECT_GT(c.accumulator(), 1e4900L);
  const std::string before = c.display();
  EXPECT_EQ(c.press('\r', memory), 6);  // stays at the overflow
  EXPECT_EQ(c.display(), before);
  EXPECT_LE(before.size(), 22u);
}

TEST(CalcEngine, MemoryOperations) {
  struct Case {
    const char* keys;
    long double before, after;
    const char* label;
  } cases[] = {
      {"5M+", 1, 6, " Memory (+) "},
      {"5*M+", 1, 6, " Memory (+) "},  // not a product with an empty input
      {"3M-", 10, 7, " Memory (-) "},
      {"2M*", 7, 14, " Memory (*) "},
      {"2M/", 7, 3.5L, " Memory (/) "},
      {"MC", 9, 0, ""},
      {"5M", 1, 1, " Memory \xC4\xC4\xC4\xC4"},  // waiting: all twelve cells of the row
      {"8M9X+", 0, 8, " Memory (+) "},  // other keys leave the memory waiting
  };
  for (const Case& k : cases) {
    CalcEngine c;
    long double memory = k.before;
    EXPECT_EQ(type(c, k.keys, memory), 0) << k.keys;
    EXPECT_EQ(memory, k.after) << k.keys;
    EXPECT_EQ(c.memoryLabel(), k.label) << k.keys;
  }
  CalcEngine c;
  long double memory = 14;
  type(c, "MR", memory);
  EXPECT_EQ(c.display(), "14");
  type(c, "+1\r", memory);
  EXPECT_EQ(c.display(), "15");
}

TEST(CalcEngine, AfterAMemoryKeyAnOperatorContinuesTheSum) {
  CalcEngine c;
  long double memory = 0;
  type(c, "5M+", memory);
  EXPECT_EQ(c.memoryMode(), 2);
  EXPECT_EQ(c.inputPosition(), 4);
  type(c, "7+", memory);  // digits wait for the operator
  EXPECT_EQ(c.memoryMode(), 0);
  type(c, "2\r", memory);
  // 7 is 5 + 2: the number from before the memory key is still the first operand. Had the typed 7
  // been taken, the sum would be 9.
  EXPECT_EQ(c.display(), "7");
}

TEST(CalcEngine, TapeShowsOperatorsBeforeTheirNumbers) {
  CalcEngine c;
  long double memory = 0;
  type(c, "12+3\r", memory);
  EXPECT_EQ(tapeText(c, 0), "    12                     ");
  EXPECT_EQ(tapeText(c, 1), "  + 3                      ");
  EXPECT_EQ(tapeText(c, 2), "  = 15                     ");
  EXPECT_EQ(c.tapeRow(), 2);
  type(c, "+-", memory);  // the second operator on the same line
  EXPECT_EQ(tapeText(c, 3), "  -                        ");
  type(c, "1234567890123456789012345", memory);
  EXPECT_EQ(c.input().size(), 22u);
  // E removes the typed number but leaves the pending minus on its tape line.
  type(c, "E", memory);
  EXPECT_EQ(tapeText(c, 3), "  -                        ");
  type(c, "10%", memory);
  EXPECT_EQ(tapeText(c, 3), "  - 10%                    ");
}

TEST(CalcEngine, TapeScrollsAfterElevenLinesAndKeepsItsFrame) {
  CalcEngine c;
  long double memory = 0;
  // The 14 numbers fill 14 lines and the last "+" opens a fifteenth. Eleven fit, so the first four
  // scroll away and "+ 5" is on top.
  for (int i = 1; i <= 14; ++i) type(c, std::to_string(i) + "+", memory);
  EXPECT_EQ(c.tapeRow(), 10);
  EXPECT_EQ(tapeText(c, 0), "  + 5                      ");
  EXPECT_EQ(tapeText(c, 10), "  +                        ");
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(c.tapeLine(i).substr(0, 1), "\xBA");
    EXPECT_EQ(c.tapeLine(i).substr(28), "\xBA");
  }
  EXPECT_EQ(c.display(), "105");
  type(c, "C", memory);
  EXPECT_EQ(c.tapeRow(), 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(tapeText(c, i), std::string(27, ' '));
}

TEST(CalcNumberText, PlainExponentAndRounding) {
  struct Case {
    long double value;
    const char* text;
  } cases[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {-1.5L, "-1.5"},
      {1e21L, "1000000000000000000000"},
      {1e22L, "1E+22"},
      {123456789012345678901.0L, "123456789012345679000"},
      {0.0015L, "0.0015"},
      {1.25e-7L, "0.000000125"},
      {1e-8L, "1E-8"},
      {-2.5e-300L, "-2.5E-300"},
      {LDBL_MAX, "1.18973149535723E+4932"},
      {-LDBL_MAX, "-1.1897314953572E+4932"},
      {1.0L / 3.0L * 1e-20L, "3.3333333333333333E-21"},
      // What the 64-bit mantissa holds exactly is shown digit for digit:
      // integers up to 2^64, and fractions whose decimal is short enough.
      {12345678901234567890.0L, "12345678901234567890"},
      {-12345678901234567890.0L, "-12345678901234567890"},
      {18446744073709551615.0L, "18446744073709551615"},
      {18446744073709551616.0L, "18446744073709551616"},
      {9999999999999999999.0L, "9999999999999999999"},
      {1234567890123456789.5L, "1234567890123456789.5"},
      {0.00000095367431640625L, "0.00000095367431640625"},
      // What it cannot hold is rounded.
      {0.1L + 0.2L, "0.3"},
      {1.0L / 3.0L, "0.333333333333333333"},
      {-0.1L / 3.0L, "-0.0333333333333333333"},
  };
  for (const Case& k : cases) {
    const std::string t = calcNumberText(k.value);
    EXPECT_EQ(t, k.text) << static_cast<double>(k.value);
    EXPECT_LE(t.size(), 22u);
  }
}

}  // namespace
}  // namespace orv
