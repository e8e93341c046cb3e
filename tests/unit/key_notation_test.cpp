/*
 * Tests the text notation for keys and for scripts made of keys, texts, waits and mouse events. A
 * token is parsed into a key or script step, and printing goes the other way from the step's
 * values, so several spellings end in one canonical form. Most tests are round trips through both
 * directions; the others check that input without a meaning is refused, by an empty result for
 * single tokens and by an exception for scripts. Script text is UTF-8, while parsed texts hold
 * CP437 codes, with a separate key form for characters outside that set.
 */
#include "platform/machine/key_notation.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/machine/keys.h"

namespace orv {
namespace {

// The braces build the string from two characters, so the leading zero is kept. Built from a plain
// C string it would end at that zero and be empty.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
std::string ch(int code) { return std::string(1, static_cast<char>(code)); }

// The hot key number separates keys that share a code: Runter and Shift+Runter both carry scan
// code 80, but the second has hotKey 15. Ordinary keys have 0. The code is a std::string because
// it may contain zero bytes.
struct TokenCase {
  const char* token;
  std::string code;
  int hotKey;
};

TEST(KeyNotation, CanonicalTokens) {
  const TokenCase cases[] = {
      {"F1", ext(59), 0},           {"F10", ext(68), 0},          {"Shift+F1", ext(84), 0},
      {"Shift+F10", ext(93), 0},    {"Strg+F1", ext(94), 0},      {"Strg+F10", ext(103), 0},
      {"Alt+F1", ext(104), 0},      {"Alt+F10", ext(113), 0},     {"Strg+A", ch(1), 0},
      {"Strg+Q", ch(17), 0},        {"Strg+Y", ch(25), 0},        {"Strg+Z", ch(26), 0},
      {"Rück", ch(8), 0},           {"Tab", ch(9), 0},            {"Enter", ch(13), 0},
      {"Esc", ch(27), 0},           {"Leer", " ", 0},             {"Alt+A", ext(30), 0},
      {"Alt+Q", ext(16), 0},        {"Alt+X", ext(45), 0},        {"Alt+Y", ext(21), 0},
      {"Alt+Z", ext(44), 0},        {"Alt+1", ext(120), 0},       {"Alt+9", ext(128), 0},
      {"Alt+0", ext(129), 0},       {"Hoch", ext(72), 0},         {"Runter", ext(80), 0},
      {"Links", ext(75), 0},        {"Rechts", ext(77), 0},       {"Pos1", ext(71), 0},
      {"Ende", ext(79), 0},         {"Bild_hoch", ext(73), 0},    {"Bild_runter", ext(81), 0},
      {"Einfg", ext(82), 0},        {"Entf", ext(83), 0},         {"Shift+Tab", ext(15), 0},
      {"Strg+Links", ext(115), 0},  {"Strg+Rechts", ext(116), 0}, {"Strg+Pos1", ext(119), 0},
      {"Strg+Ende", ext(117), 0},   {"Strg+Bild_hoch", ext(132), 0},
      {"Strg+Bild_runter", ext(118), 0},
      {"Shift+Runter", ext(80), 15}, {"Shift+Hoch", ext(72), 16},  {"Strg+Alt+L", ext(38), 17},
      {"Strg+Alt+R", ext(19), 18},  {"Strg+Alt+Z", ext(44), 19},  {"Strg+Alt+B", ext(48), 20},
      {"Strg+Alt+A", ext(30), 21},  {"Code:0", ch(0), 0},         {"Code:28", ch(28), 0},
      {"Code:31", ch(31), 0},       {"Code:34", "\"", 0},         {"Code:35", "#", 0},
      {"Code:127", ch(127), 0},     {"Code:255", ch(255), 0},     {"Code:0+0", ext(0), 0},
      {"Code:0+1", ext(1), 0},      {"Code:0+200", ext(200), 0},  {"j", "j", 0},
      {"N", "N", 0},                {"!", "!", 0},                {"~", "~", 0},
      {"\\", "\\", 0},              {"ä", "\x84", 0},             {"ß", "\xE1", 0},
      {"╔", "\xC9", 0},
  };
  for (const TokenCase& c : cases) {
    const std::optional<KeyEvent> k = keyFromToken(c.token);
    // Must stop the test on failure, since the next lines dereference the optional.
    ASSERT_TRUE(k.has_value()) << c.token;
    EXPECT_EQ(k->code, c.code) << c.token;
    EXPECT_EQ(k->hotKey, c.hotKey) << c.token;
    // The way back works only for canonical tokens, so a spelling such as "Rueck" belongs in the
    // test of other spellings, not in this table.
    EXPECT_EQ(keyToken(KeyEvent{c.code, c.hotKey}), c.token);
  }
}

// The named keys every folder uses are the keys the notation names.
TEST(KeyNotation, NamedKeysAreTheKeysOfTheirNames) {
  const struct {
    const KeyCode& key;
    const char* token;
  } cases[] = {
      {keys::kBackspace, "R\xC3\xBC" "ck"}, {keys::kTab, "Tab"},        {keys::kEnter, "Enter"},
      {keys::kEsc, "Esc"},                 {keys::kShiftTab, "Shift+Tab"}, {keys::kF1, "F1"},
      {keys::kHome, "Pos1"},               {keys::kUp, "Hoch"},            {keys::kPageUp, "Bild_hoch"},
      {keys::kLeft, "Links"},              {keys::kRight, "Rechts"},       {keys::kEnd, "Ende"},
      {keys::kDown, "Runter"},             {keys::kPageDown, "Bild_runter"}, {keys::kInsert, "Einfg"},
      {keys::kDelete, "Entf"},             {keys::kAltBackspace, "Code:0+14"},
      {keys::kAltInsert, "Code:0+162"},
  };
  // Keys without a name of their own still print, by number: scan code 14 becomes "Code:0+14".
  for (const auto& c : cases) EXPECT_EQ(keyToken(KeyEvent{c.key, 0}), c.token);
  // Digit 0 comes after 9 in the scan codes, 129 against 120 for digit 1, so it cannot be computed
  // as 120 + digit - 1 like the others.
  EXPECT_EQ(keyToken(KeyEvent{extendedKey(altDigitScan(0)), 0}), "Alt+0");
  EXPECT_EQ(keyToken(KeyEvent{extendedKey(altDigitScan(1)), 0}), "Alt+1");
}

// Names are matched without regard to case, and different spellings can mean one code: Strg+H is
// 8, which is Rück, and Strg+[ is 27, which is Esc. "§" has CP437 code 21 and so prints as Strg+U.
// The digits after "Code:" are decimal even with a leading zero, so "code:030" is 30.
TEST(KeyNotation, OtherSpellingsPrintInCanonicalForm) {
  const struct {
    const char* written;
    const char* printed;
  } cases[] = {
      {"Strg+H", "Rück"},   {"Strg+I", "Tab"},     {"Strg+M", "Enter"},    {"Strg+[", "Esc"},
      {"Rueck", "Rück"},    {"strg+y", "Strg+Y"},  {"ENTER", "Enter"},     {"alt+f4", "Alt+F4"},
      {"strg+alt+b", "Strg+Alt+B"}, {"bild_runter", "Bild_runter"}, {"Code:65", "A"},
      {"Code:8", "Rück"},   {"Code:32", "Leer"},   {"Code:0+59", "F1"},    {"Code:0+80", "Runter"},
      {"code:030", "Code:30"}, {"§", "Strg+U"},
  };
  for (const auto& c : cases) {
    const std::vector<ScriptStep> steps = parseKeyScript(c.written);
    ASSERT_EQ(steps.size(), 1u) << c.written;
    // The step keeps the token as it was written, while printing ignores it and works from the
    // key. Both are needed to see that the canonical form does not come from the source text.
    EXPECT_EQ(steps[0].token, c.written);
    EXPECT_EQ(printKeyScript(steps), c.printed) << c.written;
  }
}

TEST(KeyNotation, EveryKeyRoundTrips) {
  std::vector<KeyEvent> keys;
  for (int c = 0; c < 256; ++c) {
    // Covers the 256 single codes and the 256 extended ones, including code 0 and scan codes that
    // belong to no named key. The seven hot keys are added from their tokens, as their code alone
    // does not identify them.
    keys.push_back({ch(c), 0});
    keys.push_back({ext(c), 0});
  }
  for (const char* hot : {"Shift+Runter", "Shift+Hoch", "Strg+Alt+L", "Strg+Alt+R", "Strg+Alt+Z",
                          "Strg+Alt+B", "Strg+Alt+A"})
    keys.push_back(*keyFromToken(hot));
  for (const KeyEvent& k : keys) {
    const std::string tok = keyToken(k);
    ASSERT_FALSE(tok.empty());
    // These characters separate tokens or begin a comment or a text, so a token containing one
    // would not be read back as a single key. That is why the blank prints as "Leer", '#' as
    // "Code:35" and the quote as "Code:34".
    EXPECT_EQ(tok.find_first_of(" \t\n#\""), std::string::npos) << tok;
    const std::vector<ScriptStep> steps = parseKeyScript(tok);
    ASSERT_EQ(steps.size(), 1u) << tok;
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Key) << tok;
    EXPECT_EQ(steps[0].key, k) << tok;
  }
}

TEST(KeyNotation, KeysWithoutName) {
  // A hot key number is valid only together with its own code: 15 belongs to scan code 80 and 17
  // to 38, so swapping them leaves no name. Strings longer than a key code have none either.
  for (const KeyEvent& k : {KeyEvent{"", 0}, KeyEvent{"abc", 0}, KeyEvent{"ab", 0},
                            KeyEvent{"a", 15}, KeyEvent{ext(80), 17}, KeyEvent{ext(38), 15}}) {
    EXPECT_EQ(keyToken(k), "") << k.code;
    ScriptStep s;
    s.key = k;
    // keyToken reports a nameless key by an empty string, but in a script that would silently drop
    // the step, so printing throws instead.
    EXPECT_THROW(printKeyScript({s}), std::runtime_error) << k.code;
  }
  // Waits and quoted texts are valid in a script but are not keys, so this function refuses them.
  // U+0041 is refused although it is a real character, U+D800 is half of a surrogate pair,
  // U+110000 lies past the last Unicode code point, and "\xC2\x85" is the control character
  // U+0085.
  for (const char* t : {"", "F11", "Hochh", "Leer2", "Strg+Alt+X", "Shift+Links", "Code:256",
                        "Code:-1", "Code:0+", "Code:x", "Warte:1", "\"a\"", "ab", "U+0041", "U+D800",
                        "U+110000", "U+20ACx", "\xC2\x85"})
    EXPECT_FALSE(keyFromToken(t).has_value()) << t;
}

TEST(KeyNotation, ScriptRoundTrip) {
  const std::string script =
      "F1 \"Grüße, \\\"Welt\\\" \\\\ § ╔═╗\" Enter Warte:20 Warte:0.25 Maus:3,41,1 Maus:25,80,0 "
      "Strg+Alt+Z Shift+Runter j N Code:0+200 \"\" Alt+0";
  const std::vector<ScriptStep> steps = parseKeyScript(script);
  ASSERT_EQ(steps.size(), 14u);
  EXPECT_EQ(steps[0].key.code, ext(59));
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::Text);
  // The UTF-8 source has become one CP437 byte per character, with the escapes resolved. The
  // literal is split after \xE1 because the following 'e' is a hex digit and would be read as part
  // of the escape.
  EXPECT_EQ(steps[1].text, "Gr\x81\xE1" "e, \"Welt\" \\ \x15 \xC9\xCD\xBB");
  EXPECT_EQ(steps[1].token, "\"Grüße, \\\"Welt\\\" \\\\ § ╔═╗\"");
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::Wait);
  EXPECT_DOUBLE_EQ(steps[3].seconds, 20);
  EXPECT_DOUBLE_EQ(steps[4].seconds, 0.25);
  EXPECT_EQ(steps[5].kind, ScriptStep::Kind::Mouse);
  EXPECT_EQ(steps[5].row, 3);
  EXPECT_EQ(steps[5].col, 41);
  EXPECT_EQ(steps[5].buttons, 1);
  EXPECT_EQ(steps[7].key, (KeyEvent{ext(44), 19}));
  EXPECT_EQ(steps[8].key, (KeyEvent{ext(80), 15}));
  EXPECT_EQ(steps[9].key.code, "j");
  EXPECT_EQ(steps[12].kind, ScriptStep::Kind::Text);
  // An empty text is a step of its own and must not vanish, or the count of 14 and the printed
  // script would change.
  EXPECT_EQ(steps[12].text, "");
  // The exact match is possible only because the script is already canonical, with single blanks
  // between the steps.
  EXPECT_EQ(printKeyScript(steps), script);

  // Layout and comments do not survive; the steps do.
  const std::string messy =
      "# Anmeldung\n  F1\t\"Grüße, \\\"Welt\\\" \\\\ § ╔═╗\"# gleich danach\r\nEnter\n"
      "Warte:20 Warte:0.25\n\nMaus:3,41,1 Maus:25,80,0 # Ziehen\nStrg+Alt+Z Shift+Runter j N "
      "Code:0+200 \"\" Alt+0#";
  // The same 14 steps, spread over lines with tabs, a carriage return and comments. A '#' starts a
  // comment even directly after a closing quote or a key, and the last comment may end with the
  // input.
  EXPECT_EQ(printKeyScript(parseKeyScript(messy)), script);
  EXPECT_TRUE(parseKeyScript("  # nur ein Kommentar\n\n").empty());
  EXPECT_EQ(parseKeyScript("\"# kein Kommentar\"")[0].text, "# kein Kommentar");
}

// A character without a CP437 code is typed as a terminal sends it, alone
// and in a text; U+ names any character so, § and ¶ among them.
TEST(KeyNotation, CharactersBeyondCp437AsTheTerminalSendsThem) {
  // "§" and "U+00A7" name the same character but not the same key: the plain one has a CP437 code
  // and gives "\x15", the U+ form gives the code from unicodeKey. Printing must keep them apart,
  // hence Strg+U for the first.
  const std::string script = "€ U+00A7 \"5 € „x“\" U+00B6 §";
  const std::vector<ScriptStep> steps = parseKeyScript(script);
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].key.code, unicodeKey(U'€'));
  EXPECT_EQ(steps[1].key.code, unicodeKey(U'§'));
  // One text step is taken apart into seven keys. The characters outside CP437 each count as one
  // key, though the text stores them in some longer form.
  EXPECT_EQ(textKeys(steps[2].text), (std::vector<KeyCode>{"5", " ", unicodeKey(U'€'), " ", unicodeKey(U'„'), "x",
                                                            unicodeKey(U'“')}));
  EXPECT_EQ(steps[3].key.code, unicodeKey(U'¶'));
  EXPECT_EQ(steps[4].key.code, "\x15");
  EXPECT_EQ(printKeyScript(steps), "€ U+00A7 \"5 € „x“\" U+00B6 Strg+U");
}

TEST(KeyNotation, EveryTextCharacterRoundTrips) {
  ScriptStep s;
  s.kind = ScriptStep::Kind::Text;
  // Starts at 1 because a text cannot hold code 0, as the end of this test shows. The range
  // includes line feed, tab, quote, backslash and '#', which need special care inside quotes.
  for (int c = 1; c < 256; ++c) s.text += static_cast<char>(c);
  const std::vector<ScriptStep> back = parseKeyScript(printKeyScript({s}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].text, s.text);

  // The length is given explicitly; without it the string would stop after "a".
  s.text = std::string("a\0b", 3);
  EXPECT_THROW(printKeyScript({s}), std::runtime_error);
}

TEST(KeyNotation, BadTokensAreNamed) {
  // The message must lead the writer to the spot, by the token or by its line. Blank lines count:
  // "Hoch", an empty line and an open quote give "Zeile 3". Mouse positions run from 1 to 25 and 1
  // to 80, so 0, 26 and 81 fail, as does a button value of 8. A text must close on its own line
  // and be followed by a separator or a comment.
  const struct {
    const char* script;
    const char* named;  // must appear in the message
  } cases[] = {
      {"F1 F11", "F11"},
      {"Enter\nAlt+F11", "Zeile 2"},
      {"Strg+Ä", "Strg+Ä"},
      {"Strg+Alt+X", "Strg+Alt+X"},
      {"Shift+Links", "Shift+Links"},
      {"Code:256", "Code:256"},
      {"Code:0+999", "Code:0+999"},
      {"Code:", "Code:"},
      {"Warte:", "Warte:"},
      {"Warte:-1", "Warte:-1"},
      {"Warte:1s", "Warte:1s"},
      {"Warte:inf", "Warte:inf"},
      {"Maus:1,2", "Maus:1,2"},
      {"Maus:0,1,0", "Maus:0,1,0"},
      {"Maus:26,1,0", "Maus:26,1,0"},
      {"Maus:1,81,0", "Maus:1,81,0"},
      {"Maus:1,1,8", "Maus:1,1,8"},
      {"Maus:1,1,1,1", "Maus:1,1,1,1"},
      {"Hoch\n\n\"offen", "Zeile 3"},
      {"\"offen\nEnter", "\"offen"},
      {"\"a\"b", "\"a\"b"},
      {"\"a\\nb\"", "\\n"},
      {"\"a\xC2\x85\"", "\"a\xC2\x85\""},
      {"a\"b\"", "a\"b\""},
      {"ab", "ab"},
  };
  for (const auto& c : cases) {
    try {
      parseKeyScript(c.script);
      // Reached only if the bad script was parsed without an exception. Another exception type is
      // not caught here and fails the test too.
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
          << c.script << " -> " << e.what();
    }
  }
}

}  // namespace
}  // namespace orv
