// The document file: optional layout line ("REM @@@,..."), optional password
// line ("REM @@pw:" + check value), then the text lines, enciphered line by
// line when protected.
#pragma once
#include <array>
#include <string>

namespace orv {

struct DocumentLayout {
  int leftMargin = 0;
  int rightMargin = 0;
  int topMargin = 0;
  int linesPerPage = 60;
  int paperType = 1;
  std::string printerPort = "LPT1:";
  std::array<int, 16> tabStops{};  // 1..15 used, ruler positions, 0 ends the list
  std::string rulerLine;           // 80 characters, code 18 at tab stops
  std::string saveLayout = "N";
};

bool isMarkerLine(const std::string& line);    // "REM @@"
bool isLayoutLine(const std::string& line);    // "REM @@@"
bool isPasswordLine(const std::string& line);  // "REM @@pw:"

void parseLayoutLine(const std::string& line, DocumentLayout& layout);
std::string formatLayoutLine(const DocumentLayout& layout);

// 12 characters in 33..254 derived one-way from the password.
std::string passwordCheckValue(const std::string& password);
int textKey(const std::string& password);
// Every code 0..255 comes back through decryptLine, and no enciphered line
// holds CR, LF or Ctrl-Z. A line of text codes keeps its length; each
// control code (and 255) takes one character more.
std::string encryptLine(const std::string& line, int key);
std::string decryptLine(const std::string& line, int key);

std::string backupName(const std::string& fileName);

}  // namespace orv
