/*
 * Lets the user pick a file from a full-screen list of drives, directories and files. The typed
 * text becomes a mask of drive, directory and pattern; prepare() enters its directory, collects
 * the entries and draws the frame, then listPage() prints one page and sets the bar. The screen
 * cells hold the words: bar and mouse both read the chosen word back from them, and act() tells by
 * its shape what it is. A directory or drive changes the mask and starts the listing again, while
 * a file ends the dialog.
 */
#include "files/file_selector.h"

#include <algorithm>
#include <vector>

#include "ui/key_wait.h"
#include "core/string_helpers.h"
#include "platform/disk/dir_listing.h"
#include "platform/disk/dos_path.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

constexpr size_t kMaxEntries = 2001;
constexpr int kDriveRow = 4;
// Rows 5 to 22 with five columns make 90 cells, so the 180 in run() is two full pages; a change to
// the rows or columns must change that number too.
constexpr int kFirstListRow = 5;
constexpr int kLastListRow = 22;
constexpr int kPageEndRow = 23;
constexpr int kFirstColumn = 5;
constexpr int kColumnStep = 15;
constexpr int kButtonStep = 7;
// Where Left wraps to, the last step of each grid: 5 + 4 * 15 = 65 in the list, 5 + 10 * 7 = 75 in
// the drive row.
constexpr int kLastListColumn = 65;
constexpr int kLastButtonColumn = 75;
// The key labels of the bottom row, each with the words behind it that a
// click takes too.
struct KeyLabel {
  Box place;
  const char* text;
  // A reference, so the key named here must outlive the table.
  const KeyCode& key;
};
const KeyLabel kKeyLabels[] = {{{24, 4, 24, 1}, " Bild\x19 ", keys::kPageDown},
                               {{24, 33, 24, 1}, " Bild\x18 ", keys::kPageUp},
                               {{24, 64, 12, 1}, " Esc ", keys::kEsc}};
constexpr char kPad = '\xFF';  // looks blank, but keeps an entry one word

// Text with a '*' is kept whole, text with a directory keeps only that, and a plain name gives way
// to "*.*". With a document on D:, "BRIEFE\A.TXT" becomes "BRIEFE\*.*", then "D:BRIEFE\*.*", then
// "D:\BRIEFE\*.*".
std::string buildMask(const EditorState& s, const std::string& typed) {
  // The name field takes host paths ("/srv/texte/", "./briefe/"): their
  // directory is listed as the DOS directory it maps to.
  std::string text = typed;
  if (text.rfind("/", 0) == 0 || text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0) {
    const size_t slash = text.rfind('/');
    std::string dir = s.machine.drives.fromUserPath(text.substr(0, slash + 1));
    if (dir.size() >= 2 && dir[1] == ':') text = joinDosPath(dir, text.substr(slash + 1));
  }
  std::string mask;
  if (text.find('*') != std::string::npos)
    mask = text;
  else if (text.find('\\') != std::string::npos)
    mask = dosDirectoryPrefix(text) + "*.*";
  else
    mask = "*.*";
  if (mask.find(':') == std::string::npos) {
    const std::string drive = dosDrive(s.doc.dir);
    mask = (drive.empty() ? "C:" : drive) + mask;
  }
  // A directory typed without a leading backslash thus counts from the root of the drive, not from
  // its current directory.
  if (mask.size() < 3 || mask[2] != '\\') mask.insert(2, "\\");
  return mask;
}

// Drive and directory of the mask become the current ones; false when the
// drive is not ready or the directory cannot be entered.
bool enterMask(EditorState& s, const std::string& mask) {
  return changeToDosDirectory(s.machine.drives, dosDirectoryOf(mask)) == 0;
}

// The word of the file list under the pointer. A cell of char 255 belongs
// to the word but not to the name.
KeyPress fileListWord(EditorState& s, int row, int col) {
  const Screen& sc = s.screen();
  KeyPress press;
  if (sc.charAt(row, col) == ' ') return press;
  int first = col;
  while (first > 1 && sc.charAt(row, first - 1) != ' ') --first;
  // kPad is compared as a byte because it is negative where char is signed. "BRIEF", three pads
  // and ".TXT" give the pick "BRIEF.TXT".
  for (int c = first; c <= kCols && sc.charAt(row, c) != ' '; ++c)
    if (sc.charAt(row, c) != static_cast<uint8_t>(kPad)) press.pick += static_cast<char>(sc.charAt(row, c));
  return press;
}

// "BRIEF.TXT" -> "BRIEF   .TXT", "README" -> "README      ".
std::string listForm(const std::string& name) {
  // A base of up to eight characters puts the dot ninth and the extension from the tenth on, which
  // is what sorting by column counts on. Longer names are not cut.
  const size_t dot = name.find('.');
  std::string e = name;
  if (dot != std::string::npos) {
    std::string base = name.substr(0, dot);
    if (base.size() < 8) base.append(8 - base.size(), ' ');
    e = base + name.substr(dot);
  }
  if (e.size() < 12) e.append(12 - e.size(), ' ');
  return e;
}

std::string withoutPadding(std::string word) {
  word.erase(std::remove(word.begin(), word.end(), kPad), word.end());
  return word;
}

// The form in which prepare() prints a drive, its letter at w[2], where act() takes it from.
// "[..]" has only four characters and so does not match.
bool isDriveButton(const std::string& w) {
  return w.size() == 5 && w[0] == '[' && w[1] == '\xFA' && w[3] == '\xFA' && w[4] == ']';
}

// The entries from pageStart_ up to, but not including, pageEnd_ are on the screen. How many fit
// is known only once listPage() has laid them out.
class Selector {
 public:
  Selector(EditorState& s, const std::string& text) : s_(s), mask_(buildMask(s, text)) {}

  // Gives the full path of the chosen file, or after Esc the directory listed last, with its
  // closing backslash and no name.
  std::string run() {
    DialogScope scope(s_, ScreenContext::FileSelector, fileSelectorZones(), {2, 25});
    s_.screen().showCursor(false);
    prepare();
    listPage();
    std::string result;
    for (;;) {
      const KeyPress press = waitForPress(s_);
      const KeyCode& k = press.key;
      std::string word;
      if (k == keys::kDown) {
        const int r = barRow_ + 1;
        // Past the last row the bar goes to the first file, not to the directories or drives.
        // Leaving the drive row resets the column, since the buttons stand 7 apart and the entries
        // 15.
        moveBar(r > kLastListRow ? firstFileRow_ : r, barRow_ == kDriveRow ? kFirstColumn : barCol_);
      } else if (k == keys::kUp) {
        const int r = barRow_ - 1;
        if (r < kDriveRow)
          moveBar(kLastListRow, kFirstColumn);
        else
          moveBar(r, r == kDriveRow ? kFirstColumn : barCol_);
      } else if (k == keys::kRight) {
        const int c = barCol_ + step();
        moveBar(barRow_, c > kLastButtonColumn ? kFirstColumn : c);
      } else if (k == keys::kLeft) {
        const int c = barCol_ - step();
        moveBar(barRow_, c >= kFirstColumn        ? c
                         : barRow_ == kDriveRow ? kLastButtonColumn
                                                : kLastListColumn);
      } else if (k == keys::kPageDown) {
        if (pageEnd_ < entries_.size()) {
          pageStart_ = pageEnd_;
          newPage();
        }
      } else if (k == keys::kPageUp) {
        if (pageStart_ > 0) {
          // Two pages back from the end of this one: the previous page
          // when this one is full.
          pageStart_ = pageEnd_ > 180 ? pageEnd_ - 180 : 0;
          newPage();
        }
      } else if (k == keys::kEsc) {
        result = dosDirectoryPrefix(mask_);
        break;
      } else if (k == keys::kEnter) {
        word = withoutPadding(readWord(barRow_, barCol_));
      } else if (!press.pick.empty()) {
        word = press.pick;  // a name clicked in the list
      }
      // act() looks at the last character, so an empty word must not reach it; Enter on a blank
      // cell gives one.
      if (!word.empty() && act(word, result)) break;
    }
    return result;
  }

 private:
  EditorState& s_;
  std::string mask_;
  std::vector<std::string> entries_;
  // The entries below this index are directories, the rest files.
  size_t dirCount_ = 0;
  size_t pageStart_ = 0;
  size_t pageEnd_ = 0;
  int firstFileRow_ = kFirstListRow;
  int barRow_ = kFirstListRow;
  int barCol_ = kFirstColumn;

  Screen& sc() { return s_.screen(); }
  const ColourSet& c() const { return s_.colours; }
  int step() const { return barRow_ == kDriveRow ? kButtonStep : kColumnStep; }

  // Leaves the bar and pageEnd_ as they were, so listPage() has to follow.
  void prepare() {
    if (!enterMask(s_, mask_)) {
      // A directory that cannot be entered is replaced by the root of the start drive, and a typed
      // pattern such as "*.TXT" by "*.*".
      const std::string root = s_.startup.dir.size() >= 3 ? s_.startup.dir.substr(0, 3) : std::string("C:\\");
      mask_ = buildMask(s_, root);
      // When even that drive cannot be selected the list stays empty.
      if (!enterMask(s_, mask_)) mask_ = buildMask(s_, root);
    }
    // The directory as the host spells it, as the status line shows a
    // path: C:\TMP\TEXTE typed for an existing C:\tmp\texte shows as that.
    mask_ = joinDosPath(s_.machine.drives.canonical(dosDirectoryOf(mask_)), dosFileName(mask_));

    sc().color(c().colorListText, c().colorListBg);
    clearArea(s_, 2, 25, 2, 79, c().colorListBg);
    sc().color(c().colorListFrame, c().colorListBg);
    const std::string line(78, '\xC4');
    sc().printAt(23, 2, line);
    sc().printAt(25, 2, line);
    for (int r = 2; r <= 25; ++r) {
      sc().putChar(r, 1, 0xB3);
      sc().putChar(r, 80, 0xB3);
    }

    collect();

    sc().color(c().colorListText, c().colorListBg);
    // The literal is split because "c" is a hexadecimal digit and would be read as part of the
    // \x81 escape.
    sc().printAt(24, 12, "- weiterbl\x84ttern             - zur\x81"
                         "ckbl\x84ttern        Esc  - Ende");
    sc().color(c().colorDialogInput, c().colorDialogBg);
    for (const KeyLabel& l : kKeyLabels) sc().printAt(l.place.top, l.place.left, l.text);

    sc().color(c().colorListText, c().colorListBg);
    sc().printAt(3, 5, fitText(mask_, 72));
    // Five characters and two blanks make kButtonStep, so the bar's steps land on the buttons. The
    // blanks also end the word for readWord().
    std::string buttons;
    for (int i = 0; i < std::min(s_.startup.floppyCount, 2); ++i)
      buttons += std::string("[\xFA") + static_cast<char>('A' + i) + "\xFA]  ";
    for (int i = 0; i < s_.startup.hardDriveCount && 'C' + i <= 'Z'; ++i)
      buttons += std::string("[\xFA") + static_cast<char>('C' + i) + "\xFA]  ";
    // "C:\*.*" has one backslash and no directory above it; "C:\TEXTE\*.*" has two.
    if (std::count(mask_.begin(), mask_.end(), '\\') > 1) buttons += "[..]";
    sc().color(c().colorHotKey, c().colorListBg);
    sc().printAt(kDriveRow, kFirstColumn, buttons);

    pageStart_ = 0;
  }

  // Directories are searched with "*.*" so that a pattern for files does not hide them. The limit
  // counts both kinds and applies before sorting, so in a huge directory the search order decides
  // which entries get in.
  void collect() {
    entries_.clear();
    DriveTable& d = s_.machine.drives;
    const std::string dir = dosDirectoryPrefix(mask_);
    DirSearch search;
    DosDirEntry e;
    std::vector<std::string> dirs, files;
    for (int rc = search.findFirst(d, dir + "*.*", kAttrDirectory, e); rc == 0 && dirs.size() < kMaxEntries;
         rc = search.findNext(e))
      if (e.attributes == kAttrDirectory && e.name != "." && e.name != "..") dirs.push_back(e.name + "\\");
    std::sort(dirs.begin(), dirs.end());
    for (int rc = search.findFirst(d, mask_, 0, e); rc == 0 && dirs.size() + files.size() < kMaxEntries;
         rc = search.findNext(e))
      if ((e.attributes & kAttrDirectory) == 0) files.push_back(listForm(e.name));
    // Sort column 10 gives index 9, the extension; equal keys fall back to the whole name. The
    // index is at most 11 and listForm() gives at least 12 characters, so compare() stays in
    // range.
    const size_t from = static_cast<size_t>(std::clamp(s_.config.fileListSortColumn, 1, 12) - 1);
    std::sort(files.begin(), files.end(), [from](const std::string& a, const std::string& b) {
      const int k = a.compare(from, std::string::npos, b, from, std::string::npos);
      return k != 0 ? k < 0 : a < b;
    });
    dirCount_ = dirs.size();
    entries_ = std::move(dirs);
    entries_.insert(entries_.end(), files.begin(), files.end());
  }

  void newPage() {
    clearArea(s_, kFirstListRow, kLastListRow, 2, 79, c().colorListBg);
    listPage();
  }

  void listPage() {
    int row = kFirstListRow, column = 0;
    int fileRow = 0;
    size_t i = pageStart_;
    while (i < entries_.size() && row < kPageEndRow) {
      const bool isDir = i < dirCount_;
      if (!isDir && fileRow == 0) {
        // Files begin on a row of their own.
        if (column != 0) {
          column = 0;
          // The file has not been counted yet, so it becomes the first entry of the next page.
          if (++row >= kPageEndRow) break;
        }
        fileRow = row;
      }
      std::string text = entries_[i];
      if (isDir) {
        sc().color(c().colorHotKey, c().colorListBg);
      } else {
        // With blanks inside, readWord() and a click would take only part of a padded name.
        std::replace(text.begin(), text.end(), ' ', kPad);
        sc().color(c().colorListText, c().colorListBg);
      }
      sc().printAt(row, kFirstColumn + kColumnStep * column, text);
      ++i;
      if (++column == 5) {
        column = 0;
        ++row;
      }
    }
    pageEnd_ = i;
    firstFileRow_ = fileRow != 0 ? fileRow : kFirstListRow;
    barRow_ = firstFileRow_;
    barCol_ = kFirstColumn;
    paintBar(true);
  }

  // The characters from (row, col) up to the first blank.
  std::string readWord(int row, int col) {
    std::string w;
    for (int k = col; k <= 80 && sc().charAt(row, k) != ' '; ++k) w += static_cast<char>(sc().charAt(row, k));
    return w;
  }

  // Takes the text from the screen, so the entries must be printed first. Without the highlight, a
  // backslash or "[" in the word tells that the cell had the hot key colour.
  void paintBar(bool highlighted) {
    const int width = barRow_ == kDriveRow ? 5 : 12;
    std::string text;
    for (int k = 0; k < width && barCol_ + k <= 80; ++k) text += static_cast<char>(sc().charAt(barRow_, barCol_ + k));
    const std::string word = readWord(barRow_, barCol_);
    if (highlighted)
      sc().color(c().colorListBg, c().colorListText);
    else if (word.find_first_of("\\[") != std::string::npos)
      sc().color(c().colorHotKey, c().colorListBg);
    else
      sc().color(c().colorListText, c().colorListBg);
    sc().printAt(barRow_, barCol_, text);
  }

  void moveBar(int row, int col) {
    // Must come before the position changes, as it restores the cell the bar is leaving.
    paintBar(false);
    barRow_ = row;
    barCol_ = col;
    paintBar(true);
  }

  // Acts on a chosen word; true when the selector ends with result.
  bool act(const std::string& word, std::string& result) {
    // The pattern is carried over into the new directory or drive, so a "*.TXT" stays in force
    // while the user moves about.
    const std::string dir = dosDirectoryPrefix(mask_), pattern = dosFileName(mask_);
    if (word.back() == '\\') {
      mask_ = dir + word + pattern;
    } else if (word == "[..]") {
      // From "C:\A\B\*.TXT" the inner call gives "C:\A\B" and the outer one "C:\A\". A length of 3
      // is the root, which stays.
      if (dir.size() > 3) mask_ = dosDirectoryPrefix(dosDirectoryOf(mask_)) + pattern;  // the one above
    } else if (isDriveButton(word)) {
      mask_ = std::string(1, word[2]) + ":\\" + pattern;
    } else {
      result = dir + word;
      return true;
    }
    prepare();
    listPage();
    return false;
  }
};

}  // namespace

ClickZones fileSelectorZones() {
  // The drive row belongs to the same zone as the list, so a clicked button reaches act() as a
  // word, just like a name.
  ClickZones zones = {zoneRows(kDriveRow, kLastListRow, 1, kCols, fileListWord)};
  for (const KeyLabel& l : kKeyLabels) zones.push_back(zoneOver(l.place, l.key));
  return zones;
}

std::string selectFile(EditorState& s, const std::string& text) { return Selector(s, text).run(); }

}  // namespace orv
