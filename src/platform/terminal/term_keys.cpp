#include "platform/terminal/term_keys.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/machine/keys.h"
#include "platform/machine/cp437.h"
#include "platform/terminal/term_paste.h"

namespace orv::term {

namespace {

KeyEvent ext(int code, int hotKey = 0) { return KeyEvent{extendedKey(code), hotKey}; }
KeyEvent chr(int code) { return KeyEvent{std::string(1, static_cast<char>(code)), 0}; }

// Alt with a letter is the same key in either case.
int letterScan(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letterScanCode(letter);
}

struct NavScans {
  int plain;
  int ctrl;
};

NavScans scansOf(NavKey key) {
  switch (key) {
    case NavKey::Up: return {scan::kUp, scan::kCtrlUp};
    case NavKey::Down: return {scan::kDown, scan::kCtrlDown};
    case NavKey::Right: return {scan::kRight, scan::kCtrlRight};
    case NavKey::Left: return {scan::kLeft, scan::kCtrlLeft};
    case NavKey::Home: return {scan::kHome, scan::kCtrlHome};
    case NavKey::End: return {scan::kEnd, scan::kCtrlEnd};
    case NavKey::Insert: return {scan::kInsert, scan::kCtrlInsert};
    case NavKey::Delete: return {scan::kDelete, scan::kCtrlDelete};
    case NavKey::PageUp: return {scan::kPageUp, scan::kCtrlPageUp};
    case NavKey::PageDown: return {scan::kPageDown, scan::kCtrlPageDown};
  }
  return {0, 0};
}

// The hot keys of the keyboard traps, by the control code of the letter.
int ctrlAltHotKey(int code) {
  switch (code) {
    case 'L' - 64: return trap::kCtrlAltL;
    case 'R' - 64: return trap::kCtrlAltR;
    case 'Z' - 64: return trap::kCtrlAltZ;
    case 'B' - 64: return trap::kCtrlAltB;
    case 'A' - 64: return trap::kCtrlAltA;
    default: return 0;
  }
}

std::string modified(const std::string& head, int modifier, const std::string& tail) {
  return head + ";" + std::to_string(modifier) + tail;
}

std::vector<SequenceKey> buildSequences() {
  std::vector<SequenceKey> out;
  out.reserve(512);
  auto add = [&out](std::string bytes, const KeyEvent& key) {
    out.push_back({std::move(bytes), key, true});
  };

  // Cursor keys and Home/End with a final letter: normal and application
  // mode, and the xterm form with a modifier parameter.
  struct Final {
    char letter;
    NavKey key;
  };
  for (Final f : {Final{'A', NavKey::Up}, Final{'B', NavKey::Down}, Final{'C', NavKey::Right},
                  Final{'D', NavKey::Left}, Final{'H', NavKey::Home}, Final{'F', NavKey::End}}) {
    add(std::string("\x1b[") + f.letter, navKey(f.key));
    add(std::string("\x1bO") + f.letter, navKey(f.key));
    for (int m = 2; m <= 8; ++m) add(modified("\x1b[1", m, std::string(1, f.letter)), navKey(f.key, m));
  }

  // Editing keys of the vt220 kind, \e[n~, with modifiers; 1/4 and 7/8 are
  // the Home/End of the Linux console and of rxvt.
  struct Tilde {
    int number;
    NavKey key;
  };
  for (Tilde t : {Tilde{1, NavKey::Home}, Tilde{2, NavKey::Insert}, Tilde{3, NavKey::Delete},
                  Tilde{4, NavKey::End}, Tilde{5, NavKey::PageUp}, Tilde{6, NavKey::PageDown},
                  Tilde{7, NavKey::Home}, Tilde{8, NavKey::End}}) {
    const std::string head = "\x1b[" + std::to_string(t.number);
    add(head + "~", navKey(t.key));
    for (int m = 2; m <= 8; ++m) add(modified(head, m, "~"), navKey(t.key, m));
  }

  // Function keys: F1-F4 as SS3 P..S or CSI 1;m P..S, all of them as CSI n~.
  for (int n = 1; n <= 4; ++n) {
    const char letter = static_cast<char>('P' + n - 1);
    add(std::string("\x1bO") + letter, functionKey(n));
    for (int m = 2; m <= 8; ++m)
      add(modified("\x1b[1", m, std::string(1, letter)), functionKey(n, m));
  }
  const int tildeNumbers[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int n = 1; n <= 12; ++n) {
    const std::string head = "\x1b[" + std::to_string(tildeNumbers[n - 1]);
    add(head + "~", functionKey(n));
    for (int m = 2; m <= 8; ++m) add(modified(head, m, "~"), functionKey(n, m));
  }
  // Linux console F1-F5.
  for (int n = 1; n <= 5; ++n) add(std::string("\x1b[[") + static_cast<char>('A' + n - 1), functionKey(n));

  // rxvt: shifted arrows as CSI a..d, Ctrl arrows as SS3 a..d, Ctrl on the
  // editing keys as a final '^'.
  const NavKey rxvtArrows[4] = {NavKey::Up, NavKey::Down, NavKey::Right, NavKey::Left};
  for (int i = 0; i < 4; ++i) {
    add(std::string("\x1b[") + static_cast<char>('a' + i), navKey(rxvtArrows[i], kModShift));
    add(std::string("\x1bO") + static_cast<char>('a' + i), navKey(rxvtArrows[i], kModCtrl));
  }
  for (Tilde t : {Tilde{2, NavKey::Insert}, Tilde{3, NavKey::Delete}, Tilde{5, NavKey::PageUp},
                  Tilde{6, NavKey::PageDown}, Tilde{7, NavKey::Home}, Tilde{8, NavKey::End}})
    add("\x1b[" + std::to_string(t.number) + "^", navKey(t.key, kModCtrl));

  add("\x1b[Z", ext(scan::kShiftTab));
  add(std::string(kPasteBegin), pasteBeginKey());
  out.push_back({std::string(kPasteEnd), KeyEvent{}, false});
  add("\x1b\x1b[2~", ext(scan::kAltInsert));  // Alt+Insert where Alt is sent as ESC in front
  // The numeric keypad in application mode, which curses' keypad switch
  // also selects. Terminals send digits as digits while Num Lock is on, so
  // these come with Num Lock off: the cursor block of the keypad.
  add("\x1bOM", chr(13));
  struct Pad {
    char final;
    NavKey key;
  };
  for (Pad pad : {Pad{'p', NavKey::Insert}, Pad{'q', NavKey::End}, Pad{'r', NavKey::Down},
                  Pad{'s', NavKey::PageDown}, Pad{'t', NavKey::Left}, Pad{'v', NavKey::Right},
                  Pad{'w', NavKey::Home}, Pad{'x', NavKey::Up}, Pad{'y', NavKey::PageUp},
                  Pad{'n', NavKey::Delete}})
    add(std::string("\x1bO") + pad.final, navKey(pad.key));
  out.push_back({"\x1bOu", KeyEvent{}, false});  // the middle key, 5
  for (auto [final, ch] : {std::pair{'j', '*'}, {'k', '+'}, {'m', '-'}, {'o', '/'}, {'X', '='}})
    add(std::string("\x1bO") + final, chr(ch));

  // Alt with a printable character is not taught to curses: ESC [, ESC O,
  // ESC ], ESC P and ESC _ also begin the terminal's reports, which only the
  // byte decoder reads whole. Ctrl+Alt+letter as ESC + control code, and in xterm's modifyOtherKeys
  // and CSI u forms.
  for (int code = 1; code <= 26; ++code)
    add(std::string{'\x1b', static_cast<char>(code)}, *ctrlAltCode(code));
  add("\x1b\x7f", *ctrlAltCode(127));
  for (int c = 'a'; c <= 'z'; ++c) {
    const KeyEvent key = *ctrlAltCode(c - 'a' + 1);
    add("\x1b[27;7;" + std::to_string(c) + "~", key);
    add("\x1b[" + std::to_string(c) + ";7u", key);
  }
  return out;
}

std::vector<NamedKey> buildNames() {
  struct Base {
    const char* name;
    NavKey key;
  };
  const Base bases[] = {{"kUP", NavKey::Up},      {"kDN", NavKey::Down},    {"kRIT", NavKey::Right},
                        {"kLFT", NavKey::Left},   {"kHOM", NavKey::Home},   {"kEND", NavKey::End},
                        {"kIC", NavKey::Insert},  {"kDC", NavKey::Delete},  {"kPRV", NavKey::PageUp},
                        {"kNXT", NavKey::PageDown}};
  std::vector<NamedKey> out;
  // kUP and kDN alone are the shifted arrows; kLFT, kRIT ... alone are
  // standard capabilities that curses already numbers.
  out.push_back({"kUP", navKey(NavKey::Up, kModShift)});
  out.push_back({"kDN", navKey(NavKey::Down, kModShift)});
  for (const Base& b : bases)
    for (int m = 2; m <= 8; ++m) out.push_back({b.name + std::to_string(m), navKey(b.key, m)});
  return out;
}

}  // namespace

KeyEvent navKey(NavKey key, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  const NavScans s = scansOf(key);
  if (bits & 4) return ext(s.ctrl);
  // Alt+Insert, as the keyboard reports it; the editor's redo key.
  if ((bits & 2) && key == NavKey::Insert) return ext(scan::kAltInsert);
  int hot = 0;
  if (bits == 1 && key == NavKey::Down) hot = trap::kShiftDown;
  if (bits == 1 && key == NavKey::Up) hot = trap::kShiftUp;
  return ext(s.plain, hot);
}

KeyEvent functionKey(int number, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  // The keyboard gives Alt precedence over Ctrl, Ctrl over Shift.
  if (number >= 11) {
    const int i = number - 11;
    if (bits & 2) return ext(scan::kAltF11 + i);
    if (bits & 4) return ext(scan::kCtrlF11 + i);
    if (bits & 1) return ext(scan::kShiftF11 + i);
    return ext(scan::kF11 + i);
  }
  const int i = number - 1;
  if (bits & 2) return ext(scan::kAltF1 + i);
  if (bits & 4) return ext(scan::kCtrlF1 + i);
  if (bits & 1) return ext(scan::kShiftF1 + i);
  return ext(scan::kF1 + i);
}

std::optional<KeyEvent> altCharacter(char ch) {
  if (int scan = letterScan(ch)) return ext(scan);
  if (ch >= '0' && ch <= '9') return ext(altDigitScan(ch - '0'));
  // Punctuation keys as the enhanced keyboard reports them with Alt.
  switch (ch) {
    case '-': return ext(scan::kAltMinus);
    case '=': return ext(scan::kAltEquals);
    case '[': return ext(26);
    case ']': return ext(27);
    case ';': return ext(39);
    case '\'': return ext(40);
    case '`': return ext(41);
    case '\\': return ext(43);
    case ',': return ext(51);
    case '.': return ext(52);
    case '/': return ext(53);
    default: return std::nullopt;
  }
}

std::optional<KeyEvent> ctrlAltCode(int code) {
  // Backspace, Tab and Enter are control codes too; with ESC in front they
  // are far more likely Alt+Backspace, Alt+Tab and Alt+Enter.
  switch (code) {
    case 8:
    case 127: return ext(scan::kAltBackspace);
    case 9: return ext(scan::kAltTab);
    case 13: return ext(scan::kAltEnter);
    default: break;
  }
  if (code < 1 || code > 26) return std::nullopt;
  return ext(letterScan(static_cast<char>('A' + code - 1)), ctrlAltHotKey(code));
}

KeyEvent pasteBeginKey() { return KeyEvent{std::string(kPasteBegin), 0}; }

bool isPasteBegin(const KeyEvent& key) { return key.code == kPasteBegin; }

namespace {

// A report longer than this is no report; what came goes.
constexpr size_t kLongestSequence = 4096;

InputDecode decided(InputDecode::Kind kind, size_t used, KeyEvent key = {}) {
  InputDecode d;
  d.kind = kind;
  d.used = used;
  d.key = std::move(key);
  return d;
}

InputDecode keyOrNothing(const std::optional<KeyEvent>& key, size_t used) {
  return key ? decided(InputDecode::Kind::Key, used, *key) : decided(InputDecode::Kind::Nothing, used);
}

// ESC and one more character, whatever it could have begun.
InputDecode altWith(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return keyOrNothing(altCharacter(static_cast<char>(c)), 2);
  return keyOrNothing(ctrlAltCode(c), 2);
}

// A character with the eighth bit set for Alt (used: the bytes it took).
InputDecode metaCharacter(uint32_t c, size_t used) {
  c &= 0x7F;
  if (c >= 0x20 && c < 0x7F) return keyOrNothing(altCharacter(static_cast<char>(c)), used);
  return keyOrNothing(ctrlAltCode(static_cast<int>(c)), used);
}

// A whole CSI or SS3 sequence: a key of the table, or nothing known.
InputDecode sequence(std::string_view bytes) {
  static const auto* const table = [] {
    auto* m = new std::unordered_map<std::string, const SequenceKey*>;
    for (const SequenceKey& k : sequenceTable()) m->emplace(k.bytes, &k);
    return m;
  }();
  auto it = table->find(std::string(bytes));
  if (it == table->end()) return decided(InputDecode::Kind::Dropped, bytes.size());
  if (!it->second->meaningful) return decided(InputDecode::Kind::Nothing, bytes.size());
  return decided(InputDecode::Kind::Key, bytes.size(), it->second->key);
}

bool isFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// ESC [ parameters, intermediates, final byte.
InputDecode controlSequence(std::string_view in, bool ended) {
  // The Linux console's F1..F5 are ESC [ [ and a letter.
  if (in.size() > 2 && in[2] == '[') {
    if (in.size() >= 4) return sequence(in.substr(0, 4));
    return ended ? decided(InputDecode::Kind::Dropped, in.size()) : InputDecode{};
  }
  // An X10 mouse report carries its button and place in three raw bytes.
  if (in.size() > 2 && in[2] == 'M') {
    if (in.size() >= 6) return decided(InputDecode::Kind::Dropped, 6);
    return ended ? decided(InputDecode::Kind::Dropped, in.size()) : InputDecode{};
  }
  for (size_t i = 2; i < in.size(); ++i) {
    const auto c = static_cast<uint8_t>(in[i]);
    if (isFinal(c)) return sequence(in.substr(0, i + 1));
    if (c < 0x20 || c > 0x7E || i >= kLongestSequence) {
      // Not a sequence after all: Alt+[ and a key of its own, or one
      // broken off, which goes; the byte that broke it is read again.
      if (i == 2) return altWith('[');
      return decided(InputDecode::Kind::Dropped, i);
    }
  }
  if (!ended) return {};
  if (in.size() == 2) return altWith('[');
  return decided(InputDecode::Kind::Dropped, in.size());
}

// ESC O, maybe parameters (older xterms put the modifier there), a final byte.
InputDecode singleShift(std::string_view in, bool ended) {
  for (size_t i = 2; i < in.size(); ++i) {
    const auto c = static_cast<uint8_t>(in[i]);
    if (isFinal(c)) return sequence(in.substr(0, i + 1));
    if (c < 0x30 || c > 0x3F || i >= 8) {
      if (i == 2) return altWith('O');
      return decided(InputDecode::Kind::Dropped, i);
    }
  }
  if (!ended) return {};
  if (in.size() == 2) return altWith('O');
  return decided(InputDecode::Kind::Dropped, in.size());
}

// OSC (ESC ]), DCS (ESC P) and APC (ESC _): a string up to the string
// terminator ESC \, an OSC also up to BEL. Terminals send them in one
// piece and begin them as their replies begin (OSC with a number, DCS with
// a parameter or intermediate byte); anything else behind ESC ] or ESC P
// is Alt with that key, followed by a key of its own.
InputDecode controlString(std::string_view in, bool ended) {
  const auto kind = static_cast<uint8_t>(in[1]);
  if (in.size() == 2) return ended ? altWith(kind) : InputDecode{};
  const auto first = static_cast<uint8_t>(in[2]);
  const bool opens = kind == ']'   ? (first >= '0' && first <= '9')
                     : kind == 'P' ? (first >= 0x20 && first <= 0x3F)
                                   : (first >= 0x20 && first <= 0x7E);
  if (!opens) return altWith(kind);
  for (size_t i = 2; i < in.size(); ++i) {
    const auto c = static_cast<uint8_t>(in[i]);
    if (c == 0x07 && kind == ']') return decided(InputDecode::Kind::Dropped, i + 1);
    // CAN and SUB cancel a string.
    if (c == 0x18 || c == 0x1A) return decided(InputDecode::Kind::Dropped, i + 1);
    if (c == 0x1B) {
      if (i + 1 >= in.size()) break;
      // ESC \ ends it; an ESC before anything else begins something new.
      return decided(InputDecode::Kind::Dropped, in[i + 1] == '\\' ? i + 2 : i);
    }
    if (i >= kLongestSequence) return decided(InputDecode::Kind::Dropped, i);
  }
  if (!ended) return {};
  return decided(InputDecode::Kind::Dropped, in.size());
}

InputDecode escape(std::string_view in, bool ended) {
  if (in.size() == 1) return ended ? decided(InputDecode::Kind::Key, 1, chr(27)) : InputDecode{};
  const auto next = static_cast<uint8_t>(in[1]);
  switch (next) {
    case '[': return controlSequence(in, ended);
    case 'O': return singleShift(in, ended);
    case ']':
    case 'P':
    case '_': return controlString(in, ended);
    default: break;
  }
  // Esc twice, or Esc before a character beyond ASCII: Esc, and the next
  // is read anew.
  if (next == 0x1B || next >= 0x80) return decided(InputDecode::Kind::Key, 1, chr(27));
  return altWith(next);
}

bool isContinuationByte(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

InputDecode decodeInput(std::string_view in, bool ended) {
  if (in.empty()) return {};
  const auto lead = static_cast<uint8_t>(in[0]);
  if (lead == 0x1B) return escape(in, ended);
  if (lead < 0x80) return keyOrNothing(decodeCharacter(lead), 1);
  const int len = utf8SequenceLength(lead);
  if (len == 0) return metaCharacter(lead, 1);
  for (int i = 1; i < len; ++i) {
    if (static_cast<size_t>(i) >= in.size()) return ended ? metaCharacter(lead, 1) : InputDecode{};
    if (!isContinuationByte(static_cast<uint8_t>(in[static_cast<size_t>(i)]))) return metaCharacter(lead, 1);
  }
  const std::string utf8(in.substr(0, static_cast<size_t>(len)));
  size_t pos = 0;
  const std::optional<char32_t> ch = decodeUtf8(utf8, pos);
  if (!ch) return metaCharacter(lead, 1);
  // U+0080..U+009F are never typed as text: xterm's Ctrl+Alt with the
  // eighth bit, in UTF-8. U+00A0..U+00FF stay characters, although xterm
  // sends Alt so as well (Alt+D as ä): they are the letters people type.
  if (*ch < 0xA0) return metaCharacter(*ch, utf8.size());
  return keyOrNothing(decodeCharacter(*ch), utf8.size());
}

std::string visibleBytes(std::string_view bytes) {
  std::string out;
  char hex[8];
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c >= 0x7F || c == '\\') {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<KeyEvent> decodeBytes(std::string_view bytes) {
  std::vector<KeyEvent> out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const InputDecode d = decodeInput(bytes.substr(pos), true);
    if (d.kind == InputDecode::Kind::Key && !isPasteBegin(d.key)) out.push_back(d.key);
    pos += std::max<size_t>(d.used, 1);
  }
  return out;
}

std::optional<KeyEvent> decodeCharacter(char32_t ch) {
  if (ch == 0) return std::nullopt;
  if (ch == 8 || ch == 127) return chr(8);
  if (ch < 127) return chr(static_cast<int>(ch));
  if (auto code = unicodeToCp437(ch); code && *code >= 0x20) return chr(*code);
  // C1 codes and surrogates are no characters anyone types.
  if (ch < 0xA0 || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return std::nullopt;
  return KeyEvent{unicodeKey(ch)};
}

std::optional<KeyEvent> cursesKey(int code, bool linuxConsole) {
  switch (code) {
    case KEY_UP: return navKey(NavKey::Up);
    case KEY_DOWN: return navKey(NavKey::Down);
    case KEY_LEFT: return navKey(NavKey::Left);
    case KEY_RIGHT: return navKey(NavKey::Right);
    case KEY_HOME: case KEY_A1: return navKey(NavKey::Home);
    case KEY_END: case KEY_C1: return navKey(NavKey::End);
    case KEY_PPAGE: case KEY_A3: return navKey(NavKey::PageUp);
    case KEY_NPAGE: case KEY_C3: return navKey(NavKey::PageDown);
    case KEY_IC: return navKey(NavKey::Insert);
    case KEY_DC: return navKey(NavKey::Delete);
    case KEY_SR: return navKey(NavKey::Up, kModShift);
    case KEY_SF: return navKey(NavKey::Down, kModShift);
    case KEY_SLEFT: return navKey(NavKey::Left, kModShift);
    case KEY_SRIGHT: return navKey(NavKey::Right, kModShift);
    case KEY_SHOME: return navKey(NavKey::Home, kModShift);
    case KEY_SEND: return navKey(NavKey::End, kModShift);
    case KEY_SPREVIOUS: return navKey(NavKey::PageUp, kModShift);
    case KEY_SNEXT: return navKey(NavKey::PageDown, kModShift);
    case KEY_SIC: return navKey(NavKey::Insert, kModShift);
    case KEY_SDC: return navKey(NavKey::Delete, kModShift);
    case KEY_BACKSPACE: return chr(8);
    case KEY_ENTER: return chr(13);
    case KEY_BTAB: return ext(scan::kShiftTab);
    default: break;
  }
  if (code < KEY_F(1) || code > KEY_F(63)) return std::nullopt;
  const int n = code - KEY_F0;
  if (linuxConsole) {
    // The console sends Shift+F1/F2 as F11/F12 and numbers Shift+F3..F10
    // on from F13; it has no Ctrl or Alt function keys for programs.
    if (n <= 10) return functionKey(n);
    if (n <= 20) return functionKey(n - 10, kModShift);
    return std::nullopt;
  }
  // terminfo counts 12 keys per modifier: Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift.
  const int group = (n - 1) / 12;
  const int key = (n - 1) % 12 + 1;
  const int modifiers[6] = {1, 2, 5, 6, 3, 4};
  if (group > 5) return std::nullopt;
  return functionKey(key, modifiers[group]);
}

const std::vector<SequenceKey>& sequenceTable() {
  static const std::vector<SequenceKey> table = buildSequences();
  return table;
}

const std::vector<NamedKey>& extendedNameTable() {
  static const std::vector<NamedKey> table = buildNames();
  return table;
}

void KeyDecoder::install(const Terminal& terminal) {
  bound_.reserve(extendedNameTable().size() + sequenceTable().size());
  // The terminal's own extended names first: they are right for this TERM
  // even where it sends something else than xterm.
  for (const NamedKey& named : extendedNameTable()) {
    auto bytes = terminal.capability(named.capName);
    if (bytes && !bytes->empty()) bind(terminal, *bytes, named.key, true);
  }
  for (const SequenceKey& seq : sequenceTable()) bind(terminal, seq.bytes, seq.key, seq.meaningful);
}

void KeyDecoder::bind(const Terminal& terminal, const std::string& bytes, const KeyEvent& key,
                      bool meaningful) {
  const std::optional<KeyEvent> value = meaningful ? std::optional<KeyEvent>(key) : std::nullopt;
  const int code = terminal.keyDefined(bytes);
  if (code < 0) return;  // a prefix of one of the terminal's keys: leave those intact
  if (code > 0) {
    // The terminal has a code for it: a fixed curses code keeps its meaning,
    // an extended one learns ours.
    if (!cursesKey(code, linuxConsole_)) bound_.try_emplace(code, value);
    return;
  }
  const int own = nextCode_++;
  if (terminal.defineKey(bytes, own)) {
    bound_[own] = value;
    ++ownDefinitions_;
  }
}

std::optional<KeyEvent> KeyDecoder::fromCode(int code, bool* swallowed) const {
  if (swallowed) *swallowed = false;
  auto it = bound_.find(code);
  if (it != bound_.end()) {
    if (!it->second && swallowed) *swallowed = true;
    return it->second;
  }
  return cursesKey(code, linuxConsole_);
}

}  // namespace orv::term
