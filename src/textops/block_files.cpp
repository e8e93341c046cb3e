#include "textops/block_files.h"

#include "files/loader.h"
#include "files/saver.h"
#include "textops/block_transfer.h"

namespace orv {

void loadBlock(EditorState& s) {
  Document& b = s.text;
  const int32_t first = b.lineCount() + 1;
  loadDialog(s, FileKind::Block, s.block.lastFile);
  // The loader closes the text with an empty line behind the lines it read;
  // that line is not part of the block. Lines are kept without the margin,
  // so only its emptiness tells.
  int32_t last = b.lineCount();
  if (last >= first && b.line(last).empty()) --last;
  // Nothing came in (cancelled, not found, refused): the text is as it was.
  if (b.lineCount() < first) return;
  if (last - first + 1 >= 2) {
    b.endAt(last);
    b.setBlock(first, last);
    moveBlockToCursor(s);
  }
  b.setModified();
}

void saveBlock(EditorState& s) {
  saveDocument(s, s.text.blockStart(), s.text.blockEnd(), FileKind::Block, s.doc.path);
}

}  // namespace orv
