// The margins window " R Ä N D E R ": the margins of the document, or in
// its block form margins for a block inside the document's.
#pragma once
#include "core/editor_state.h"

namespace orv {

constexpr int kMarginsDocument = 0;
constexpr int kMarginsBlock = 1;
constexpr int kMarginsCancelled = 99;

// left and right are internal values (the right one is shown one higher).
// mode is kMarginsDocument or kMarginsBlock; it comes back as
// kMarginsCancelled when the user gave up, with left and right unchanged.
void marginsDialog(EditorState& s, int& left, int& right, int& mode);
// The margins key: the dialog on the document's margins, then the text is
// brought into line with them (also after a cancel: over-long lines are
// re-broken all the same).
void marginsCommand(EditorState& s);
// Its click zones (context Margins).
ClickZones marginsZones();

}  // namespace orv
