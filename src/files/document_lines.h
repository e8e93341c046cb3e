// Splitting the bytes of a document file into lines, piece by piece, so that
// a large file is never held twice.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class DocumentLineSplitter {
 public:
  // sink gets each line without its end and returns false to stop reading.
  using Sink = std::function<bool(std::string_view line)>;
  explicit DocumentLineSplitter(Sink sink) : sink_(std::move(sink)) {}

  // Returns false once reading has ended (the sink stopped, or the file's
  // end-of-file code was met); later pieces are then ignored.
  bool feed(const char* data, size_t size);
  // Hands over a last line that has no line end.
  void finish();

  // A file written on Linux ends its lines with LF alone and holds no CR;
  // read by the CR rule it would become one line full of LF characters.
  // lineEndFor looks at the start of a file and says which byte ends its
  // lines; useLineEnd switches the splitter to it before the first piece.
  static char lineEndFor(const char* data, size_t size);
  void useLineEnd(char end) { lineEnd_ = end; }

  // True once one of the first two lines was the password line.
  bool isProtected() const { return protected_; }

 private:
  Sink sink_;
  std::string pending_;  // a line begun in an earlier piece
  bool afterCr_ = false;  // the last byte seen ended a line with CR
  bool ended_ = false;
  bool protected_ = false;
  int linesSeen_ = 0;
  bool firstWasMarker_ = false;
  char lineEnd_ = '\r';  // '\n' for a file written on Linux
  bool emit(std::string_view line);
};

// The lines of a whole file (no empty line is added for an empty file).
std::vector<std::string> splitDocumentLines(const std::string& bytes);

}  // namespace orv
