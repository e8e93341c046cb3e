#include "app/main_loop.h"

#include <functional>
#include <new>
#include <optional>

#include "platform/machine/keys.h"
#include "accessories/calculator.h"
#include "accessories/ascii_table.h"
#include "accessories/calendar.h"
#include "accessories/info_screen.h"
#include "accessories/launcher.h"
#include "core/cursor_commands.h"
#include "core/display.h"
#include "edit/hyphenation.h"
#include "edit/editing.h"
#include "edit/paste.h"
#include "edit/undo.h"
#include "ui/key_wait.h"
#include "app/program_flow.h"
#include "app/self_check.h"
#include "files/loader.h"
#include "files/saver.h"
#include "files/table_import.h"
#include "print/preview.h"
#include "print/print_run.h"
#include "spelling/spelling_commands.h"
#include "textops/block_commands.h"
#include "textops/block_marking.h"
#include "textops/block_menu.h"
#include "textops/format.h"
#include "textops/line_graphics.h"
#include "textops/margins_dialog.h"
#include "textops/search.h"
#include "textops/tab_window.h"
#include "ui/help_viewer.h"
#include "platform/machine/dos_errors.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

bool isAltDigit(const KeyCode& k) {
  const int sc = scanCode(k);
  return sc >= scan::kAlt1 && sc <= altDigitScan(0);
}

// Turns the hot keys off for the length of a dispatched command, and while
// the format menu waits for its letter: a hot key must not move the cursor
// or the marks under a window that is about to act on them.
struct HotKeysOff {
  explicit HotKeysOff(EditorState& st) : s(st) { s.hotKeysOn = false; }
  ~HotKeysOff() { s.hotKeysOn = s.prefix != PrefixMode::FormatMenu; }
  EditorState& s;
};

struct DispatchEntry {
  std::function<bool(const EditorState&, const KeyCode&)> matches;
  std::function<void(EditorState&)> run;
};

auto configured(KeyCode EditorConfig::*setting) {
  return [setting](const EditorState& s, const KeyCode& k) {
    const KeyCode& bound = s.config.*setting;
    return !bound.empty() && k == bound;
  };
}
auto fixed(KeyCode code) {
  return [code](const EditorState&, const KeyCode& k) { return k == code; };
}
void cancelOpenBlockBegin(EditorState& s) {
  if (s.text.blockEnd() < s.text.blockStart()) {
    s.text.clearBlock();
    s.screen().color(s.colours.colorFrame, s.colours.colorBackground);
    s.screen().printAt(s.rows.status, 2, "  ");
  }
}

void saveCommand(EditorState& s) {
  saveDocument(s, 1, s.text.lineCount(), FileKind::Document, s.doc.path);
  drawStatusPath(s);
  setCursorShape(s, s.insertMode);
}

void toggleStatusLine(EditorState& s) {
  toggleStatusPosition(s);
  drawStatusFrame(s);
}

const std::vector<DispatchEntry>& dispatchTable() {
  using C = EditorConfig;
  static const std::vector<DispatchEntry> table = {
      {fixed(keys::kShiftTab), backTab},                    // 1
      {configured(&C::keyTabs), tabulatorDialog},           // 2 tab stop window
      {configured(&C::keyInfoScreen), infoScreen},          // 3
      {configured(&C::keyPreview), printPreview},           // 4
      {configured(&C::keyFormatMenu),                       // 5
       [](EditorState& s) {
         showFormatMenu(s);
         enterPrefix(s, PrefixMode::FormatMenu);
       }},
      {configured(&C::keyExit), exitEditor},                // 6
      {configured(&C::keyBlockMenu), blockMenuCommand},     // 7
      {configured(&C::keyHelp),                             // 8
       [](EditorState& s) { showManual(s, s.carried.helpPath); }},
      {configured(&C::keySave), saveCommand},               // 9
      {configured(&C::keySaveAs),                           // 9
       [](EditorState& s) {
         s.doc.askNameOnSave = true;
         saveCommand(s);
       }},
      {configured(&C::keyLoad),                             // 10
       [](EditorState& s) {
         loadDialog(s, FileKind::Document, s.doc.path);
         drawStatusPath(s);
         setCursorShape(s, s.insertMode);
       }},
      {configured(&C::keyPrint),                            // 11
       [](EditorState& s) { printRange(s, 1, s.text.lineCount()); }},
      {configured(&C::keyGraphics), showGraphicsMenu},      // 12
      {configured(&C::keyMargins), marginsCommand},         // 13
      {configured(&C::keyBlockMark), toggleBlockMark},      // 14
      {configured(&C::keyStatusLine), toggleStatusLine},    // 15
      {configured(&C::keyCalculator), calculatorCommand},   // 16
      {configured(&C::keyLineStart), lineStart},            // 17
      {fixed(keys::kUp), cursorUp},                         // 18
      {configured(&C::keyPageUp), pageUp},                  // 19
      {fixed(keys::kLeft), cursorLeft},                     // 20
      {fixed(keys::kRight), cursorRight},                   // 21
      {configured(&C::keyLineEnd), lineEnd},                // 22
      {fixed(keys::kDown), cursorDown},                     // 23
      {configured(&C::keyPageDown), pageDown},              // 24
      {fixed(keys::kInsert), toggleInsertMode},             // 25
      {fixed(keys::kDelete), deleteChar},                   // 26
      {configured(&C::keyTableImport), importTable},        // 27
      {configured(&C::keyWordLeft), wordLeft},              // 28
      {configured(&C::keyWordRight), wordRight},            // 29
      {configured(&C::keyWindowBottom), windowBottom},      // 30
      {configured(&C::keyDocEnd), docEnd},                  // 31
      {configured(&C::keyWindowTop), windowTop},            // 32
      {configured(&C::keyDocStart), docStart},              // 33
      {fixed(keys::kBackspace), backspace},                 // 34
      {fixed(keys::kTab), tabKey},                          // 35
      {configured(&C::keyBlockPrefix),                      // 36
       [](EditorState& s) { enterPrefix(s, PrefixMode::Block); }},
      {configured(&C::keySearchNext), searchNext},          // 37
      {fixed(keys::kEnter), enterKey},                      // 38
      {configured(&C::keyInsertLine), insertEmptyLine},     // 39
      {configured(&C::keySearchPrefix),                     // 40
       [](EditorState& s) { enterPrefix(s, PrefixMode::Search); }},
      {configured(&C::keyDeleteWord), deleteWord},          // 41
      {configured(&C::keyDeleteLine), deleteLine},          // 42
      {fixed(keys::kEsc), cancelOpenBlockBegin},            // 43
      {configured(&C::keyAsciiTable), asciiTable},          // 44
      {configured(&C::keyCalendar), showCalendar},          // 45
      {configured(&C::keyDosShell),                         // 46
       [](EditorState& s) {
         dosShell(s);
         clockEvent(s);
       }},
      {[](const EditorState&, const KeyCode& k) { return isAltDigit(k); },  // 47
       [](EditorState& s) { launchProgram(s, s.cmdKey); }},
      // Behind every entry of the configuration, so that a key bound there
      // stays its command.
      {configured(&C::keySpellMarks), toggleSpellMarks},
      {configured(&C::keySpellSuggest), spellingSuggestions},
      // Beyond the configured keys, so that a key configured as Alt+S
      // keeps its command.
      {fixed(extendedKey(letterScanCode('S'))), toggleHyphenation},
  };
  return table;
}

}  // namespace

void dispatchCommand(EditorState& s) {
  s.cmdKey = s.lastKey;
  HotKeysOff off(s);
  // A cancelled save question leaves the key to the table, where it matches
  // nothing.
  if (!s.config.keyNewDoc.empty() && s.cmdKey == s.config.keyNewDoc && askSaveChanges(s))
    startNewDocument(s);
  for (const DispatchEntry& e : dispatchTable()) {
    if (e.matches(s, s.cmdKey)) {
      e.run(s);
      // A word the wrap carried is split once typing ends it, not after
      // the cursor went elsewhere.
      s.hyphenation.wrappedWordLine = 0;
      return;
    }
  }
}

namespace {

// The format menu stays open until a command closes it.
bool formatMenuKey(EditorState& s, const KeyCode& key) {
  runFormatCommand(s, key, s.layout.leftMargin, s.layout.rightMargin, true);
  return s.prefix == PrefixMode::FormatMenu;
}

// What each prefix shows in the status line while it waits, and the
// handler of its sub-key, which keeps its own table of sub-keys and returns
// true while the prefix stays pending. A prefix with a window of its own
// (the format menu) waits in the window's screen context with its click
// zones: the window stays open across the loop's key waits, so no dialog
// scope can hold them, and the table installs them and gives the main
// screen's back when the prefix ends.
struct PrefixEntry {
  PrefixMode mode;
  const char* indicator;  // nullptr: none
  bool (*subKey)(EditorState&, const KeyCode&);
  std::optional<ScreenContext> context;  // none: the main screen's
  ClickZones (*zones)();
};

const PrefixEntry kPrefixes[] = {
    {PrefixMode::Block, "Bl", runBlockCommand, std::nullopt, nullptr},
    {PrefixMode::Search, "Su", runSearchCommand, std::nullopt, nullptr},
    {PrefixMode::FormatMenu, nullptr, formatMenuKey, ScreenContext::FormatMenu, formatMenuZones},
};

const PrefixEntry* prefixEntry(PrefixMode mode) {
  for (const PrefixEntry& e : kPrefixes)
    if (e.mode == mode) return &e;
  return nullptr;
}

}  // namespace

void enterPrefix(EditorState& s, PrefixMode mode) {
  s.prefix = mode;
  const PrefixEntry* e = prefixEntry(mode);
  if (e == nullptr) return;
  if (e->indicator != nullptr) showPrefixIndicator(s, e->indicator);
  if (e->context) {
    s.helpTopic = *e->context;
    s.clickZones = e->zones();
  }
}

void handlePrefixKey(EditorState& s) {
  // Hot keys stay live while a bare prefix waits, but not while its
  // sub-command runs.
  HotKeysOff off(s);
  const PrefixEntry* e = prefixEntry(s.prefix);
  const bool pending = e != nullptr && e->subKey(s, s.lastKey);
  if (pending) return;
  s.prefix = PrefixMode::None;
  if (e != nullptr && e->context) {
    s.helpTopic = kMainScreenContext;
    s.clickZones.clear();
  }
}

void handlePaste(EditorState& s, const PastedText& text) {
  // A prefix or menu waiting for its letter takes no text.
  HotKeysOff off(s);
  UndoStepScope step(s, false);
  if (s.prefix != PrefixMode::None)
    s.machine.backend.beep();
  else
    insertPastedText(s, text);
}

void handleKey(EditorState& s) {
  // In a DOS document § and ¶ are the keys they always were.
  if (!s.text.charset().isUnicode()) s.lastKey = cp437KeyOf(s.lastKey);
  const KeyCode& k = s.lastKey;
  if (k.empty()) return;
  if (s.prefix != PrefixMode::None) {
    UndoStepScope step(s, false);
    handlePrefixKey(s);
    return;
  }
  // Undo and redo are fixed keys that no configuration entry can bind:
  // Alt+Backspace and Alt+Insert.
  if (k == keys::kAltBackspace || k == keys::kAltInsert) {
    if (!(k == keys::kAltBackspace ? undoStep(s) : redoStep(s))) s.machine.backend.beep();
    return;
  }
  unsigned char first = static_cast<unsigned char>(k[0]);
  if (unicodeOfKey(k) == 0 && (k.size() == 2 || (first < 28 && first != 21))) {
    UndoStepScope step(s, false);
    dispatchCommand(s);
    return;
  }
  UndoStepScope step(s, true);
  typeCharacter(s, k);
}

void prepareKeyWait(EditorState& s) {
  keepCursorOnScreen(s);
  // A window that stays open across key waits (the format menu) is not
  // painted over; what changed under it is painted once it closes.
  if (s.helpTopic == kMainScreenContext)
    paintChanges(s);
  else
    drawColumnMark(s);
  s.screen().locate(cursorRow(s), s.view.curCol);
  s.screen().showCursor(s.cursorVisible);
}

void mainLoop(EditorState& s, const std::function<void(EditorState&)>& betweenKeys) {
  startUndoHistory(s);
  for (;;) {
    // Memory that runs out in the middle of a command ends that command
    // with a message; the text and the editor stay.
    try {
      // Loading and saving under a new name change it; the backend sends
      // only a changed title.
      s.machine.backend.setTitle(s.doc.name);
      KeyOrPaste in;
      // Hot keys and clicks act inside the wait, so each turn paints.
      while (in.empty()) {
        prepareKeyWait(s);
        if (betweenKeys) betweenKeys(s);
        if (s.spelling.wantsService()) {
          // The key's screen goes out first; the words it shows are
          // looked up after, and their marks follow.
          s.machine.present();
          serviceSpelling(s);
          prepareKeyWait(s);
        }
        in = readKeyOrPaste(s);
      }
      s.lastKey = in.key;
      if (in.paste)
        handlePaste(s, *in.paste);
      else
        handleKey(s);
    } catch (const std::bad_alloc&) {
      reportRuntimeError(s, kOutOfMemory);
    }
  }
}

void runHotKey(EditorState& s, int trap) {
  UndoStepScope step(s, false);
  switch (trap) {
    case trap::kShiftDown: extendBlockDown(s); break;
    case trap::kShiftUp: shrinkBlockUp(s); break;
    case trap::kCtrlAltL: formatParagraph(s, FormatKind::Left); break;
    case trap::kCtrlAltR: formatParagraph(s, FormatKind::Right); break;
    case trap::kCtrlAltZ: formatParagraph(s, FormatKind::Centre); break;
    case trap::kCtrlAltB: formatParagraph(s, FormatKind::Justify); break;
    case trap::kCtrlAltA: formatParagraph(s, FormatKind::Unjustify); break;
    default: break;
  }
}

void dosShell(EditorState& s) {
  if (s.text.freeBytes() < 100000) {
    showError(s, " Daf\x81r ist zu wenig Speicherplatz frei   -- Taste dr\x81" "cken  -- ");
    return;
  }
  Screen& sc = s.screen();
  const SavedRows saved = saveScreenRows(s, 1, 25);
  const int thumbBefore = s.rows.thumb;
  const CursorState cursor = sc.cursor;
  sc.color(7, 0);
  sc.cls();
  const std::string kBox[3] = {
      "\xDA" + std::string(46, '\xC4') + "\xB7",
      "\xB3  Mit  EXIT  kehren Sie zur\x81" "ck zu ORVELL-EDT  \xBA",
      "\xD4" + std::string(46, '\xCD') + "\xBC"};
  for (int i = 0; i < 3; ++i) sc.printAt(1 + i, 7, kBox[i]);
  sc.locate(4, 1);
  s.machine.present();
  s.machine.backend.runShell();
  runSelfCheck(s);
  restoreScreenRows(s, saved, 1);
  // The check's warning draws the scroll bar anew; the screen given back
  // shows the thumb from before.
  if (s.rows.thumb != thumbBefore) drawScrollBar(s);
  sc.cursor = cursor;
}

}  // namespace orv
