#include "platform/disk/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/machine/cp437.h"
#include "platform/machine/dos_errors.h"
#include "platform/disk/dir_listing.h"

namespace orv {

namespace {

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSeparator(char c) { return c == '\\' || c == '/'; }


// Folds and compares byte by byte, so both texts must already be CP437: an umlaut is one byte
// there but two in UTF-8.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldCp437(static_cast<uint8_t>(a[i])) != foldCp437(static_cast<uint8_t>(b[i])))
      return false;
  return true;
}

std::string hostJoin(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool hostExists(const std::string& path) {
  struct stat st;
  // lstat looks at the entry itself, so a dangling link still counts as a name that is taken.
  return ::lstat(path.c_str(), &st) == 0;
}

bool hostIsDirectory(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a directory can serve as a drive root or a current directory.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of host directory dir that a name stands for: the exact host
// spelling when it exists; else the entry whose CP437 form is the name
// (host names that have no CP437 form are shown with '?'); else one that
// equals the name but for case, the first in byte order so that the choice
// does not depend on the order of the directory.
std::optional<std::string> findEntry(const std::string& dir, const std::string& exact,
                                     const std::string& dosName, AliasBook& aliases) {
  if (exact.empty()) return std::nullopt;
  if (hostExists(hostJoin(dir, exact))) return exact;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> sameForm, sameButCase;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string form = utf8ToCp437(name);
    if (form == dosName) {
      if (!sameForm || name < *sameForm) sameForm = name;
    } else if (sameIgnoringCase(form, dosName)) {
      // With "brief" and "Brief" on the disk, a search for BRIEF yields "Brief", since 'B' (0x42)
      // sorts before 'b' (0x62).
      if (!sameButCase || name < *sameButCase) sameButCase = name;
    }
  }
  ::closedir(d);
  if (sameForm) return sameForm;
  if (sameButCase) return sameButCase;
  // A short alias from a directory listing (LANGER~1.TXT) for a host name
  // that has no 8.3 form of its own.
  if (dosName.find('~') != std::string::npos) return aliases.hostNameOf(dir, dosName);
  return std::nullopt;
}

std::string hostPath(const std::string& root, const std::vector<std::string>& names) {
  std::string p = root;
  for (const std::string& n : names) p = hostJoin(p, n);
  return p;
}

// Host names for the DOS names below root; names from the first one that
// does not exist on are kept as written.
std::vector<std::string> resolveNames(const std::string& root,
                                      const std::vector<std::string>& dosNames, AliasBook& aliases) {
  std::vector<std::string> out;
  out.reserve(dosNames.size());
  // Most paths are spelled as they are stored: when the whole path exists,
  // every name on it is its own exact entry, and one look settles them all.
  bool plain = !dosNames.empty();
  for (const std::string& n : dosNames) {
    out.push_back(cp437ToUtf8(n));
    const std::string& host = out.back();
    // With such a name the joined path could exist without every part being one entry of its
    // directory, so the short cut is refused.
    if (host.empty() || host == "." || host == ".." || host.find('/') != std::string::npos) plain = false;
  }
  if (plain && hostExists(hostPath(root, out))) return out;
  out.clear();
  std::string dir = root;
  bool found = true;
  for (const std::string& n : dosNames) {
    std::string host = cp437ToUtf8(n);
    if (found) {
      if (std::optional<std::string> e = findEntry(dir, host, n, aliases))
        host = *e;
      else
        found = false;
    }
    // Goes on after a missing name too, so the result has as many names as dosNames and a new
    // file's path can be built from it.
    dir = hostJoin(dir, host);
    out.push_back(host);
  }
  return out;
}

// "/a/./b/../c/" -> {"a", "c"}; ".." above the root stays at the root.
std::vector<std::string> splitHostPath(const std::string& path) {
  std::vector<std::string> out;
  size_t i = 0;
  // The "<=" lets the last name through: with no further slash j becomes the size, and i = size +
  // 1 then ends the loop.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string n = path.substr(i, j - i);
    if (n == "..") {
      // Works on the text alone: after a symbolic link, ".." drops the link's name and does not go
      // to the parent of its target.
      if (!out.empty()) out.pop_back();
    } else if (!n.empty() && n != ".") {
      out.push_back(n);
    }
    i = j + 1;
  }
  return out;
}

// Leaves one slash between names and none at the end: "/srv//texte/" becomes "/srv/texte", and an
// empty text becomes "/".
std::string normalHostPath(const std::string& path) {
  std::string p = "/";
  for (const std::string& n : splitHostPath(path)) p = hostJoin(p, n);
  return p;
}

std::string dosDirectory(const std::vector<std::string>& hostNames) {
  if (hostNames.empty()) return "\\";
  std::string d;
  for (const std::string& n : hostNames) d += "\\" + utf8ToCp437(n);
  return d;
}

// Compares whole names, so /srv/text is no prefix of /srv/texte. An empty prefix, the root "/",
// fits every path.
bool isPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& names) {
  if (prefix.size() > names.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != names[i]) return false;
  return true;
}

}  // namespace

std::vector<std::string> splitDosPath(const std::string& path) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (isSeparator(c)) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

DriveTable::DriveTable(const std::string& mappings) {
  // Set before the mappings are read, so that an entry for C can replace it.
  roots_['C'] = "/";
  size_t i = 0;
  while (i <= mappings.size()) {
    size_t j = mappings.find(';', i);
    if (j == std::string::npos) j = mappings.size();
    std::string entry = mappings.substr(i, j - i);
    i = j + 1;
    const size_t b = entry.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    entry = entry.substr(b, entry.find_last_not_of(" \t") - b + 1);
    // "D=/srv/texte", also written "D:=/srv/texte".
    size_t eq = 1;
    if (entry.size() > 2 && entry[1] == ':') eq = 2;
    // The size is tested first, so that entry[eq] lies inside the text and a path follows it: "D="
    // has 2 characters against eq + 1 = 2 and is skipped. A malformed entry is dropped without
    // stopping the others.
    if (entry.size() <= eq + 1 || !isLetter(entry[0]) || entry[eq] != '=') continue;
    std::string path = entry.substr(eq + 1);
    const size_t pb = path.find_first_not_of(" \t");
    if (pb == std::string::npos) continue;
    path = path.substr(pb);
    if (path[0] != '/') {
      std::error_code ec;
      const std::filesystem::path cwd = std::filesystem::current_path(ec);
      if (ec) continue;
      path = (cwd / path).string();
    }
    // Keys are capitals, which is why lookups pass letters through upperLetter. A later entry for
    // the same letter replaces an earlier one.
    roots_[upperLetter(entry[0])] = normalHostPath(path);
  }
  for (const auto& [letter, root] : roots_) dirs_[letter] = "\\";
}

bool DriveTable::isMapped(char letter) const { return roots_.count(upperLetter(letter)) != 0; }

std::vector<char> DriveTable::mappedLetters() const {
  std::vector<char> out;
  for (const auto& [letter, root] : roots_) out.push_back(letter);
  return out;
}

const std::string& DriveTable::hostRoot(char letter) const {
  static const std::string none;
  auto it = roots_.find(upperLetter(letter));
  return it == roots_.end() ? none : it->second;
}

int DriveTable::selectDrive(char letter) {
  const char l = upperLetter(letter);
  // A mapping whose directory is gone (an unmounted medium) is not ready
  // either.
  if (!isMapped(l) || !hostIsDirectory(roots_.at(l))) return kDeviceUnavailable;
  current_ = l;
  syncProcess();
  return 0;
}

std::string DriveTable::currentDirectory() const { return currentDirectoryOf(current_); }

// A letter without a stored directory counts as being at its root, so callers get a complete path
// even for an unmapped drive.
std::string DriveTable::currentDirectoryOf(char letter) const {
  const char l = upperLetter(letter);
  auto it = dirs_.find(l);
  return std::string(1, l) + ":" + (it == dirs_.end() ? std::string("\\") : it->second);
}

int DriveTable::changeDirectory(const std::string& dosPath) {
  if (dosPath.empty()) return kPathNotFound;
  const std::string abs = absolute(dosPath);
  const char l = abs[0];
  if (!isMapped(l)) return kDeviceUnavailable;
  // Names that do not exist come back as written, so the directory test below is what turns them
  // into an error; dirs_ is changed only after it succeeds.
  const std::vector<std::string> names = resolveNames(roots_.at(l), splitDosPath(abs.substr(2)), aliases_);
  if (!hostIsDirectory(hostPath(roots_.at(l), names))) return kPathNotFound;
  dirs_[l] = dosDirectory(names);
  // Changing the directory of another drive must not move the process, which follows the current
  // drive only.
  if (l == current_) syncProcess();
  return 0;
}

void DriveTable::adoptHostDirectory(const std::string& hostDir) {
  if (hostDir.empty()) return;
  const std::string dos = toDos(hostDir);
  if (dos.empty()) return;
  current_ = dos[0];
  // Drops the drive: "D:\TEXTE" is stored as "\TEXTE", the form that currentDirectoryOf puts its
  // letter in front of.
  dirs_[current_] = dos.substr(2);
  syncProcess();
}

std::string DriveTable::absolute(const std::string& dosPath) const {
  char l = current_;
  std::string rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':' && isLetter(rest[0])) {
    l = upperLetter(rest[0]);
    rest = rest.substr(2);
  }
  std::vector<std::string> names;
  // A path without a leading separator starts from the directory of its own drive, not of the
  // current one. With D: in \TEXTE, "D:..\A.ASC" begins with {TEXTE}, loses it to ".." and gives
  // "D:\A.ASC".
  if (rest.empty() || !isSeparator(rest[0])) names = splitDosPath(currentDirectoryOf(l).substr(2));
  for (const std::string& n : splitDosPath(rest)) {
    if (n == ".") continue;
    if (n == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(n);
  }
  std::string out = std::string(1, l) + ":";
  if (names.empty()) return out + "\\";
  for (const std::string& n : names) out += "\\" + n;
  return out;
}

std::optional<std::string> DriveTable::toHost(const std::string& dosPath) const {
  const std::string abs = absolute(dosPath);
  auto it = roots_.find(abs[0]);
  if (it == roots_.end()) return std::nullopt;
  return hostPath(it->second, resolveNames(it->second, splitDosPath(abs.substr(2)), aliases_));
}

std::string DriveTable::canonical(const std::string& dosPath) const {
  const std::string abs = absolute(dosPath);
  auto it = roots_.find(abs[0]);
  if (it == roots_.end()) return abs;
  const std::vector<std::string> names = resolveNames(it->second, splitDosPath(abs.substr(2)), aliases_);
  return abs.substr(0, 2) + dosDirectory(names);
}

bool DriveTable::existsAsSpelled(const std::string& dosPath) const {
  const std::string abs = absolute(dosPath);
  auto it = roots_.find(abs[0]);
  if (it == roots_.end()) return false;
  std::vector<std::string> names = splitDosPath(abs.substr(2));
  if (names.empty()) return false;
  std::string last = names.back();
  names.pop_back();
  // "BRIEF." asks for the host name "BRIEF"; one dot at most is taken off.
  if (last.size() > 1 && last.back() == '.') last.pop_back();
  // Only the last name must match exactly; the directories before it are resolved in the usual
  // tolerant way.
  const std::string dir = hostPath(it->second, resolveNames(it->second, names, aliases_));
  return hostExists(hostJoin(dir, cp437ToUtf8(last)));
}

std::string DriveTable::toDos(const std::string& hostPathText) const {
  std::string full = hostPathText;
  if (full.empty() || full[0] != '/') {
    const std::optional<std::string> here = toHost(currentDirectory());
    full = (here ? *here : std::string("/")) + "/" + full;
  }
  // The host spelling of every name that exists, found the way a DOS name
  // is, so that "/srv/TEXTE" shows as it is stored.
  std::vector<std::string> names = splitHostPath(full);
  // As for DOS names: a path that exists as written is its own spelling.
  if (!hostExists(hostPath("/", names))) {
    const std::vector<std::string> given = std::move(names);
    names.clear();
    std::string dir = "/";
    bool found = true;
    for (const std::string& n : given) {
      std::string host = n;
      if (found) {
        if (std::optional<std::string> e = findEntry(dir, n, utf8ToCp437(n), aliases_))
          host = *e;
        else
          found = false;
      }
      dir = hostJoin(dir, host);
      names.push_back(host);
    }
  }

  char best = 0;
  size_t bestLen = 0;
  for (const auto& [letter, root] : roots_) {
    std::vector<std::vector<std::string>> forms{splitHostPath(root)};
    // A root reached through a symbolic link also matches its target.
    if (char* real = ::realpath(root.c_str(), nullptr)) {
      forms.push_back(splitHostPath(real));
      std::free(real);
    }
    for (const auto& form : forms) {
      if (!isPrefix(form, names)) continue;
      // With C at "/" and D at "/srv/texte", the path /srv/texte/a.txt fits both, with lengths 0
      // and 2, so D wins. The test for best == 0 is needed because a root of "/" has length 0 and
      // would never be longer. Equal lengths go to the current drive, otherwise to the earlier
      // letter.
      const bool better = best == 0 || form.size() > bestLen ||
                          (form.size() == bestLen && letter == current_);
      if (better) {
        best = letter;
        bestLen = form.size();
      }
    }
  }
  if (best == 0) return {};
  // The names covered by the root are cut off, so the root directory itself leaves an empty list
  // and becomes "D:\".
  return std::string(1, best) + ":" +
         dosDirectory(std::vector<std::string>(names.begin() + static_cast<long>(bestLen),
                                               names.end()));
}

std::string DriveTable::fromUserPath(const std::string& text) const {
  const bool host =
      text.rfind("/", 0) == 0 || text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0;
  if (!host) return text;
  const std::string dos = toDos(text);
  // A host path that lies on no drive comes back as it was typed.
  return dos.empty() ? text : dos;
}

std::string DriveTable::fromCommandLine(const std::string& word) const {
  const bool host = word.rfind("/", 0) == 0 || word.rfind("./", 0) == 0 || word.rfind("../", 0) == 0;
  return host ? fromUserPath(word) : utf8ToCp437(word);
}

void DriveTable::syncProcess() const {
  if (!followProcessCwd) return;
  if (const std::optional<std::string> host = toHost(currentDirectory())) {
    // A directory that cannot be entered leaves the process where it was.
    [[maybe_unused]] const int rc = ::chdir(host->c_str());
  }
}

}  // namespace orv
