// What terminals send, turned into DOS key codes. Everything here is pure:
// tables and small rules, plus a decoder that learns the terminal's own key
// codes through an injected interface, so that tests can fake a terminal.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/machine/backend.h"

namespace orv::term {

// Keys that xterm reports with a modifier parameter.
enum class NavKey { Up, Down, Right, Left, Home, End, Insert, Delete, PageUp, PageDown };

// xterm modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4); 1 is no modifier.
constexpr int kModShift = 2;
constexpr int kModAlt = 3;
constexpr int kModCtrl = 5;

KeyEvent navKey(NavKey key, int modifier = 1);
// Function key 1..12 with a modifier parameter.
KeyEvent functionKey(int number, int modifier = 1);
// Alt with a printable character (ESC and the character); nullopt when that
// Alt combination has no DOS code (it is still swallowed as one key).
std::optional<KeyEvent> altCharacter(char ch);
// ESC followed by a control code 1..26 (or DEL): Ctrl+Alt+letter.
std::optional<KeyEvent> ctrlAltCode(int code);

// A character from get_wch; nothing for characters that yield nothing. A
// character with a CP437 code is that code's key; one without, and one
// whose code is a control key's (§ would be Ctrl+U, ¶ Ctrl+T), comes as
// unicodeKey: the wait that reads it decides whether it is taken.
std::optional<KeyEvent> decodeCharacter(char32_t ch);

// The begin marker of a bracketed paste comes out of the decoder as a key
// whose code is the marker itself (no DOS key is that long); the backend
// then reads the text behind it as text. A stray end marker is swallowed.
KeyEvent pasteBeginKey();
bool isPasteBegin(const KeyEvent& key);
// What bytes mean that curses hands over one at a time: its key tree gives
// up on sequences it does not know, and characters beyond ASCII come as
// their UTF-8 bytes.
struct InputDecode {
  enum class Kind {
    More,     // undecided: read on, or say that nothing more comes
    Key,      // key
    Nothing,  // known and meaning nothing (Alt with a key that has no DOS code)
    Dropped,  // a whole escape sequence that is no key (a report, an unknown key)
  };
  Kind kind = Kind::More;
  size_t used = 0;  // bytes taken from the front; the rest is read again
  KeyEvent key;
};
// bytes begin where a key begins; ended: no more bytes will come behind
// them (the wait ran out, or curses gave a key of its own next). Never More
// when ended. ESC before a printable character is Alt; ESC before a control
// code is Ctrl+Alt; CSI, SS3, OSC, DCS and APC sequences are read whole. A
// byte that is no part of UTF-8 is a character with the eighth bit set for
// Alt, as some terminals send it; so are the C1 codes (Ctrl+Alt).
InputDecode decodeInput(std::string_view bytes, bool ended);
// bytes as decodeInput reads them, for a key log: ESC as \e, other control
// codes and bytes beyond ASCII in hex.
std::string visibleBytes(std::string_view bytes);

// Keys in bytes that were read past curses (typed right behind a paste, in
// the same read), as decodeInput gives them with nothing more to come; what
// yields no key is left out.
std::vector<KeyEvent> decodeBytes(std::string_view bytes);

// The fixed curses key codes (KEY_UP, KEY_SR, KEY_F(13) ...). The Linux
// console numbers its shifted function keys differently.
std::optional<KeyEvent> cursesKey(int code, bool linuxConsole);

struct SequenceKey {
  std::string bytes;
  KeyEvent key;
  bool meaningful = true;  // false: swallowed, yields no key
};
// Every byte sequence the backend teaches the terminal layer.
const std::vector<SequenceKey>& sequenceTable();

struct NamedKey {
  std::string capName;  // extended terminfo name such as kLFT5
  KeyEvent key;
};
const std::vector<NamedKey>& extendedNameTable();

// Curses code -> key event for one terminal.
class KeyDecoder {
 public:
  // The parts of the terminal layer the decoder uses.
  struct Terminal {
    // 0: unknown, -1: prefix of a longer key, else the code it produces.
    std::function<int(const std::string&)> keyDefined;
    std::function<bool(const std::string&, int)> defineKey;
    // String capability by name; nullopt when absent.
    std::function<std::optional<std::string>(const std::string&)> capability;
  };

  // Codes the decoder hands out for its own sequences; clear of KEY_MAX and
  // of the codes curses numbers extended capabilities with, and small
  // enough for the 16-bit values of the curses key tree.
  static constexpr int kFirstOwnCode = 0x2000;

  explicit KeyDecoder(bool linuxConsole = false) : linuxConsole_(linuxConsole) {}
  void install(const Terminal& terminal);

  // The key for a curses code; nullopt for codes without one. swallowed is
  // set for codes of sequences that are recognised but mean nothing.
  std::optional<KeyEvent> fromCode(int code, bool* swallowed = nullptr) const;
  size_t ownDefinitions() const { return ownDefinitions_; }

 private:
  void bind(const Terminal& terminal, const std::string& bytes, const KeyEvent& key,
            bool meaningful);

  bool linuxConsole_;
  std::unordered_map<int, std::optional<KeyEvent>> bound_;
  int nextCode_ = kFirstOwnCode;
  size_t ownDefinitions_ = 0;
};

}  // namespace orv::term
