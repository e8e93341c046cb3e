/*
 * Hands the first and last line of the block to printRange.
 */
#include "textops/block_print.h"

#include "print/print_run.h"

namespace orv {

void printBlock(EditorState& s) { printRange(s, s.text.blockStart(), s.text.blockEnd()); }

}  // namespace orv
