// What the editor needs to know of Unicode characters beyond CP437: how
// many terminal cells one takes, its case forms, whether it is a letter.
// Answers come from the C library's UTF-8 tables, the same on every host.
#pragma once

namespace orv {

// Cells a character takes in a terminal: 1 for most, 2 for a wide East
// Asian one, 0 for a combining mark or a format character, -1 for a
// control code.
int cellWidth(char32_t ch);
// Capital and small forms where Unicode defines a single character for
// them (ß has no single capital of its own in German use, and µ is the
// micro sign: both stay).
char32_t upperCase(char32_t ch);
char32_t lowerCase(char32_t ch);
bool isLetter(char32_t ch);

}  // namespace orv
