#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/key_codes.h"
#include "platform/terminal/term_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv::term {
namespace {

// A key without a character is a zero byte followed by its scan code. The braces build a string of
// two characters, so the zero byte is kept; hot is the hot-key number that comes with some keys,
// such as 16 with Shift+Up.
KeyEvent ext(int scan, int hot = 0) { return KeyEvent{std::string{'\0', static_cast<char>(scan)}, hot}; }
KeyEvent chr(int c) { return KeyEvent{std::string(1, static_cast<char>(c)), 0}; }

// Events are compared as text, so that a failure shows the bytes: ext(72, 16) becomes "<0><72> hot
// 16". A hot key of 0 is left out.
std::string show(const std::optional<KeyEvent>& k) {
  if (!k) return "(none)";
  std::string out;
  for (char c : k->code) out += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
  if (k->hotKey) out += " hot " + std::to_string(k->hotKey);
  return out;
}

// Control bytes are written as numbers, not letters: byte 12 becomes "^12", and ESC becomes "\e".
std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27)
      out += "\\e";
    else if (c < 32 || c == 127)
      out += "^" + std::to_string(c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

struct SeqCase {
  const char* bytes;
  KeyEvent key;
};

// What an xterm (and tmux and screen, which speak its keys) sends for the
// keys the editor knows, and the code each must become.
const std::vector<SeqCase>& xtermCases() {
  static const std::vector<SeqCase> cases = {
      // Cursor keys in both modes, with Shift (hot keys on Up/Down), Ctrl, Alt.
      {"\x1bOA", ext(72)},         {"\x1b[A", ext(72)},          {"\x1bOB", ext(80)},
      {"\x1b[C", ext(77)},         {"\x1bOD", ext(75)},          {"\x1b[1;2A", ext(72, 16)},
      {"\x1b[1;2B", ext(80, 15)},  {"\x1b[1;2C", ext(77)},       {"\x1b[1;2D", ext(75)},
      {"\x1b[1;5C", ext(116)},     {"\x1b[1;5D", ext(115)},      {"\x1b[1;3A", ext(72)},
      {"\x1b[1;3B", ext(80)},      {"\x1b[1;6C", ext(116)},      {"\x1b[1;5A", ext(141)},
      // Home and End in all their spellings, and with Ctrl.
      {"\x1bOH", ext(71)},         {"\x1b[H", ext(71)},          {"\x1b[1~", ext(71)},
      {"\x1bOF", ext(79)},         {"\x1b[F", ext(79)},          {"\x1b[4~", ext(79)},
      {"\x1b[1;5H", ext(119)},     {"\x1b[1;5F", ext(117)},      {"\x1b[1;2H", ext(71)},
      // Editing and page keys.
      {"\x1b[2~", ext(82)},        {"\x1b[3~", ext(83)},         {"\x1b[5~", ext(73)},
      {"\x1b[6~", ext(81)},        {"\x1b[5;5~", ext(132)},      {"\x1b[6;5~", ext(118)},
      {"\x1b[5;2~", ext(73)},      {"\x1b[Z", ext(15)},         {"\x1bOM", chr(13)},
      {"\x1bOp", ext(82)},         {"\x1bOy", ext(73)},         {"\x1bOk", chr('+')},
      // Function keys plain, Shift, Ctrl, Alt.
      {"\x1bOP", ext(59)},         {"\x1bOQ", ext(60)},          {"\x1bOS", ext(62)},
      {"\x1b[15~", ext(63)},       {"\x1b[17~", ext(64)},        {"\x1b[21~", ext(68)},
      {"\x1b[1;2P", ext(84)},      {"\x1b[1;2Q", ext(85)},       {"\x1b[15;2~", ext(88)},
      {"\x1b[21;2~", ext(93)},     {"\x1b[1;5P", ext(94)},       {"\x1b[18;5~", ext(100)},
      {"\x1b[21;5~", ext(103)},    {"\x1b[1;3P", ext(104)},      {"\x1b[19;3~", ext(111)},
      {"\x1b[21;3~", ext(113)},    {"\x1b[11~", ext(59)},        {"\x1b[[A", ext(59)},
      {"\x1b[[E", ext(63)},
      // Ctrl+Alt+letter: the five hot keys, another letter, the xterm forms.
      {"\x1b\x0c", ext(38, 17)},   {"\x1b\x12", ext(19, 18)},    {"\x1b\x1a", ext(44, 19)},
      {"\x1b\x02", ext(48, 20)},   {"\x1b\x01", ext(30, 21)},    {"\x1b\x18", ext(45)},
      {"\x1b[27;7;98~", ext(48, 20)}, {"\x1b[108;7u", ext(38, 17)}, {"\x1b\x7f", ext(14)},
  };
  return cases;
}

// The real terminfo of a terminal, with the decoder taught through curses.
class CursesTerminal {
 public:
  explicit CursesTerminal(const char* name) {
    // With the null device on both sides curses needs no real terminal, and its output does not
    // mix with that of the tests.
    out_ = std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    // newterm returns null if it cannot set up the terminal, for example when terminfo has no
    // entry of that name. ok() reports this, and the destructor then leaves curses alone.
    screen_ = newterm(name, out_, in_);
    if (screen_) {
      set_term(screen_);
      keypad(stdscr, TRUE);  // builds the key tree from terminfo, as the backend does
    }
  }
  ~CursesTerminal() {
    if (screen_) {
      // endwin may still write to the output, so the files are closed only after the screen is
      // gone.
      endwin();
      delscreen(screen_);
    }
    std::fclose(out_);
    std::fclose(in_);
  }
  bool ok() const { return screen_ != nullptr; }

  // The functions work on the current curses screen, so they are of use only while a
  // CursesTerminal exists.
  static KeyDecoder::Terminal layer() {
    KeyDecoder::Terminal t;
    // key_defined gives the code of a sequence, 0 if it is unknown and -1 if longer keys begin
    // with it.
    t.keyDefined = [](const std::string& b) { return key_defined(b.c_str()); };
    t.defineKey = [](const std::string& b, int code) { return define_key(b.c_str(), code) == OK; };
    t.capability = [](const std::string& name) -> std::optional<std::string> {
      const char* v = tigetstr(name.c_str());
      // tigetstr has two failures: null for a capability the terminal lacks, and -1 as a pointer
      // for a name that is no string capability.
      if (v == nullptr || v == reinterpret_cast<const char*>(-1)) return std::nullopt;
      return std::string(v);
    };
    return t;
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

TEST(TermKeys, XtermSequencesArriveAsOneCodeUnderEachTerminal) {
  for (const char* name : {"xterm-256color", "tmux-256color", "screen-256color", "xterm"}) {
    CursesTerminal terminal(name);
    ASSERT_TRUE(terminal.ok()) << name;
    KeyDecoder decoder;
    // install() comes after the terminal is set up, because it asks and extends the key tree that
    // keypad() has built.
    decoder.install(CursesTerminal::layer());
    for (const SeqCase& c : xtermCases()) {
      // The code is asked from curses, since it may come from terminfo or from the decoder. A
      // positive value shows that the whole sequence is one key; 0 or -1 would mean that it is
      // not.
      const int code = key_defined(c.bytes);
      ASSERT_GT(code, 0) << name << " " << printable(c.bytes);
      EXPECT_EQ(show(decoder.fromCode(code)), show(c.key)) << name << " " << printable(c.bytes);
    }
  }
}

TEST(TermKeys, LinuxConsoleKeepsItsOwnFunctionKeyNumbering) {
  CursesTerminal terminal("linux");
  ASSERT_TRUE(terminal.ok());
  KeyDecoder decoder(true);
  decoder.install(CursesTerminal::layer());
  const SeqCase cases[] = {
      {"\x1b[[A", ext(59)},  {"\x1b[[E", ext(63)},  {"\x1b[21~", ext(68)},  // F1, F5, F10
      {"\x1b[23~", ext(84)}, {"\x1b[24~", ext(85)},                         // Shift+F1, F2
      {"\x1b[25~", ext(86)}, {"\x1b[34~", ext(93)},                         // Shift+F3, F10
      {"\x1b[A", ext(72)},   {"\x1b[1~", ext(71)},  {"\x1b[4~", ext(79)},
      {"\x1b\x02", ext(48, 20)},
  };
  for (const SeqCase& c : cases) {
    const int code = key_defined(c.bytes);
    ASSERT_GT(code, 0) << printable(c.bytes);
    EXPECT_EQ(show(decoder.fromCode(code)), show(c.key)) << printable(c.bytes);
  }
}

// A terminal layer held in a map, to see what the decoder asks and defines.
struct FakeLayer {
  std::map<std::string, int> keys;
  std::set<std::string> prefixes;  // sequences that begin longer keys
  std::map<std::string, std::string> caps;
  std::vector<std::string> defined;

  KeyDecoder::Terminal layer() {
    KeyDecoder::Terminal t;
    // The results follow key_defined: -1 for the beginning of a longer key, 0 for an unknown
    // sequence, otherwise the code.
    t.keyDefined = [this](const std::string& b) {
      if (prefixes.count(b)) return -1;
      auto it = keys.find(b);
      return it == keys.end() ? 0 : it->second;
    };
    t.defineKey = [this](const std::string& b, int code) {
      keys[b] = code;
      // The calls are recorded as well, because the map alone cannot tell a defined key from one
      // set up by the test.
      defined.push_back(b);
      return true;
    };
    t.capability = [this](const std::string& name) -> std::optional<std::string> {
      auto it = caps.find(name);
      if (it == caps.end()) return std::nullopt;
      return it->second;
    };
    return t;
  }
};

TEST(TermKeys, DecoderUsesTheTerminalsCodesBeforeDefiningItsOwn) {
  FakeLayer fake;
  fake.keys["\x1b[1;2B"] = KEY_SF;   // a fixed code: keeps its meaning
  fake.keys["\x1b[1;5C"] = 600;      // an extended code: learns Ctrl+Right
  fake.prefixes.insert("\x1bq");     // begins one of the terminal's keys
  fake.caps["kLFT5"] = "\x1b[weird"; // this terminal's own Ctrl+Left
  KeyDecoder decoder;
  decoder.install(fake.layer());

  for (std::string known : {"\x1b[1;2B", "\x1b[1;5C", "\x1bq"})
    EXPECT_EQ(std::count(fake.defined.begin(), fake.defined.end(), known), 0) << printable(known);
  EXPECT_EQ(show(decoder.fromCode(KEY_SF)), show(ext(80, 15)));
  EXPECT_EQ(show(decoder.fromCode(600)), show(ext(116)));
  ASSERT_TRUE(fake.keys.count("\x1b[weird"));
  EXPECT_EQ(show(decoder.fromCode(fake.keys["\x1b[weird"])), show(ext(115)));

  // Every own code is unique, beyond the curses range and fits 16 bits.
  std::set<int> own;
  for (const std::string& b : fake.defined) {
    const int code = fake.keys[b];
    EXPECT_GE(code, KeyDecoder::kFirstOwnCode);
    EXPECT_LT(code, 0x10000);
    EXPECT_TRUE(own.insert(code).second) << printable(b);
  }
  EXPECT_EQ(own.size(), decoder.ownDefinitions());
}

using Kind = InputDecode::Kind;

// Reads as the backend does: byte by byte while the decoder wants more,
// then says that nothing more comes.
InputDecode readAsTheBackend(const std::string& bytes) {
  for (size_t n = 1; n <= bytes.size(); ++n) {
    const InputDecode d = decodeInput(bytes.substr(0, n), false);
    if (d.kind != Kind::More) return d;
  }
  return decodeInput(bytes, true);
}

std::string kindName(Kind k) {
  switch (k) {
    case Kind::More: return "More";
    case Kind::Key: return "Key";
    case Kind::Nothing: return "Nothing";
    case Kind::Dropped: return "Dropped";
  }
  return "?";
}

// Reports and keys the editor does not know are dropped whole, however
// they arrive; the next key after them is untouched.
TEST(TermKeys, UnknownSequencesAreDroppedWhole) {
  const char* const reports[] = {
      "\x1b[E",                            // keypad 5
      "\x1b[25~",                          // F13 of xterm
      "\x1b[5;10R",                        // cursor position report
      "\x1b[>41;354;0c",                   // secondary device attributes
      "\x1b]11;rgb:0000/0000/0000\x1b\\",  // background colour
      "\x1b]11;rgb:ffff/ffff/ffff\x07",    // the same, ended by BEL
      "\x1bP>|XTerm(354)\x1b\\",           // XTVERSION
      "\x1b[I",                            // focus in
      "\x1b[9;5u",                         // Ctrl+Tab as CSI u
      "\x1b[27;5;9~",                      // Ctrl+Tab in modifyOtherKeys
      "\x1b[1;99999999A",                  // an absurd modifier
      "\x1b_Gi=31;OK\x1b\\",               // a late kitty graphics answer
      "\x1b[?62;4;22c",                    // a late device attributes answer
      "\x1b[<0;12;5M",                     // a mouse report curses did not take
      "\x1bO2Z",                           // SS3 with a modifier, no key
  };
  for (const std::string bytes : reports) {
    const InputDecode d = readAsTheBackend(bytes + "a");
    EXPECT_EQ(kindName(d.kind), "Dropped") << printable(bytes);
    EXPECT_EQ(d.used, bytes.size()) << printable(bytes);
    EXPECT_EQ(decodeBytes(bytes + "a"), std::vector<KeyEvent>{chr('a')}) << printable(bytes);
    // All that came was the report: nothing more is waited for.
    EXPECT_EQ(kindName(decodeInput(bytes, true).kind), "Dropped") << printable(bytes);
  }
}

TEST(TermKeys, BytesCursesLeavesBecomeKeys) {
  struct Case {
    const char* bytes;
    Kind kind;
    std::optional<KeyEvent> key;
    size_t used;
  } cases[] = {
      // Alt by the key cap in either case, Alt+digit, Alt without a DOS code.
      {"\x1bx", Kind::Key, ext(45), 2},        {"\x1bX", Kind::Key, ext(45), 2},
      {"\x1bz", Kind::Key, ext(44), 2},        {"\x1by", Kind::Key, ext(21), 2},
      {"\x1b" "1", Kind::Key, ext(120), 2},    {"\x1b" "0", Kind::Key, ext(129), 2},
      {"\x1b-", Kind::Key, ext(130), 2},       {"\x1b!", Kind::Nothing, std::nullopt, 2},
      {"\x1b~", Kind::Nothing, std::nullopt, 2}, {"\x1b_", Kind::Nothing, std::nullopt, 2},
      // The introducers alone, or before what no report begins with, are Alt.
      {"\x1bO", Kind::Key, ext(24), 2},        {"\x1b[", Kind::Key, ext(26), 2},
      {"\x1b]", Kind::Key, ext(27), 2},        {"\x1bP", Kind::Key, ext(25), 2},
      {"\x1bPa", Kind::Key, ext(25), 2},       {"\x1b]x", Kind::Key, ext(27), 2},
      {"\x1b[\r", Kind::Key, ext(26), 2},
      // Ctrl+Alt as ESC and a control code.
      {"\x1b\x0c", Kind::Key, ext(38, 17), 2}, {"\x1b\x02", Kind::Key, ext(48, 20), 2},
      // Esc alone, twice, and before a character beyond ASCII.
      {"\x1b", Kind::Key, chr(27), 1},         {"\x1b\x1b", Kind::Key, chr(27), 1},
      {"\x1b\xc3\xa4", Kind::Key, chr(27), 1},
      // Keys of the table that curses did not take as one.
      {"\x1b[1;5C", Kind::Key, ext(116), 6},   {"\x1bOP", Kind::Key, ext(59), 3},
      {"\x1b[[A", Kind::Key, ext(59), 4},      {"\x1b[201~", Kind::Nothing, std::nullopt, 6},
      {"\x1b[200~", Kind::Key, pasteBeginKey(), 6},
      // A sequence broken off by a control code goes; the code is read again.
      {"\x1b[12\r", Kind::Dropped, std::nullopt, 4},
      {"\x1b]11;rgb\x1b[A", Kind::Dropped, std::nullopt, 8},
      // UTF-8 characters; ones without a CP437 form come as themselves.
      {"\xc3\xa4", Kind::Key, chr(0x84), 2},   {"\xc3\xa9", Kind::Key, chr(0x82), 2},
      {"\xc3\x9f", Kind::Key, chr(0xE1), 2},   {"\xe2\x82\xac", Kind::Key, KeyEvent{unicodeKey(U'€')}, 3},
      {"\xe2\x80\x9e", Kind::Key, KeyEvent{unicodeKey(U'„')}, 3},
      // The eighth bit for Alt: bytes that are no UTF-8, and the C1 codes.
      {"\xf8", Kind::Key, ext(45), 1},         {"\xe9", Kind::Key, ext(23), 1},
      {"\xe9" "a", Kind::Key, ext(23), 1},     {"\xb1", Kind::Key, ext(120), 1},
      {"\xc2\x8c", Kind::Key, ext(38, 17), 2}, {"\xc2\x81", Kind::Key, ext(30, 21), 2},
      {"\xc1\xa4", Kind::Key, ext(30), 1},
  };
  for (const Case& c : cases) {
    const InputDecode d = readAsTheBackend(c.bytes);
    EXPECT_EQ(kindName(d.kind), kindName(c.kind)) << printable(c.bytes);
    if (c.key) {
      EXPECT_EQ(show(d.key), show(c.key)) << printable(c.bytes);
    }
    EXPECT_EQ(d.used, c.used) << printable(c.bytes);
  }
}

TEST(TermKeys, AltIsNotTaughtToCursesButCtrlAltIs) {
  FakeLayer fake;
  KeyDecoder decoder;
  decoder.install(fake.layer());
  for (const char* bytes : {"\x1bx", "\x1b!", "\x1b]", "\x1bP", "\x1b_", "\x1b\\"})
    EXPECT_EQ(fake.keys.count(bytes), 0u) << printable(bytes);
  ASSERT_TRUE(fake.keys.count("\x1b\x0c"));
  EXPECT_EQ(show(decoder.fromCode(fake.keys["\x1b\x0c"])), show(ext(38, 17)));
}

TEST(TermKeys, AltLetterFollowsTheLetterTable) {
  const std::string table = kLetterTable;
  // The table is a row of three-character entries, a capital letter and two digits for its scan
  // code.
  for (size_t i = 0; i + 2 < table.size(); i += 3) {
    const char letter = table[i];
    const int scan = std::stoi(table.substr(i + 1, 2));
    EXPECT_EQ(show(altCharacter(letter)), show(ext(scan))) << letter;
    // Adding 32 gives the small letter in ASCII, 'X' (88) to 'x' (120); both stand for the same
    // key.
    EXPECT_EQ(show(altCharacter(static_cast<char>(letter + 32))), show(ext(scan))) << letter;
  }
}

TEST(TermKeys, CharactersFromTheKeyboard) {
  const KeyEvent euro{unicodeKey(U'€')};
  struct Case {
    char32_t ch;
    std::optional<KeyEvent> key;
  } cases[] = {
      {U'a', chr('a')},     {U'Z', chr('Z')},    {U' ', chr(' ')},    {1, chr(1)},
      {19, chr(19)},        {17, chr(17)},       {26, chr(26)},       {3, chr(3)},
      {9, chr(9)},          {13, chr(13)},       {27, chr(27)},       {127, chr(8)},
      {8, chr(8)},          {U'ä', chr(0x84)},   {U'Ö', chr(0x99)},   {U'ß', chr(0xE1)},
      {U'⌂', chr(0x7F)},    {U'€', euro},        {U'中', KeyEvent{unicodeKey(U'中')}},
      {0, std::nullopt},    {0x85, std::nullopt},
      // Their CP437 codes are control keys (Ctrl+U, Ctrl+T): typed, they
      // come as the characters, and a wait that takes none turns them back.
      {U'§', KeyEvent{unicodeKey(U'§')}}, {U'¶', KeyEvent{unicodeKey(U'¶')}},
  };
  for (const Case& c : cases) EXPECT_EQ(show(decodeCharacter(c.ch)), show(c.key)) << static_cast<uint32_t>(c.ch);
}

// Function keys with modifiers come in blocks of twelve: from 13 with Shift, 25 with Ctrl, 37 with
// both and 49 with Alt. So 58 is 49 + 9, Alt+F10, with scan code 104 + 9 = 113.
TEST(TermKeys, FixedCursesCodes) {
  struct Case {
    int code;
    KeyEvent key;
  } cases[] = {
      {KEY_UP, ext(72)},         {KEY_DOWN, ext(80)},       {KEY_LEFT, ext(75)},
      {KEY_RIGHT, ext(77)},      {KEY_HOME, ext(71)},       {KEY_END, ext(79)},
      {KEY_PPAGE, ext(73)},      {KEY_NPAGE, ext(81)},      {KEY_IC, ext(82)},
      {KEY_DC, ext(83)},         {KEY_SR, ext(72, 16)},     {KEY_SF, ext(80, 15)},
      {KEY_SLEFT, ext(75)},      {KEY_SRIGHT, ext(77)},     {KEY_BTAB, ext(15)},
      {KEY_BACKSPACE, chr(8)},   {KEY_ENTER, chr(13)},      {KEY_F(1), ext(59)},
      {KEY_F(10), ext(68)},      {KEY_F(13), ext(84)},      {KEY_F(22), ext(93)},
      {KEY_F(25), ext(94)},      {KEY_F(34), ext(103)},     {KEY_F(37), ext(94)},
      {KEY_F(49), ext(104)},     {KEY_F(58), ext(113)},     {KEY_A1, ext(71)},
      {KEY_C3, ext(81)},
  };
  for (const Case& c : cases) EXPECT_EQ(show(cursesKey(c.code, false)), show(c.key)) << c.code;
  // These give no key here: the middle of the keypad, mouse and resize events, a plain character
  // and 0.
  for (int code : {KEY_B2, KEY_MOUSE, KEY_RESIZE, int{'a'}, 0})
    EXPECT_FALSE(cursesKey(code, false).has_value()) << code;
}

// The modifier is counted as in the xterm sequences, with 1 for none. F2 shows the order: 6,
// Ctrl+Shift, gives 95 like Ctrl alone, while 7 and 4, which include Alt, give 105 like Alt alone.
// F11 and F12 lie outside the runs of ten, from 133 on.
TEST(TermKeys, ModifiersOnFunctionKeysRankAltOverCtrlOverShift) {
  struct Case {
    int number, modifier, scan;
  } cases[] = {
      {1, 1, 59}, {10, 1, 68}, {2, 2, 85}, {2, 5, 95}, {2, 3, 105},
      {2, 6, 95}, {2, 7, 105}, {2, 4, 105}, {11, 1, 133}, {12, 3, 140},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(functionKey(c.number, c.modifier)), show(ext(c.scan))) << c.number << ";" << c.modifier;
}

}  // namespace
}  // namespace orv::term
