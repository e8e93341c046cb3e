// The tape calculator without its window: the running result, the number
// being typed, the pending operator, the memory operations and the paper
// tape they write. The window only draws what this holds.
#pragma once
#include <array>
#include <string>

namespace orv {

// A value held exactly in at most 20 digits (every integer up to 2^64)
// digit for digit, any other rounded to 18 significant digits; plain while
// that fits 22 characters and the value is not tiny, else in exponent form;
// no trailing zeros, never "-0".
std::string calcNumberText(long double value);

class CalcEngine {
 public:
  static constexpr int kTapeLines = 11;
  static constexpr int kLineWidth = 29;  // "║" + 27 cells + "║"
  static constexpr size_t kMaxInput = 22;

  CalcEngine();

  // One key (upper case, a single character). memory is the register that
  // outlives the calculator. Returns a run-time error number to report
  // (kOverflow, kDivisionByZero) or 0; a failed step keeps the old values.
  int press(char key, long double& memory);

  const std::string& display() const { return display_; }
  const std::string& input() const { return input_; }
  long double accumulator() const { return accumulator_; }
  // Tape line i (0..10), 29 characters with the frame; positions in the
  // line are 1-based: operator at 4, number from 6.
  const std::string& tapeLine(int i) const { return tape_[static_cast<size_t>(i)]; }
  int tapeRow() const { return row_; }
  // Where the typed number starts on the current line (4 while the memory
  // waits for its operator).
  int inputPosition() const { return memoryMode_ == 2 ? 4 : 6; }
  // The memory label of the separator row: positions 17..28 of that row,
  // all twelve; empty while there is none.
  const std::string& memoryLabel() const { return memoryLabel_; }
  int memoryMode() const { return memoryMode_; }

 private:
  long double accumulator_ = 0;
  long double operand_ = 0;
  std::string input_;
  char pending_ = '+';
  char lastOp_ = 0;
  std::string lastInput_;
  bool percent_ = false;
  int memoryMode_ = 0;
  std::string display_ = "0";
  std::string memoryLabel_;
  std::array<std::string, kTapeLines> tape_;
  int row_ = 0;

  int normalKey(char key, long double& memory);
  int memoryKey(char key, long double& memory);
  int operatorStep(char op);
  int percentStep();
  int resultStep();
  int memoryStep();
  // Applies the pending operator with the operand; 0 or an error number,
  // the accumulator unchanged on error.
  int applyPending();
  void showDisplay() { display_ = calcNumberText(accumulator_); }
  void showInput();
  void advanceTape();
  void put(int position, const std::string& text);
  void blank(int from, int to);
  void writeInput();
};

}  // namespace orv
