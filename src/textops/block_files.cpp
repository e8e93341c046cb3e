#include "textops/block_files.h"

#include "files/loader.h"
#include "files/saver.h"
#include "textops/block_transfer.h"

namespace orv {

void loadBlock(EditorState& s) {
  TextBuffer& b = s.buffer;
  const int32_t first = b.lineCount + 1;
  loadDialog(s, kKindBlock, s.lastBlockFile);
  if (first < b.lineCount) {
    s.blockStart = first;
    s.blockEnd = b.lineCount;
    // A file that ends with a line end brings an empty last line; it is not
    // part of the block. Lines are kept without the margin, so only its
    // emptiness tells.
    if (b.line(b.lineCount).empty()) {
      b.setLine(b.lineCount, "");
      --s.blockEnd;
      --b.lineCount;
    }
    moveBlockToCursor(s);
  }
  s.modified = 1;
}

void saveBlock(EditorState& s) {
  saveDocument(s, s.blockStart, s.blockEnd, kKindBlock, s.docPath);
}

}  // namespace orv
