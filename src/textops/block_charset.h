// The German special characters between code page 437 and the Windows ANSI
// code page. Only the seven letters of the table change; in the ANSI-to-DOS
// direction the box-drawing characters with the same codes become letters.
#pragma once
#include <string>

#include "core/char_set.h"

namespace orv {

std::string ansiToDos(std::string text);
std::string dosToAnsi(std::string text);
// The same for a UTF-8 document's codes: there an ANSI letter can only be
// a byte that is no UTF-8, kept as it was read; ANSI to DOS makes such a
// byte of the table its letter, DOS to ANSI makes the letter that byte
// again. Every other character stays.
std::string ansiToDos(CharSet& cs, std::string codes);
std::string dosToAnsi(CharSet& cs, std::string codes);

}  // namespace orv
