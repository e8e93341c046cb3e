// The German special characters between code page 437 and the Windows ANSI
// code page. Only the seven letters of the table change; in the ANSI-to-DOS
// direction the box-drawing characters with the same codes become letters.
#pragma once
#include <string>

namespace orv {

std::string ansiToDos(std::string text);
std::string dosToAnsi(std::string text);

}  // namespace orv
