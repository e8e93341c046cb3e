#include "accessories/calc_engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/machine/dos_errors.h"

namespace orv {

namespace {

constexpr size_t kMaxText = 22;
// A decimal of up to 18 digits survives the way into the 64-bit mantissa
// and back, so rounding to 18 shows 0.1 + 0.2 as 0.3.
constexpr int kSignificant = 18;
// 2^64 has 20 digits: every integer up to it, and any other value whose
// exact decimal is no longer, is held without loss and shown digit for
// digit instead of rounded to 18.
constexpr int kHeldDigits = 20;
// The exact decimal of a value that a plain text can show (from 1e-7 to
// 1e22) ends within 100 digits, so printing that many shows all of it.
constexpr int kExactProbe = 100;
// Below this exponent a plain text would be mostly leading zeros.
constexpr int kTinyExponent = -7;

// The value is the digits with a point after the first, times ten to the exponent: 1250 is "125"
// with exponent 3.
struct Decimal {
  bool negative = false;
  std::string digits;  // no trailing zeros, at least one digit
  int exponent = 0;    // of the first digit
};

Decimal decimalOf(long double v, int significant) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.*Le", significant - 1, v);
  Decimal d;
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The exponent places the point: "125" gives 0.00125 for exponent -3, 12.5 for 1 and 1250 for 3.
std::string plainText(const Decimal& d) {
  std::string t = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent < 0) return t + "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
  const int whole = d.exponent + 1;
  if (n <= whole) return t + d.digits + std::string(static_cast<size_t>(whole - n), '0');
  return t + d.digits.substr(0, static_cast<size_t>(whole)) + "." + d.digits.substr(static_cast<size_t>(whole));
}

std::string exponentText(const Decimal& d) {
  std::string t = d.negative ? "-" : "";
  t += d.digits.substr(0, 1);
  if (d.digits.size() > 1) t += "." + d.digits.substr(1);
  t += d.exponent < 0 ? "E-" : "E+";
  return t + std::to_string(std::abs(d.exponent));
}

bool finite(long double v) { return std::isfinite(v); }

}  // namespace

std::string calcNumberText(long double value) {
  if (value == 0 || !finite(value)) return "0";
  if (const Decimal exact = decimalOf(value, kExactProbe);
      exact.digits.size() <= static_cast<size_t>(kHeldDigits) && exact.exponent >= kTinyExponent) {
    std::string plain = plainText(exact);
    if (plain.size() <= kMaxText) return plain;
  }
  Decimal d = decimalOf(value, kSignificant);
  if (d.exponent >= kTinyExponent) {
    std::string plain = plainText(d);
    if (plain.size() <= kMaxText) return plain;
  }
  // Fewer digits until the exponent form fits; rounding again each time,
  // since cutting digits off would not round.
  for (int digits = kSignificant; digits > 1; --digits) {
    std::string t = exponentText(decimalOf(value, digits));
    if (t.size() <= kMaxText) return t;
  }
  return exponentText(decimalOf(value, 1));
}

namespace {

long double valueOf(const std::string& text) {
  if (text.empty()) return 0;
  return std::strtold(text.c_str(), nullptr);
}

bool endsWithPercent(const std::string& t) { return !t.empty() && t.back() == '%'; }

}  // namespace

// Tape positions count from 1: the frame stands at 1 and 29, the 27 cells between are 2 to 28.
CalcEngine::CalcEngine() {
  const std::string frame = "\xBA";
  for (auto& line : tape_) line = frame + std::string(27, ' ') + frame;
}

void CalcEngine::put(int position, const std::string& text) {
  std::string& line = tape_[static_cast<size_t>(row_)];
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = static_cast<size_t>(position - 1) + i;
    // Frame cells are never overwritten; text running past the right edge is cut off.
    if (at >= 1 && at + 1 < line.size()) line[at] = text[i];
  }
}

// Every blanking stops at 28, the last cell inside the frame, which a
// number with "%" can reach.
void CalcEngine::blank(int from, int to) { put(from, std::string(static_cast<size_t>(to - from + 1), ' ')); }

void CalcEngine::writeInput() {
  // Blanked first, since a shorter text would leave the tail of the longer one standing.
  blank(inputPosition(), 28);
  put(inputPosition(), input_);
}

// A number being typed stands in the display, as on a desk calculator.
void CalcEngine::showInput() {
  if (input_.empty()) {
    showDisplay();
    return;
  }
  // Only the display gains the leading zero; input_ and the tape keep ".5" as typed.
  display_ = input_[0] == '.' ? "0" + input_ : input_;
}

void CalcEngine::advanceTape() {
  if (row_ < kTapeLines - 1) {
    ++row_;
    return;
  }
  // On the last row the tape scrolls instead: the oldest line drops out and row_ stays, so the
  // blanking hits the freed bottom line.
  for (int i = 0; i + 1 < kTapeLines; ++i) tape_[static_cast<size_t>(i)] = tape_[static_cast<size_t>(i) + 1];
  blank(2, 28);
}

int CalcEngine::press(char key, long double& memory) {
  return memoryMode_ == 0 ? normalKey(key, memory) : memoryKey(key, memory);
}

int CalcEngine::applyPending() {
  long double next = accumulator_;
  switch (pending_) {
    case '=': next = valueOf(input_); break;
    case '+': next = accumulator_ + operand_; break;
    case '-': next = accumulator_ - operand_; break;
    case '*':
      if (!percent_) next = accumulator_ * operand_;
      break;
    case '/':
      if (percent_) break;
      // 0 would be a wrong result shown as a right one: the step fails and
      // the accumulator keeps its value.
      if (operand_ == 0) return kDivisionByZero;
      next = accumulator_ / operand_;
      break;
    default: break;
  }
  if (!finite(next)) return kOverflow;
  accumulator_ = next;
  return 0;
}

int CalcEngine::normalKey(char key, long double& memory) {
  (void)memory;
  if ((key >= '0' && key <= '9') || key == '.' || key == ',') {
    if (input_.size() >= kMaxInput || endsWithPercent(input_)) return 0;
    const char c = key == ',' ? '.' : key;
    if (c == '.' && input_.find('.') != std::string::npos) return 0;
    input_ += c;
    put(inputPosition() + static_cast<int>(input_.size()) - 1, std::string(1, c));
    showInput();
    return 0;
  }
  switch (key) {
    case '+': case '-': case '*': case '/': return operatorStep(key);
    case '%': return pending_ == '=' ? 0 : percentStep();
    // Refreshing input_ matters after a result: the pending '=' would otherwise reload the number
    // with its old sign.
    case '#': {
      accumulator_ = -accumulator_;
      showDisplay();
      // After a result the shown text is what the next operator takes.
      if (pending_ == '=') {
        input_ = display_;
        writeInput();
      }
      return 0;
    }
    case '\r': return resultStep();
    case '\b':
      // A percent sign cannot be taken back, as the accumulator has already changed with it.
      if (!input_.empty() && !endsWithPercent(input_)) {
        input_.pop_back();
        writeInput();
        showInput();
      }
      return 0;
    case 'E':
      input_.clear();
      // Blanking from 5 spares the operator sign at 4, which is still pending.
      blank(5, 28);
      showDisplay();
      return 0;
    case 'C':
      input_.clear();
      // The first number is then simply added to zero.
      pending_ = '+';
      percent_ = false;
      // row_ itself is the loop variable because blank works on the current row.
      for (row_ = 0; row_ < kTapeLines; ++row_) blank(2, 28);
      row_ = 0;
      accumulator_ = 0;
      operand_ = 0;
      showDisplay();
      return 0;
    case 'M': return memoryStep();
    default: return 0;
  }
}

int CalcEngine::operatorStep(char op) {
  int error = 0;
  // The percentage is already in the accumulator, so a zero operand keeps '+' and '-' from
  // counting it twice, and percent_ does the same for '*' and '/'.
  if (endsWithPercent(input_)) {
    input_ = "0";
    percent_ = true;
  }
  // With nothing typed, the new operator just replaces the pending one on the same tape line.
  if (!input_.empty()) {
    operand_ = valueOf(input_);
    error = applyPending();
    advanceTape();
  }
  put(4, std::string(1, op));
  input_.clear();
  pending_ = op;
  percent_ = false;
  showDisplay();
  return error;
}

int CalcEngine::percentStep() {
  if (input_.empty() || endsWithPercent(input_)) return 0;
  const long double p = valueOf(input_);
  if (p != 0) {
    operand_ = p;
    long double next = accumulator_;
    // With 200 in the accumulator and 10 typed, '+' gives 220, '-' 180 and '*' 20. For '/', 50 and
    // 200 give 25: the share of the second number that the first makes up, in percent.
    switch (pending_) {
      case '+': next = accumulator_ + accumulator_ / 100 * p; break;
      case '-': next = accumulator_ - accumulator_ / 100 * p; break;
      case '*': next = accumulator_ / 100 * p; break;
      case '/': next = accumulator_ / p * 100; break;
      default: break;
    }
    if (!finite(next)) return kOverflow;
    accumulator_ = next;
  }
  showDisplay();
  input_ += '%';
  put(inputPosition() + static_cast<int>(input_.size()) - 1, "%");
  return 0;
}

int CalcEngine::resultStep() {
  if (endsWithPercent(input_)) {
    input_ = "0";
    percent_ = true;
  }
  int error = 0;
  if (pending_ == '=') {
    // Enter again repeats the last operation on the result.
    if (lastOp_ != 0) {
      // 5 + 3 gives 8; Enter again brings back '+' and "3" and gives 11.
      pending_ = lastOp_;
      input_ = lastInput_;
    }
  }
  if (pending_ != '=' && !input_.empty()) {
    operand_ = valueOf(input_);
    error = applyPending();
    // Saved before pending_ and input_ are overwritten below.
    lastOp_ = pending_;
    lastInput_ = input_;
  } else if (pending_ != '=') {
    // Nothing typed after the operator: nothing to repeat either.
    lastOp_ = 0;
  }
  pending_ = '=';
  percent_ = false;
  // The result becomes the input, so an operator pressed next carries on from it.
  input_ = calcNumberText(accumulator_);
  advanceTape();
  put(4, "=");
  writeInput();
  showDisplay();
  return error;
}

int CalcEngine::memoryStep() {
  int error = 0;
  if (!input_.empty()) {
    operand_ = endsWithPercent(input_) ? 0 : valueOf(input_);
    error = applyPending();
  }
  showDisplay();
  // The label fills its twelve cells of the row; the key comes into the
  // last four.
  memoryLabel_ = " Memory " + std::string(4, '\xC4');
  memoryMode_ = 1;
  return error;
}

int CalcEngine::memoryKey(char key, long double& memory) {
  if (memoryMode_ == 2) {
    if (key != '+' && key != '-' && key != '*' && key != '/') return 0;
    pending_ = key;
    memoryMode_ = 0;
    put(4, std::string(1, key));
    return 0;
  }
  if (key != '+' && key != '-' && key != '*' && key != '/' && key != 'R' && key != 'C') return 0;
  memoryLabel_ = std::string(" Memory ") + "(" + key + ") ";
  int error = 0;
  long double next = memory;
  switch (key) {
    case '+': next = memory + accumulator_; break;
    case '-': next = memory - accumulator_; break;
    case '*': next = memory * accumulator_; break;
    case '/':
      if (percent_) break;
      if (accumulator_ == 0) {
        error = kDivisionByZero;
        break;
      }
      next = memory / accumulator_;
      break;
    case 'R':
      accumulator_ = memory;
      showDisplay();
      break;
    case 'C':
      next = 0;
      memoryLabel_.clear();
      break;
    default: break;
  }
  if (error == 0 && !finite(next)) error = kOverflow;
  if (error == 0) memory = next;
  memoryMode_ = 0;
  if (!input_.empty()) {
    input_.clear();
    advanceTape();
    memoryMode_ = 2;
  }
  return error;
}

}  // namespace orv
