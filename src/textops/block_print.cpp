/*
 * Prints the block by passing its first and last line to printRange.
 */
#include "textops/block_print.h"

#include "print/print_run.h"

namespace orv {

void printBlock(EditorState& s) { printRange(s, s.blockStart, s.blockEnd); }

}  // namespace orv
