#include "config/config_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "config/key_codes.h"
#include "config/shipped_config.h"
#include "core/control_flow.h"
#include "core/string_helpers.h"
#include "platform/disk/dos_path.h"
#include "platform/disk/files.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr const char* kConfigName = "ORVELLED.CFG";
constexpr size_t kMaxEntryLines = 116;  // 115 entries and the ENDE: line
constexpr int kInputPastEnd = 62;
// Stored when the right margin of the file is unusable.
// The scroll bar stands in column rightMargin + 2, so 78 is the widest
// margin the screen can show.
constexpr int kRightMarginFallback = 78;
// What the other printer, page and option entries take when their value
// is unusable, or when the entry block ends before them.
constexpr const char* kPortFallback = "LPT1:";
constexpr int kPaperFallback = 1;
constexpr int kLinesFallback = 60;
constexpr int kTopFallback = 0;
constexpr int kLeftFallback = 0;
constexpr int kSaverFallback = 4;
constexpr int kCursorFallback = 1;
constexpr int kBellDistanceFallback = 10;
constexpr int kBellFrequencyFallback = 500;
constexpr int kLastEntryWithFallback = 88;

bool isEndLine(const std::string& line) { return line.compare(0, 5, "ENDE:") == 0; }

// The longest number at the start of the line after leading blanks, rounded;
// an unreadable start reads as 0.
int readNumber(const std::string& line) {
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  const size_t start = i;
  if (line[i] == '+' || line[i] == '-') ++i;
  auto digits = [&line](size_t& p) {
    const size_t from = p;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
    return p - from;
  };
  size_t count = digits(i);
  if (i < line.size() && line[i] == '.') {
    size_t after = i + 1;
    const size_t fraction = digits(after);
    if (count + fraction > 0) {
      i = after;
      count += fraction;
    }
  }
  if (count == 0) return 0;
  if (i < line.size() && (line[i] == 'E' || line[i] == 'e')) {
    size_t e = i + 1;
    if (e < line.size() && (line[e] == '+' || line[e] == '-')) ++e;
    if (digits(e) > 0) i = e;
  }
  const double value = std::strtod(line.substr(start, i - start).c_str(), nullptr);
  // Far outside every range anyway; keeps the conversion defined.
  return static_cast<int>(std::lround(std::clamp(value, -1e9, 1e9)));
}

// Columns as the status line counts them (1..78), separated by anything
// but digits; each stands for the ruler position one further right. At
// most 15, in ascending order; others are passed over.
std::vector<int> tabStopColumnsOf(const std::string& text) {
  std::vector<int> positions;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (v < 1000) v = v * 10 + (text[i] - '0');
      ++i;
    }
    if (v >= 1 && v <= 78) positions.push_back(static_cast<int>(v) + 1);
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  if (positions.size() > 15) positions.resize(15);
  return positions;
}

char firstUpper(const std::string& line) { return line.empty() ? '\0' : upperCp437(line[0]); }

// A J/N entry: "J" (either case) is yes, anything else no.
bool yesLetter(const std::string& line) { return firstUpper(line) == 'J'; }

// Interprets entries one by one over a settings record, noting the errors.
class EntryReader {
 public:
  EntryReader(const EditorConfig& config, const ColourSet& colours) {
    r_.config = config;
    r_.colours = colours;
  }

  void run(const std::vector<std::string>& entries);
  void fileError(int runtimeError) {
    r_.errors.push_back({0, {}, runtimeErrorMessage(runtimeError), runtimeError, r_.colours});
  }
  EditorConfig& config() { return r_.config; }
  // "SCHUTZ: AES" seals protected texts, "SCHUTZ: ALT" keeps the line
  // cipher; another word is an error and keeps the line cipher, so that a
  // typing error is seen rather than trusted.
  void protection(int n, const std::string& line) {
    const size_t from = std::min(line.find_first_not_of(' ', 7), line.size());
    std::string word = line.substr(from, line.find(' ', from) - from);
    for (char& ch : word) ch = upperCp437(ch);
    r_.config.strongProtection = word == "AES";
    if (word != "AES" && word != "ALT") error(n, line);
  }
  // The lines of the spelling marks; false for a line of another kind.
  bool spelling(int n, const std::string& line);
  // "SILBENTRENNUNG: J" or "N"; any other word is reported and leaves it off.
  void hyphenation(int n, const std::string& line) {
    const size_t from = std::min(line.find_first_not_of(' ', 15), line.size());
    std::string word = line.substr(from, line.find(' ', from) - from);
    for (char& ch : word) ch = upperCp437(ch);
    r_.config.hyphenation = word == "J";
    if (word != "J" && word != "N") error(n, line);
  }
  ConfigReading result() && { return std::move(r_); }

 private:
  void error(int n, const std::string& line) {
    r_.errors.push_back({n, line, configErrorMessage(n, line), 0, r_.colours});
  }
  void key(int n, const std::string& line);
  void colour(int n, const std::string& line);
  void setting(int n, const std::string& line);
  void missingSetting(int n);
  void programPair(int pair, const std::string& dirLine, const std::string& fileLine);

  ConfigReading r_;
  std::vector<const char*> spellingRead_;
};

void EntryReader::key(int n, const std::string& line) {
  const KeySyntaxResult r = parseKeyEntry(line);
  if (r.key) r_.config.*keyEntry(n) = *r.key;
  if (r.error) error(n, line);
}

void EntryReader::colour(int n, const std::string& line) {
  const int value = readNumber(line);
  if (value < 0 || value > 15) {
    error(n, line);
    return;
  }
  ColourSet& c = r_.config.colours;
  c.*colourEntry(n) = value;
  if (n == 58) c.colorTableBodyBg = value;
  if (n == 59) c.colorTableBodyFg = value;
  // In force from here on: a later error's box shows in it.
  r_.colours = c;
}

namespace {

// The word after "NAME:" in capitals, up to the next blank.
std::string valueWord(const std::string& line, size_t from) {
  from = std::min(line.find_first_not_of(' ', from), line.size());
  std::string word = line.substr(from, line.find(' ', from) - from);
  for (char& ch : word) ch = upperCp437(ch);
  return word;
}

}  // namespace

bool EntryReader::spelling(int n, const std::string& line) {
  const char* kind = nullptr;
  auto named = [&](const char* name) {
    if (line.compare(0, std::strlen(name), name) != 0) return false;
    kind = name;
    return true;
  };
  if (!named("RECHTSCHREIBUNG:") && !named("RECHTSCHREIBFARBE:") && !named("RECHTSCHREIBTASTE:") &&
      !named("VORSCHLAGTASTE:"))
    return false;
  // The first line of a kind counts, as with the others after the block.
  if (std::find(spellingRead_.begin(), spellingRead_.end(), kind) != spellingRead_.end()) return true;
  spellingRead_.push_back(kind);
  EditorConfig& c = r_.config;
  if (named("RECHTSCHREIBUNG:")) {
    // A word it does not know is an error and leaves the choice open.
    const std::string word = valueWord(line, 16);
    if (word == "AUS")
      c.spellLanguage = "";
    else if (word == "DE-DE" || word == "DE-AT" || word == "DE-CH")
      c.spellLanguage = "de_" + word.substr(3);
    else
      error(n, line);
    return true;
  }
  if (named("RECHTSCHREIBFARBE:")) {
    // "12" on the text's background, or "12,0" with a background of its own.
    const std::string value = valueWord(line, 18);
    const size_t comma = value.find(',');
    const int fg = readNumber(value.substr(0, comma));
    const int bg = comma == std::string::npos ? -1 : readNumber(value.substr(comma + 1));
    const bool digits = !value.empty() && value.find_first_not_of("0123456789,") == std::string::npos &&
                        value.find(',') == value.rfind(',') && value[0] != ',' && value.back() != ',';
    if (!digits || fg > 15 || bg > 7) {
      error(n, line);
      return true;
    }
    c.colours.colorSpellingFg = r_.colours.colorSpellingFg = fg;
    c.colours.colorSpellingBg = r_.colours.colorSpellingBg = bg;
    return true;
  }
  KeyCode EditorConfig::*key =
      named("RECHTSCHREIBTASTE:") ? &EditorConfig::keySpellMarks : &EditorConfig::keySpellSuggest;
  // Nothing behind the word: the command has no key.
  const std::string rest = trim(line.substr(line.find(':') + 1));
  if (rest.empty()) {
    c.*key = KeyCode{};
    return true;
  }
  const KeySyntaxResult k = parseKeyEntry(rest);
  if (k.error || !k.key)
    error(n, line);
  else
    c.*key = *k.key;
  return true;
}

void EntryReader::setting(int n, const std::string& line) {
  EditorConfig& c = r_.config;
  const int v = readNumber(line);
  bool ok = true;
  switch (n) {
    case 79: {
      const char digit = line.empty() ? '\0' : line[0];
      ok = digit >= '1' && digit <= '3';
      c.printerPort = ok ? std::string("LPT") + digit + ":" : kPortFallback;
      break;
    }
    case 80:
      ok = v == 1 || v == 2;
      c.paperType = ok ? v : kPaperFallback;
      break;
    case 81:
      ok = v >= 2;
      c.linesPerPage = ok ? v : kLinesFallback;
      break;
    case 82:
      ok = v >= 0;
      c.topMargin = ok ? v : kTopFallback;
      break;
    case 83:
      ok = v >= 0 && v <= 58;
      c.leftMargin = ok ? v : kLeftFallback;
      break;
    case 84:
      ok = c.leftMargin + 21 <= v && v <= 80;
      // A file value of 80 is accepted but shown as 79: the scroll bar must stay on screen.
      c.rightMargin = ok ? std::min(v - 1, kRightMarginFallback) : kRightMarginFallback;
      break;
    case 85:
      c.screenSaverMinutes = v >= 0 && v <= 60 ? v : kSaverFallback;
      break;
    case 86:
      c.cursorShapeMode = v == 1 || v == 2 ? v : kCursorFallback;
      break;
    case 87: {
      const int d = v >= 0 && v <= 20 ? v : kBellDistanceFallback;
      c.bellDistance = d == 0 ? -1 : d;
      break;
    }
    case 88:
      c.bellFrequency = v >= 50 && v <= 999 ? v : kBellFrequencyFallback;
      break;
    case 89: {
      const std::string base = trim(line.substr(0, 8));
      ok = !base.empty();
      if (ok) c.helpFileBase = base;
      break;
    }
    case 90: {
      const std::string ext = trim(line.substr(0, 4));
      ok = ext.empty() || ext[0] == '.';
      if (ok) c.defaultExtension = ext;
      break;
    }
    case 91:
      c.makeBackup = yesLetter(line);
      break;
    case 92:
      c.keepMarginOnPlainSave = yesLetter(line);
      break;
    case 93:
      c.rewrapOnMarginChange = yesLetter(line);
      break;
    case 94: {
      const char letter = firstUpper(line);
      if (letter == 'N') c.fileListSortColumn = 1;
      if (letter == 'E') c.fileListSortColumn = 10;
      ok = c.fileListSortColumn > 0;
      break;
    }
    case 95: {
      const char letter = firstUpper(line);
      ok = letter == 'J' || letter == 'N';
      if (ok) c.exitToProgramDir = letter == 'J';
      break;
    }
    default:
      break;
  }
  if (!ok) error(n, line);
}

// An entry the block does not reach takes what a bad one would; a right
// margin left at 0 would give the text no room at all. No box: the entry
// is not there to be shown.
void EntryReader::missingSetting(int n) {
  EditorConfig& c = r_.config;
  switch (n) {
    case 79: c.printerPort = kPortFallback; break;
    case 80: c.paperType = kPaperFallback; break;
    case 81: c.linesPerPage = kLinesFallback; break;
    case 82: c.topMargin = kTopFallback; break;
    case 83: c.leftMargin = kLeftFallback; break;
    case 84: c.rightMargin = kRightMarginFallback; break;
    case 85: c.screenSaverMinutes = kSaverFallback; break;
    case 86: c.cursorShapeMode = kCursorFallback; break;
    case 87: c.bellDistance = kBellDistanceFallback; break;
    case 88: c.bellFrequency = kBellFrequencyFallback; break;
    default: break;
  }
}

// Pair k (1..10) belongs to Alt+k, the tenth to Alt+0.
void EntryReader::programPair(int pair, const std::string& dirLine, const std::string& fileLine) {
  const std::string dir = trim(dirLine.substr(0, 50));
  const std::string file = trim(fileLine.substr(0, 22));
  if (dir.empty() && file.empty()) return;
  r_.config.programEntries[static_cast<size_t>(pair % 10)] = dir + "&" + file;
}

void EntryReader::run(const std::vector<std::string>& entries) {
  const int count = static_cast<int>(std::min<size_t>(entries.size(), kMaxEntryLines - 1));
  auto entry = [&entries](int n) -> const std::string& { return entries[static_cast<size_t>(n - 1)]; };
  int present = 0;  // entries before the end of the block
  while (present < count && !isEndLine(entry(present + 1))) ++present;
  for (int n = std::max(present + 1, 79); n <= kLastEntryWithFallback; ++n) missingSetting(n);
  int pair = 0;
  for (int n = 1; n <= count && !isEndLine(entry(n)); ++n) {
    const std::string& line = entry(n);
    if (n <= 55) {
      key(n, line);
    } else if (n <= 78) {
      colour(n, line);
    } else if (n <= 95) {
      setting(n, line);
    } else {
      // A pair cut short by the end of the block has no file name.
      const bool cut = n + 1 > count || isEndLine(entry(n + 1));
      programPair(++pair, line, cut ? std::string() : entry(n + 1));
      if (cut) break;
      ++n;
    }
  }
}

// Beside the manual: after a restart the current directory may be another.
std::string configFileName(const EditorState& s) {
  return dosDirectoryPrefix(s.carried.helpPath) + kConfigName;
}

[[noreturn]] void missingConfig(EditorState& s) {
  showError(s, " Die Datei ORVELLED.CFG fehlt. ORVELL-EDT kann nicht korrekt arbeiten! ");
  Screen& sc = s.screen();
  sc.locate(std::min(25, sc.cursor.row + 2), 1);  // the two empty lines
  sc.color(7, 0);
  sc.cls();
  throw ProgramEnd{1};
}

// Makes the directory named by ORVELLED current, its drive included.
void enterConfigDirectory(EditorState& s, const std::string& value) {
  DriveTable& drives = s.machine.drives;
  std::string dir = drives.fromUserPath(value);
  if (dir.size() >= 2 && dir[1] == ':') drives.selectDrive(upperCp437(dir[0]));
  // "C:\ORVELL\" names the same directory as "C:\ORVELL".
  if (dir.size() > 1 && dir.back() == '\\' && !(dir.size() == 3 && dir[1] == ':') && dir != "\\")
    dir.pop_back();
  drives.changeDirectory(dir);
}

}  // namespace

ConfigReading readConfigText(const std::vector<std::string>& lines, const EditorConfig& config,
                             const ColourSet& colours) {
  size_t i = 0;
  while (i < lines.size() && lines[i].compare(0, 7, "ANFANG:") != 0) ++i;
  const size_t start = i;
  std::vector<std::string> entries;
  bool complete = false;
  const bool foundStart = i < lines.size();
  if (foundStart) {
    for (++i; i < lines.size() && !complete; ++i) {
      entries.push_back(lines[i]);
      complete = isEndLine(lines[i]) || entries.size() == kMaxEntryLines;
    }
  }
  EntryReader reader(config, colours);
  // Reading on past the end would fail again and again; one report is enough.
  if (!complete) reader.fileError(kInputPastEnd);
  reader.run(foundStart ? entries : shippedConfigEntries());
  // The lines after the block, each known by its word; the first of a kind
  // counts. Their boxes number them as the entries are numbered.
  bool tabsRead = false;
  bool protectionRead = false;
  bool hyphenationRead = false;
  for (; i < lines.size(); ++i) {
    if (reader.spelling(static_cast<int>(i - start), lines[i])) continue;
    if (!tabsRead && lines[i].compare(0, 12, "TABULATOREN:") == 0) {
      reader.config().tabStopColumns = tabStopColumnsOf(lines[i].substr(12));
      tabsRead = true;
    } else if (!protectionRead && lines[i].compare(0, 7, "SCHUTZ:") == 0) {
      reader.protection(static_cast<int>(i - start), lines[i]);
      protectionRead = true;
    } else if (!hyphenationRead && lines[i].compare(0, 15, "SILBENTRENNUNG:") == 0) {
      reader.hyphenation(static_cast<int>(i - start), lines[i]);
      hyphenationRead = true;
    }
  }
  return std::move(reader).result();
}

ConfigReading interpretConfigEntries(const std::vector<std::string>& entries, const EditorConfig& config,
                                     const ColourSet& colours) {
  EntryReader reader(config, colours);
  reader.run(entries);
  return std::move(reader).result();
}

void adoptConfigReading(EditorState& s, const ConfigReading& reading) {
  s.config = reading.config;
  for (const ConfigError& e : reading.errors) {
    s.colours = e.colours;
    if (e.runtimeError != 0)
      reportRuntimeError(s, e.runtimeError);
    else
      showError(s, e.message);
  }
  s.colours = reading.colours;
}

void loadConfig(EditorState& s) {
  const std::string name = configFileName(s);

  bool found = false;
  {
    ErrorsSuppressed quiet(s);
    found = fileExists(s.machine.drives, name);
  }
  if (!found) {
    const std::string env = s.machine.getenv("ORVELLED");
    if (trim(env).empty()) missingConfig(s);
    ErrorsSuppressed quiet(s);
    enterConfigDirectory(s, env);
  }

  std::vector<std::string> lines;
  // Without its settings the editor would have no keys (not even one to
  // end it) and every colour 0: after the report it takes the shipped ones.
  if (failed(s, readTextLines(s.machine.drives, name, lines, true))) {
    adoptConfigReading(s, interpretConfigEntries(shippedConfigEntries(), s.config, s.colours));
    return;
  }
  adoptConfigReading(s, readConfigText(lines, s.config, s.colours));
}

std::string configErrorMessage(int line, const std::string& entry) {
  const size_t blank = entry.find(' ');
  const std::string head = blank == std::string::npos ? std::string() : entry.substr(0, blank + 1);
  return " Fehler in der Konfigurations-Datei in Zeile" + numberText(line) + ": " + head + " ";
}

}  // namespace orv
