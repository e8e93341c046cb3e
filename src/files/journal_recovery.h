// The document's journal on the disk: which file it is, when it starts
// anew, and the question at start-up when one holds changes the file has
// not got.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace orv {

// The journal of the document at path: its whole file name with J00
// behind it (BRIEF.TXT.J00), so that BRIEF.TXT and BRIEF.ASC keep theirs
// apart and no name meets the rescue copies' BRIEF.SAV, BRIEF.SV1, ...
// Journals set aside take J01 .. J99.
std::string journalName(const std::string& path, int number = 0);
// Where the document's journal may be: beside it, then in the program
// directory, for a directory that takes none.
std::vector<std::string> journalPlaces(const EditorState& s);
// The text as it is now is the file's (loaded, saved, new): a journal
// kept so far goes, and every change from now on is journalled afresh.
void startJournal(EditorState& s);
// At start-up, once the document is loaded: a journal of it with changes
// is offered (J: the changes go into the text, which then counts as
// changed; N: the journal is set aside), one of another version of the
// file is set aside with a note; then the journal goes on.
void offerJournal(EditorState& s);

}  // namespace orv
