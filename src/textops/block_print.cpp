#include "textops/block_print.h"

namespace orv {

// The print run is not in this build yet.
void printBlock(EditorState&) {}

}  // namespace orv
