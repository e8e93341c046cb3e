// Paragraph formatting: the format menu, the format command that follows
// it, and the five paragraph keys.
#pragma once
#include <cstdint>

#include "config/key_codes.h"
#include "core/editor_state.h"
#include "edit/word_wrap.h"
#include "textops/line_format.h"

namespace orv {

// Draws the menu window " F O R M A T " (rows 6..18) and hides the cursor;
// nothing more.
void drawFormatMenu(EditorState& s);
// Its click zones (context FormatMenu).
ClickZones formatMenuZones();
// The format menu key: draws the menu with the cursor off. The menu stays
// open while the edit loop waits for its letter, as the format prefix,
// whose context and zones the loop's prefix table installs.
void showFormatMenu(EditorState& s);
// The key after the format menu, applied with the margins lm and rm to the
// marked block or, without one, to the cursor line. redraw: redraw window
// and frame at the end (from the edit loop).
void runFormatCommand(EditorState& s, const KeyCode& key, int lm, int rm, bool redraw);
// Formats lines from..to. A justified line n keeps its shape unless line
// n + 1 is longer than nextLongerThan characters, so that the last line of
// a paragraph stays as it is.
void formatRange(EditorState& s, FormatKind kind, int32_t from, int32_t to, int lm, int rm,
                 int nextLongerThan);
// The same on any list of lines. With a split (hyphenation on), a line to
// be justified first takes the front of the next line's first word where
// the patterns split it and the line has room for it.
void formatLines(Document& lines, FormatKind kind, int32_t from, int32_t to, int lm, int rm,
                 int nextLongerThan, const WordSplit& split = {});
// The paragraph around the cursor line, from..to (empty when to < from).
struct LineRange {
  int32_t from, to;
};
LineRange paragraphAround(const EditorState& s, int32_t line);
// A Ctrl+Alt paragraph key: formats the paragraph at the cursor and moves
// the cursor to the start of the next one.
void formatParagraph(EditorState& s, FormatKind kind);

}  // namespace orv
