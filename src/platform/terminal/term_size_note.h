// The note a terminal too small for the 80 x 25 screen gets, and xterm's
// window-size request (XTWINOPS 8) that the user can send from it.
#pragma once
#include <string>
#include <vector>

namespace orv::term {

// Where the request for a bigger window stands.
enum class SizeOffer {
  None,     // the terminal is not known to take the request
  Offered,  // the note offers the key
  Asked,    // sent; the terminal has not changed its size yet
  Ignored,  // sent, and the size stayed as it was
};

// How long a terminal gets to answer the request with a new size.
inline constexpr int kSizeAnswerMs = 2000;

// Whether the terminal named termName changes its window on request: the
// xterm family does (xterm, and VTE and others that call themselves
// xterm). kitty calls itself xterm-kitty and does not; tmux and screen
// keep the size of their own window whatever a program inside asks.
bool takesSizeRequest(const char* termName, bool insideMultiplexer);

// CSI 8 ; rows ; cols t
std::string sizeRequest(int rows, int cols);

// The note for a terminal of cols x rows, word-wrapped to its width and
// cut to its height, as UTF-8 lines; wantRows x wantCols is the size the
// key asks for.
std::vector<std::string> sizeNoteLines(int cols, int rows, SizeOffer offer, int wantRows, int wantCols);

}  // namespace orv::term
