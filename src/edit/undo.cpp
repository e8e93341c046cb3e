#include "edit/undo.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/display.h"

namespace orv {

namespace {

UndoSnapshot snapshot(const EditorState& s) {
  UndoSnapshot u;
  u.view = s.view;
  u.text = s.text.shape();
  u.leftMargin = s.layout.leftMargin;
  u.rightMargin = s.layout.rightMargin;
  u.tabStops = s.layout.tabStops;
  // The ruler's fill follows the status line's place, which is no part of
  // a step: kept in one form, so moving the status line changes no layout.
  u.rulerLine = s.layout.rulerLine;
  fillRulerFor(u.rulerLine, false);
  u.rulerMarkCol = s.ruler.markCol;
  return u;
}

bool sameLayout(const UndoSnapshot& a, const UndoSnapshot& b) {
  return a.leftMargin == b.leftMargin && a.rightMargin == b.rightMargin && a.tabStops == b.tabStops &&
         a.rulerLine == b.rulerLine;
}

void restore(EditorState& s, const UndoSnapshot& u) {
  s.view = u.view;
  s.layout.leftMargin = u.leftMargin;
  s.layout.rightMargin = u.rightMargin;
  s.layout.tabStops = u.tabStops;
  s.layout.rulerLine = u.rulerLine;
  fillRulerFor(s.layout.rulerLine, s.rows.statusAtTop);
  s.ruler.markCol = u.rulerMarkCol;
}

size_t bytesOf(const std::vector<Splice>& splices) {
  size_t n = splices.capacity() * sizeof(Splice);
  for (const Splice& sp : splices) n += sp.held.bytes();
  return n;
}

size_t bytesOf(const std::vector<EndSplice>& ends) {
  size_t n = 0;
  for (const EndSplice& e : ends) n += e.bytes();
  return n;
}

// Undo and redo change which lines a step holds, and so its size.
void recount(UndoHistory& h, UndoGroup& g) {
  h.bytes -= g.bytes;
  g.bytes = bytesOf(g.splices) + bytesOf(g.ends);
  h.bytes += g.bytes;
}

// The history may use half of what the text leaves free; the oldest steps
// go first, and a step too big for it is not kept at all.
void keepWithinMemory(EditorState& s) {
  UndoHistory& h = s.undo;
  const int64_t room = std::max<int64_t>(0, s.text.freeBytes(Document::Keep::reserve)) / 2;
  while (!h.groups.empty() && static_cast<int64_t>(h.bytes) > room) {
    h.bytes -= h.groups.front().bytes;
    h.groups.erase(h.groups.begin());
    if (h.position > 0) --h.position;
    if (h.savePoint >= 0) --h.savePoint;  // a save point dropped off the front stays unreachable
    h.typingRunOpen = false;
  }
}

void closeStep(EditorState& s) {
  UndoHistory& h = s.undo;
  h.stepOpen = false;
  const UndoSnapshot after = snapshot(s);
  // The number of lines is part of the text even where no line changed
  // (a line appended by moving below the last one).
  const bool changed = !h.pending.empty() || !h.pendingEnds.empty() || !sameLayout(h.stepBefore, after) ||
                       (h.stepChanged && h.stepBefore.text.lineCount != after.text.lineCount);
  h.stepChanged = false;
  if (!changed) {
    // Saving or loading leaves the text as the file has it.
    if (!s.text.modified()) h.savePoint = static_cast<long long>(h.position);
    return;
  }
  if (h.stepTyping && h.typingRunOpen && h.position == h.groups.size() && h.position > 0) {
    UndoGroup& g = h.groups[h.position - 1];
    // Counted as it grows: a long run must not count all its keys at each key.
    h.bytes -= g.bytes;
    const size_t capacity = g.splices.capacity();
    for (Splice& sp : h.pending) {
      g.bytes += sp.held.bytes();
      g.splices.push_back(std::move(sp));
    }
    g.bytes += (g.splices.capacity() - capacity) * sizeof(Splice);
    for (EndSplice& e : h.pendingEnds) {
      g.bytes += e.bytes();
      g.ends.push_back(std::move(e));
    }
    g.after = after;
    h.bytes += g.bytes;
  } else {
    // A new step drops the steps taken back; a save point among them can no
    // longer be reached.
    for (size_t k = h.position; k < h.groups.size(); ++k) h.bytes -= h.groups[k].bytes;
    h.groups.resize(h.position);
    if (h.savePoint > static_cast<long long>(h.position)) h.savePoint = -1;
    UndoGroup g;
    g.splices = std::move(h.pending);
    g.ends = std::move(h.pendingEnds);
    g.before = h.stepBefore;
    g.after = after;
    g.typing = h.stepTyping;
    g.bytes = bytesOf(g.splices) + bytesOf(g.ends);
    h.bytes += g.bytes;
    h.groups.push_back(std::move(g));
    ++h.position;
  }
  h.pending.clear();
  h.pendingEnds.clear();
  h.typingRunOpen = h.stepTyping;
  if (!s.text.modified()) h.savePoint = static_cast<long long>(h.position);
  keepWithinMemory(s);
}

void redrawAll(EditorState& s) {
  drawStatusFrame(s);
  setCursorShape(s, s.insertMode);
}

// Changes made outside any step (none are expected) still form a step of
// their own, from the state the last step left, so that the journal always
// matches the text.
void closeStray(EditorState& s) {
  UndoHistory& h = s.undo;
  if (h.pending.empty() && h.pendingEnds.empty()) return;
  h.stepTyping = false;
  h.stepBefore = h.idle;
  closeStep(s);
}

}  // namespace

void startUndoHistory(EditorState& s) {
  s.undo = UndoHistory{};
  s.undo.active = true;
  s.undo.savePoint = s.text.modified() ? -1 : 0;
  s.undo.idle = snapshot(s);
  s.text.setJournal(&s.undo.pending, &s.undo.pendingEnds);
}

void beginUndoStep(EditorState& s, bool typing) {
  UndoHistory& h = s.undo;
  if (!h.active) return;
  if (h.stepOpen) closeStep(s);
  closeStray(s);
  const double now = s.machine.steadySeconds();
  if (!typing || now - h.lastTypingTime > kTypingPause) h.typingRunOpen = false;
  if (typing) h.lastTypingTime = now;
  h.stepTyping = typing;
  h.stepBefore = snapshot(s);
  h.stepOpen = true;
  h.stepChanged = false;
}

void endUndoStep(EditorState& s) {
  if (!s.undo.active) return;
  if (s.undo.stepOpen) closeStep(s);
  s.undo.idle = snapshot(s);
}

bool undoStep(EditorState& s) {
  UndoHistory& h = s.undo;
  if (!h.active) return false;
  closeStray(s);
  if (h.position == 0) return false;
  UndoGroup& g = h.groups[h.position - 1];
  s.text.undoSplices(g.splices, g.ends, g.before.text);
  recount(h, g);
  restore(s, g.before);
  --h.position;
  h.typingRunOpen = false;
  s.text.setModified(static_cast<long long>(h.position) != h.savePoint);
  redrawAll(s);
  return true;
}

bool redoStep(EditorState& s) {
  UndoHistory& h = s.undo;
  if (!h.active) return false;
  closeStray(s);
  if (h.position >= h.groups.size()) return false;
  UndoGroup& g = h.groups[h.position];
  s.text.redoSplices(g.splices, g.ends, g.after.text);
  recount(h, g);
  restore(s, g.after);
  ++h.position;
  h.typingRunOpen = false;
  s.text.setModified(static_cast<long long>(h.position) != h.savePoint);
  redrawAll(s);
  return true;
}

TextCheckpoint::TextCheckpoint(EditorState& s)
    : s_(s),
      journal_(s.text.journal()),
      mark_(0),
      shape_(s.text.shape()),
      view_(s.view),
      modified_(s.text.modified()) {
  if (journal_ == nullptr) {
    journal_ = &own_;
    s.text.setJournal(journal_);
  }
  mark_ = journal_->size();
}

TextCheckpoint::~TextCheckpoint() {
  if (journal_ == &own_) s_.text.setJournal(nullptr);
}

void TextCheckpoint::rollBack() {
  std::vector<Splice> since(std::make_move_iterator(journal_->begin() + static_cast<std::ptrdiff_t>(mark_)),
                            std::make_move_iterator(journal_->end()));
  journal_->erase(journal_->begin() + static_cast<std::ptrdiff_t>(mark_), journal_->end());
  s_.text.undoSplices(since, shape_);
  s_.view = view_;
  s_.text.setModified(modified_);
}

}  // namespace orv
