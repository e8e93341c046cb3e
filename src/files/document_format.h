// The document file: optional layout line ("REM @@@,..."), optional password
// line ("REM @@pw:" + check value), then the text lines, enciphered line by
// line when protected.
#pragma once
#include <string>
#include <string_view>

#include "core/document_layout.h"

namespace orv {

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
void appendEncryptedLine(std::string& out, std::string_view line, int key);
std::string decryptLine(const std::string& line, int key);

std::string backupName(const std::string& fileName);

}  // namespace orv
