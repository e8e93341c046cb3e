#include "textops/block_files.h"

#include "files/loader.h"
#include "files/saver.h"
#include "textops/block_transfer.h"

namespace orv {

void loadBlock(EditorState& s) {
  TextBuffer& b = s.buffer;
  const int32_t first = b.lineCount + 1;
  loadDialog(s, kKindBlock, s.block.lastFile);
  // The loader closes the text with an empty line behind the lines it read;
  // that line is not part of the block. Lines are kept without the margin,
  // so only its emptiness tells.
  int32_t last = b.lineCount;
  if (last >= first && b.line(last).empty()) --last;
  if (last - first + 1 >= 2) {
    s.blockStart = first;
    s.blockEnd = last;
    b.setLine(last + 1, "");
    b.lineCount = last;
    moveBlockToCursor(s);
  }
  s.doc.modified = true;
}

void saveBlock(EditorState& s) {
  saveDocument(s, s.blockStart, s.blockEnd, kKindBlock, s.doc.path);
}

}  // namespace orv
