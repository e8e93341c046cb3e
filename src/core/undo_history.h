// What undo and redo need to take the editor back and forth: the changes of
// the text as the buffer journalled them, grouped into the steps the user
// sees, with the cursor, window, marks and layout before and after each.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/view.h"

namespace orv {

struct UndoSnapshot {
  View view{1, 1, 0};
  Document::Shape text;  // line count and block
  int leftMargin = 0, rightMargin = 0;
  std::array<int, 16> tabStops{};
  std::string rulerLine;
  int rulerMarkCol = 1;
};

struct UndoGroup {
  std::vector<Splice> splices;
  std::vector<EndSplice> ends;  // what the step did to soft line ends
  UndoSnapshot before, after;
  bool typing = false;
  size_t bytes = 0;
};

// It listens to the text's changes: a step that changed the number of
// lines changed the text even where no line was journalled.
struct UndoHistory : ChangeListener {
  void changed(const Change&) override {
    if (stepOpen) stepChanged = true;
  }

  std::vector<UndoGroup> groups;
  size_t position = 0;        // groups before it are done, from it on undone
  long long savePoint = 0;    // position at which the text equals the file; -1: none
  std::vector<Splice> pending;  // the journal of the step under way
  std::vector<EndSplice> pendingEnds;
  UndoSnapshot stepBefore;
  UndoSnapshot idle;            // the state when the last step ended
  bool stepOpen = false;
  bool stepChanged = false;   // the text reported a change since the step began
  bool stepTyping = false;
  bool typingRunOpen = false;  // the last group is a typing run that may go on
  double lastTypingTime = 0;
  size_t bytes = 0;
  bool active = false;         // journalling (from the first wait in the main loop)
};

}  // namespace orv
