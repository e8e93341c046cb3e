// The one record the whole editor works on. Every operation takes it by
// reference; nothing lives in globals, so tests can run editors side by side.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/click_zone.h"
#include "core/screen_context.h"
#include "core/document_layout.h"
#include "core/editor_config.h"
#include "core/journal.h"
#include "core/document.h"
#include "core/spelling.h"
#include "core/undo_history.h"
#include "core/view.h"
#include "platform/machine/cp437.h"
#include "platform/machine/hyphenator.h"
#include "platform/disk/file_stamp.h"
#include "platform/machine/machine.h"

namespace orv {

// Values that survive a restart of the editor (new document, load); the
// editor works on them in place, so a restart hands them on whole.
struct CarriedValues {
  std::string helpPath;         // the manual; the program directory is its directory
  long double calcMemory = 0;   // the calculator's memory
  std::string documentPassword;
  std::string loadName;         // the document a restart loads
  bool noAutoLoad = false;      // the command line's file is not loaded again
  // The dictionary, its verdicts and the words taken, for the whole run.
  std::shared_ptr<SpellSession> spelling;
  // Hyphenation as Alt+S left it (-1: as configured), and the patterns
  // once read, so that a new document need not read them again.
  int hyphenationOn = -1;
  std::shared_ptr<Hyphenator> hyphenPatterns;

  // What a restart keeps of them: the manual's path, the calculator's
  // memory and the hyphenation; the document's name and password go with
  // the document.
  CarriedValues kept() const {
    CarriedValues k;
    k.helpPath = helpPath;
    k.calcMemory = calcMemory;
    k.spelling = spelling;
    k.hyphenationOn = hyphenationOn;
    k.hyphenPatterns = hyphenPatterns;
    return k;
  }
};

struct EditorState;

// A prefix waiting for its sub-key: the block prefix ("Bl" in the status
// line), the search prefix ("Su") or an open format menu.
enum class PrefixMode { None, Block, Search, FormatMenu };

// The screen context (EditorState::helpTopic) of the main screen, where a
// click goes to the main screen's own clicks rather than to dialog zones.
inline constexpr ScreenContext kMainScreenContext = ScreenContext::MainScreen;

// What the layers below reach of the app layer on top: it installs these
// when it builds the editor; empty ones do nothing.
struct AppHooks {
  // A keyboard trap (15..21) pressed while the hot keys are on.
  std::function<void(EditorState&, int trap)> hotKey;
  // A click on the main screen (kMainScreenContext) at (row, col); may set
  // key to the key the click stands for.
  std::function<void(EditorState&, KeyCode& key, int row, int col)> mainScreenClick;
  // Runs with every clock event, after the clock is drawn: starts the screen
  // saver when the keyboard has been idle long enough.
  std::function<void(EditorState&)> clockTick;
};

// Where the parts of the main screen are. The status line, ruler and text
// rows follow the status line's place, and only setStatusPosition sets them.
struct ScreenRows {
  bool statusAtTop = true;
  int status = 2;
  int ruler = 3;
  int firstText = 4;
  int lastText = 23;
  int thumb = 0;  // the scroll bar's thumb, moved by the drawing of the bar
};

// What the text window on the screen was last painted from. The repaint
// before each key wait compares it with the state and draws only what
// differs: the rows of changed lines, all rows once the window moved.
struct WindowPaint {
  bool valid = false;  // false: every row is drawn anew
  int32_t topLine = 0, curLine = 0;
  int firstRow = 0, leftMargin = 0, rightMargin = 0, linesPerPage = 0;
  int32_t blockStart = 0, blockEnd = 0;
  std::array<int, 4> colours{};  // text and block, foreground and background
  uint64_t paints = 0;           // counts the paintings
};

// The ruler's look, which follows the status line's place, and the mark that
// shows the cursor's column on it.
struct RulerLook {
  std::string fill = "~";
  std::string markChar = "\xDF";  // upper half block
  int markCol = 1;                // the ruler position of the mark last drawn
  bool markOff = false;           // no mark while the ruler asks a question or line graphics draws
};

// What start-up found: where the program was started, the machine's drives
// and display, and the command line.
struct StartupFacts {
  std::string dir;    // the current directory at start
  std::string drive;  // its drive ("C:")
  int floppyCount = 1;
  int hardDriveCount = 0;
  int videoSegment = 0xB800;  // 0xB000 on a monochrome adapter
  std::string cmdFile, cmdOption;  // the file to load and the option
};

// The block commands: where the pending sub-command came from, which way
// the next character-set conversion goes, and the block file inserted last.
struct BlockCommandState {
  bool blockMenuMode = false;        // the block menu is open
  bool lastConversionToDos = false;  // flipped by every conversion
  std::string lastFile;              // offered by the next block load
};

// The calendar's own entries: the lines between ANFANG: and ENDE: of the
// holiday file beside the manual.
struct CalendarState {
  std::string holidayFile;
  std::array<std::string, 121> holidays;  // 1..120
  int holidayCount = 0;
};

// Search and replace keep their texts between commands.
struct SearchState {
  std::string searchTerm;
  std::string replaceText;
  // A match in a line longer than the width lies past the window, and the
  // cursor is brought back to the width's last column: where the match
  // was, so that searching again goes on behind it.
  int32_t matchPastWindowLine = 0;
  size_t matchPastWindowAt = 0;
};

// Hyphenation in the word wrap, switched by Alt+S or the configuration.
// The patterns are read the first time it goes on: they take a moment.
struct HyphenationState {
  bool on = false;
  std::shared_ptr<Hyphenator> patterns;  // none until asked for; not open when not installed
  // The line a word being typed was carried to whole by the wrap (0: none).
  int32_t wrappedWordLine = 0;
};

// The document's file (DOS paths): where it is and how the file was read, so that a save writes it back the same
// way and notices a change made to the file meanwhile.
struct DocumentFile {
  std::string dir, name, path;  // the path joins the directory and the name
  bool askNameOnSave = true;    // a save asks for the name first (a new document)
  std::string lineEnd = "\r\n";
  TextEncoding encoding = TextEncoding::Cp437;
  bool partlyLoaded = false;  // the file did not fit: saving over it asks first
  bool bom = false;           // it began with a UTF-8 byte order mark, which a save writes again
  // Its last text line had a line end: a file that ended without one is
  // written back without one.
  bool finalLineEnd = true;
  // What followed a Ctrl-Z that ended the text (the code itself first),
  // written back behind the text; tailSize counts those bytes in the file,
  // more than tail holds when they were too many to keep.
  std::string tail;
  long long tailSize = 0;
  long long unloadedBytes = 0;  // bytes of a partly loaded file left in it
  // The left margin is the indentation the file's lines had in common, cut
  // off at the load: a save without the layout line writes it back.
  bool marginFromText = false;
  FileStamp stamp;            // as loaded or last saved
  // Its file is sealed (AES-256-GCM): with a password it is saved so
  // again, whatever the configuration says, so a load never weakens it.
  bool sealed = false;
};

struct EditorState {
  explicit EditorState(Machine& m) : machine(m), text(m.textBudget), journal(text, m) {
    text.addListener(&undo);
    text.addListener(&journal);
    text.addListener(&spelling);
  }
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;

  Machine& machine;
  Screen& screen() { return machine.screen; }

  // Text and configuration. The text journals every change into
  // undo.pending; undo listens to its changes.
  Document text;
  UndoHistory undo;
  // Every change also goes to the journal file, once a document is open.
  DocumentJournal journal;
  EditorConfig config;
  ColourSet colours;  // the set in force (configured or monochrome)

  // The document: its file, the layout it carries (margins, tab stops,
  // print settings), and what a restart hands on.
  DocumentFile doc;
  DocumentLayout layout;
  CarriedValues carried;

  // Cursor and window, which the editing commands and undo move; the
  // block and the line markers are the text's.
  View view;

  // Modes and flags.
  bool insertMode = true;
  PrefixMode prefix = PrefixMode::None;
  bool cursorVisible = true;

  // The main screen.
  ScreenRows rows;
  SpellMarks spelling;  // misspelt words marked in the window
  RulerLook ruler;
  WindowPaint painted;

  // The subsystems' own records.
  BlockCommandState block;
  SearchState search;
  HyphenationState hyphenation;
  CalendarState calendar;
  StartupFacts startup;

  // Keyboard and context.
  KeyCode lastKey, cmdKey;
  ScreenContext helpTopic = kMainScreenContext;
  ClickZones clickZones;  // of the open dialog, installed by its DialogScope
  double lastKeyTime = 0;  // machine.steadySeconds() of the last key

  // Run-time machinery.
  AppHooks hooks;
  bool hotKeysOn = false;      // the seven keyboard traps
  bool clockOn = false;        // the 20-second clock event
  double nextClockTime = 0;    // machine.steadySeconds() of the next tick
  bool configRead = false;     // start-up has read the configuration
  int errorsSuppressed = 0;    // > 0: run-time failures are ignored
  long long programSize = -1;  // sizes seen by the self-check
  long long manualSize = -1;
};

// Shared operations on the state.
inline int textIndex(const EditorState& s) { return s.view.curCol - 1 - s.layout.leftMargin; }
inline int lineWidth(const EditorState& s) { return s.layout.rightMargin - s.layout.leftMargin; }
inline bool inBlock(const EditorState& s, int32_t n) { return s.text.inBlock(n); }
// The status line at the top (rows 2 and 3 above the text rows 4..23) or at
// the bottom (the text in 2..21, ruler 22, status 23): the one place that
// sets the screen rows, with the look of the ruler that goes with them.
void setStatusPosition(EditorState& s, bool atTop);
inline LineView curLineText(const EditorState& s) { return s.text.line(s.view.curLine); }
// The screen row of the cursor.
inline int cursorRow(const EditorState& s) { return s.rows.firstText + s.view.rowInWindow(); }

}  // namespace orv
