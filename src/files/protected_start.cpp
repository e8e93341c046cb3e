/*
 * Looks for a password line at the start of a file, and opens the load dialog with a name ready
 * for its password.
 */
#include "files/protected_start.h"

#include <algorithm>

#include "files/document_format.h"
#include "files/loader.h"
#include "platform/disk/files.h"

namespace orv {

bool isProtectedDocument(const DriveTable& drives, const std::string& dosPath) {
  std::string head;
  const int err = readFileChunks(drives, dosPath, [&](const char* data, size_t size) {
    head.append(data, std::min<size_t>(size, 4096));
    return false;
  });
  if (err != 0) return false;
  // The first two lines, whatever their line ends.
  std::string lines[2];
  size_t pos = 0;
  for (std::string& l : lines) {
    const size_t end = std::min(head.find('\n', pos), head.size());
    l = head.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // Without a line feed, end is head.size(); the cap keeps pos there, so the second substr
    // yields an empty line instead of throwing.
    pos = std::min(end + 1, head.size());
  }
  return isPasswordLine(lines[0]) || (isFirstLineMarker(lines[0]) && isPasswordLine(lines[1]));
}

void askPasswordAndLoad(EditorState& s, const std::string& name) {
  // After the semicolon the name field takes typed characters as password.
  loadDialog(s, FileKind::Document, name + ";");
}

}  // namespace orv
