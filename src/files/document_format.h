// The document file: optional layout line ("REM @@@,..."), optional password
// line ("REM @@pw:" + check value), then the text lines, enciphered line by
// line when protected.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/document_layout.h"
#include "platform/machine/cp437.h"

namespace orv {

bool isMarkerLine(const std::string& line);    // "REM @@"
bool isPasswordLine(const std::string& line);  // "REM @@pw:"

// The margins a layout line gives its text, brought onto the screen (left
// at most 58, right at most 78). None when the line is no layout line: it
// must begin "REM @@@," and its margin fields must be numbers that leave
// the 20 columns the margin dialog insists on. "REM @@@@@@@@" or
// "REM @@@,40,30,..." is a banner of a batch file, not a layout.
struct LayoutMargins {
  int left = 0;
  int right = 0;
};
std::optional<LayoutMargins> layoutLineMargins(std::string_view line);
bool isLayoutLine(std::string_view line);
// The first line of a file is a marker line unless it only looks like the
// layout line; then it is text.
bool isFirstLineMarker(std::string_view line);

void parseLayoutLine(const std::string& line, DocumentLayout& layout);
std::string formatLayoutLine(const DocumentLayout& layout);

// 12 characters in 33..254 derived one-way from the password.
std::string passwordCheckValue(const std::string& password);
int textKey(const std::string& password);
// Every code 0..255 comes back through decryptLine, and no enciphered line
// holds CR, LF or Ctrl-Z. A line of text codes keeps its length; each
// control code (and 255) takes one character more.
std::string encryptLine(const std::string& line, int key);
void appendEncryptedLine(std::string& out, std::string_view line, int key);
std::string decryptLine(const std::string& line, int key);

// A DOS document: CP437, CR LF line ends and an 8.3 file name. Every
// other file is a host file (LF, UTF-8, or a name DOS could not hold).
bool isDosDocument(TextEncoding encoding, std::string_view lineEnd, const std::string& fileName);
// NAME.bak for a DOS document (BRIEF.TXT and BRIEF.ASC share BRIEF.bak),
// name.ext.bak for a host file.
std::string backupName(const std::string& fileName, bool dosDocument);

}  // namespace orv
