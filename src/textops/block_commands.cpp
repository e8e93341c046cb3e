/*
 * Turns one key into a block sub-command and carries it out on the editor state. runBlockCommand
 * is the way in: it takes digits after the prefix as line markers, asks blockCommandFor about
 * other keys but Esc, and has runCommand do the work or pass it to the other block modules. The
 * steps share the block marks in s.text, where an end of 0 means that no complete block is marked.
 * They also share s.block.blockMenuMode, which says which set of keys applies and is cleared only
 * after the command has run.
 */
#include "textops/block_commands.h"

#include <string>
#include <utility>

#include "core/display.h"
#include "platform/machine/cp437.h"
#include "textops/block_case.h"
#include "textops/block_charset.h"
#include "textops/block_files.h"
#include "textops/block_format.h"
#include "textops/block_info.h"
#include "textops/block_print.h"
#include "textops/block_sort.h"
#include "textops/block_transfer.h"
#include "ui/progress_box.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

// Both the pressed and the configured key go through this before they are compared, so neither
// side's case counts.
KeyCode folded(const KeyCode& k) {
  KeyCode out = k;
  for (char& c : out) c = upperCaseChar(c);
  return out;
}

bool isDigitKey(const KeyCode& k) { return k.size() == 1 && k[0] >= '0' && k[0] <= '9'; }

// A text that keeps the UTF-8 sequences of its file: a sequence is one
// character, which only the case conversions change (letters they know
// stay letters); a lone byte, typed here, is a code-page-437 character.
// Converting the bytes of a sequence one by one would make other
// characters of them.
std::string convertKeepingUtf8(const std::string& text, std::string (*convert)(std::string), bool letters) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    // A high byte that starts no valid sequence falls through to the single-byte path below.
    if (static_cast<unsigned char>(text[pos]) >= 0x80 && decodeUtf8(text, pos) && pos - start > 1) {
      const std::string sequence = text.substr(start, pos - start);
      const std::string code = utf8ToCp437(sequence);
      const std::string changed = letters ? convert(code) : code;
      // Comparing the code page 437 forms keeps the file's own bytes wherever the conversion
      // changes nothing. If convert turns 84 into 8E, the bytes C3 A4 come out as C3 84.
      out += changed == code ? sequence : cp437ToUtf8(changed);
      continue;
    }
    // decodeUtf8 may have moved pos, so it is set anew: exactly one byte is used up here.
    pos = start + 1;
    out += convert(text.substr(start, 1));
  }
  return out;
}

// convertCodes does it for a UTF-8 document, through its characters.
void convertBlock(EditorState& s, std::string (*convert)(std::string),
                  std::string (*convertCodes)(CharSet&, std::string), bool letters = true) {
  CharSet& cs = s.text.charset();
  const int32_t first = s.text.blockStart(), last = s.text.blockEnd();
  ProgressBox progress(s, "Der Block wird umgewandelt ...", false, 1024);
  for (int32_t n = first; n <= last; ++n) {
    std::string line(s.text.line(n));
    // The kind of document picks the route: codes through their CharSet, a text with UTF-8
    // sequences piece by piece, any other as a whole line. The letters flag matters only to the
    // second.
    if (cs.isUnicode()) line = convertCodes(cs, std::move(line));
    else line = s.text.utf8Sequences() ? convertKeepingUtf8(line, convert, letters) : convert(line);
    s.text.setLine(n, std::move(line));
    progress.step(n - first, last - first + 1);
  }
  s.text.setModified();
}

// The direction flips before the conversion, so two runs in a row go one way and then the other.
// With letters false, UTF-8 sequences stay as they are and only lone bytes are converted.
void convertCharset(EditorState& s) {
  bool& toDos = s.block.lastConversionToDos;
  toDos = !toDos;
  // The name is given twice; the parameter types pick the overload for strings and the one for a
  // CharSet.
  if (toDos) convertBlock(s, ansiToDos, ansiToDos, false);
  else convertBlock(s, dosToAnsi, dosToAnsi, false);
}

// An end of 0 leaves the block open; the end of an earlier block is given up.
void beginBlock(EditorState& s) { s.text.setBlock(s.view.curLine, 0); }

void endBlock(EditorState& s) {
  const int32_t start = s.text.blockStart();
  if (start > 0 && s.view.curLine >= start)
    s.text.setBlock(start, s.view.curLine);
  else
    s.text.clearBlock();
}

// A command not listed here needs a complete block, so a new one is guarded by default. That
// includes Unmark, for which an open begin is not enough.
bool needsBlock(BlockCommand c) {
  switch (c) {
    case BlockCommand::None:
    case BlockCommand::Begin:
    case BlockCommand::End:
    case BlockCommand::Load:
      return false;
    default:
      return true;
  }
}

// Takes the menu off the screen before a file dialog opens. It relies on blockMenuMode still being
// set while the command runs.
void redrawUnderMenu(EditorState& s) {
  if (!s.block.blockMenuMode) return;
  redrawWindow(s);
  drawFrame(s);
}

void runCommand(EditorState& s, BlockCommand c) {
  if (c == BlockCommand::Load) {
    redrawUnderMenu(s);
    loadBlock(s);
    return;
  }
  // This comes before the block check, so the message about a missing block also appears without
  // the menu.
  if (c == BlockCommand::Save) redrawUnderMenu(s);
  if (needsBlock(c) && !requireBlock(s)) return;
  switch (c) {
    case BlockCommand::Begin: beginBlock(s); break;
    case BlockCommand::End: endBlock(s); break;
    case BlockCommand::Unmark: s.text.clearBlock(); break;
    case BlockCommand::Copy: copyBlock(s); break;
    case BlockCommand::Move: moveBlock(s); break;
    case BlockCommand::Delete: deleteBlock(s); break;
    case BlockCommand::Upper: convertBlock(s, upperCaseText, upperCaseText); break;
    case BlockCommand::Lower: convertBlock(s, lowerCaseText, lowerCaseText); break;
    case BlockCommand::Info: showBlockInfo(s); break;
    case BlockCommand::Save: saveBlock(s); break;
    // sortBlockLines only rearranges the lines, so the text is marked as modified here; copy,
    // move, delete and the conversions do that themselves.
    case BlockCommand::Sort:
      sortBlockLines(s);
      s.text.setModified();
      break;
    case BlockCommand::Print: printBlock(s); break;
    case BlockCommand::Format: formatBlockToMargins(s); break;
    case BlockCommand::Charset: convertCharset(s); break;
    case BlockCommand::None:
    case BlockCommand::Load: break;
  }
}

}  // namespace

BlockCommand blockCommandFor(const EditorState& s, const KeyCode& key, bool menuMode) {
  if (key.empty()) return BlockCommand::None;
  if (menuMode) {
    if (key.size() != 1) return BlockCommand::None;
    switch (upperCaseChar(key[0])) {
      case 'B': return BlockCommand::Begin;
      case 'E': return BlockCommand::End;
      case 'A': return BlockCommand::Unmark;
      case 'K': return BlockCommand::Copy;
      case 'V': return BlockCommand::Move;
      case 'L': return BlockCommand::Delete;
      case 'G': return BlockCommand::Upper;
      case 'N': return BlockCommand::Lower;
      case 'I': return BlockCommand::Info;
      case 'P': return BlockCommand::Save;
      case 'S': return BlockCommand::Sort;
      case 'U': return BlockCommand::Print;
      case 'D': return BlockCommand::Load;
      case 'R': return BlockCommand::Format;
      case '/': return BlockCommand::Charset;
      default: return BlockCommand::None;
    }
  }
  // Ctrl+B stands for B, so the prefix works with Ctrl held down; an
  // extended key reads as "@".
  KeyCode k = key;
  // Codes 1 to 26 become A to Z, as 2 + 64 = 66 is B. The whole key is replaced, so an extended
  // key loses what followed its first byte; Esc, 27, is left alone.
  if (static_cast<unsigned char>(k[0]) < 27) k = KeyCode(1, static_cast<char>(k[0] + 64));
  k = folded(k);
  using C = EditorConfig;
  // The table holds pointers to the settings, not their values, so a changed configuration counts
  // from the next key. If two commands share a key, the earlier entry wins.
  static const std::pair<KeyCode C::*, BlockCommand> kKeys[] = {
      {&C::keyBlockBegin, BlockCommand::Begin},     {&C::keyBlockEnd, BlockCommand::End},
      {&C::keyBlockUnmark, BlockCommand::Unmark},   {&C::keyBlockCopy, BlockCommand::Copy},
      {&C::keyBlockMove, BlockCommand::Move},       {&C::keyBlockDelete, BlockCommand::Delete},
      {&C::keyBlockAsciiAnsi, BlockCommand::Charset}, {&C::keyBlockUpper, BlockCommand::Upper},
      {&C::keyBlockLower, BlockCommand::Lower},     {&C::keyBlockInfo, BlockCommand::Info},
      {&C::keyBlockSave, BlockCommand::Save},       {&C::keyBlockPrint, BlockCommand::Print},
      {&C::keyBlockLoad, BlockCommand::Load},       {&C::keyBlockSort, BlockCommand::Sort},
      {&C::keyBlockFormat, BlockCommand::Format}};
  for (const auto& [setting, command] : kKeys) {
    const KeyCode& bound = s.config.*setting;
    if (!bound.empty() && folded(bound) == k) return command;
  }
  return BlockCommand::None;
}

// An open begin, whose end is still 0, counts as no block.
bool requireBlock(EditorState& s) {
  // The text keeps a block it has within its lines, so one with an end is whole.
  if (s.text.blockEnd() != 0) return true;
  showError(s, "  Es ist kein Block markiert !  -- Taste dr\x81" "cken --  ");
  return false;
}

// Numbers outside 0 to 9 are ignored without a message.
void setMarker(EditorState& s, int d) {
  if (d >= 0 && d <= 9) s.text.setMarker(d, s.view.curLine);
}

bool runBlockCommand(EditorState& s, const KeyCode& key) {
  // Returns before the clean-up below, so menu mode stays on for the next key. The test for an
  // unset menu key keeps an empty key from matching it.
  if (!s.config.keyBlockMenu.empty() && key == s.config.keyBlockMenu) return true;
  const bool menu = s.block.blockMenuMode;
  bool handled = key == keys::kEsc;
  BlockCommand command = BlockCommand::None;
  // After the prefix a digit sets a marker even if a sub-command is configured on it. In the menu
  // a digit selects nothing and ends in the wrong-key message.
  if (!menu && isDigitKey(key)) {
    setMarker(s, key[0] - '0');
    handled = true;
  } else if (!handled) {
    command = blockCommandFor(s, key, menu);
    if (command != BlockCommand::None) {
      // The key counts as handled even when requireBlock refuses the command, which has then shown
      // its own message.
      runCommand(s, command);
      handled = true;
    }
  }
  if (!handled) showError(s, "  Falsche Taste gedr\x81" "ckt  -- Taste dr\x81" "cken --  ");
  showPrefixIndicator(s, "  ");
  if (menu && command == BlockCommand::Begin) showPrefixIndicator(s, "Bl");
  s.block.blockMenuMode = false;
  s.cursorVisible = true;
  // The menu and the sub-commands' boxes lay over the window.
  markWindowCovered(s);
  setCursorShape(s, s.insertMode);
  drawFrame(s);
  return false;
}

}  // namespace orv
