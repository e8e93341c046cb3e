/*
 * Gives the entries of a host directory names in DOS form and searches them by DOS pattern. The
 * names read go through dosNamesFor, which keeps valid 8.3 names in capitals and makes numbered
 * aliases for the rest; an AliasBook passes in the aliases it gave out earlier and remembers new
 * ones. listHostDirectory adds attributes and sizes, and DirSearch filters that list. findFirst
 * has to run before findNext, because it collects the matches that findNext hands out one by one.
 */
#include "platform/disk/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "platform/machine/cp437.h"
#include "platform/machine/dos_errors.h"
#include "platform/disk/files.h"

namespace orv {

namespace {


// Works byte by byte on CP437, so a UTF-8 host name has to pass through utf8ToCp437 first.
std::string fold(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(foldCp437(static_cast<uint8_t>(c)));
  return out;
}

// Characters DOS accepts in a name. 255 is left out: the file selector pads
// its entries with it and strips it when it reads a name back.
bool shortNameChar(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c >= 128) return c != 255;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

// The part is s[from, to). An empty part fails, so "README." with nothing behind its dot is not a
// short name.
bool shortPart(const std::string& s, size_t from, size_t to, size_t maxLen) {
  if (to <= from || to - from > maxLen) return false;
  for (size_t i = from; i < to; ++i)
    if (!shortNameChar(static_cast<uint8_t>(s[i]))) return false;
  return true;
}

// "BRIEF?.TXT" -> "BRIEF?  TXT": the 11-character form DOS compares.
std::string elevenChars(const std::string& name) {
  std::string out(11, ' ');
  size_t i = 0;
  auto part = [&](size_t at, size_t len) {
    size_t k = 0;
    while (i < name.size() && name[i] != '.') {
      if (name[i] == '*') {
        while (k < len) out[at + k++] = '?';
      } else if (k < len) {
        out[at + k++] = static_cast<char>(foldCp437(static_cast<uint8_t>(name[i])));
      }
      ++i;
    }
  };
  part(0, 8);
  if (i < name.size()) {
    ++i;  // the dot
    part(8, 3);
  }
  return out;
}

// Base and extension an alias is made from: capitals, leading dots dropped,
// blanks and inner dots removed, other characters DOS refuses become "_".
void aliasBasis(const std::string& hostName, std::string& base, std::string& ext) {
  std::string n = fold(utf8ToCp437(hostName));
  // Leading dots go before the extension is looked for; otherwise ".profile" would have an empty
  // base and only an extension. A name of nothing but dots ends up as "_".
  n.erase(0, n.find_first_not_of('.') == std::string::npos ? n.size() : n.find_first_not_of('.'));
  const size_t dot = n.rfind('.');
  std::string b = dot == std::string::npos ? n : n.substr(0, dot);
  std::string e = dot == std::string::npos ? "" : n.substr(dot + 1);
  auto clean = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == ' ' || c == '.') continue;
      out += shortNameChar(static_cast<uint8_t>(c)) ? c : '_';
    }
    return out;
  };
  base = clean(b);
  // Only the extension is cut here. The base stays whole, since the room it gets depends on the
  // length of the number put behind it.
  ext = clean(e).substr(0, 3);
  if (base.empty()) base = "_";
}

int statEntry(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0) return 0;
  return errno;
}

}  // namespace

// Expects the folded form, as small letters are refused. Splitting at the first dot is enough: in
// "A.B.C" the second dot lands in the extension, where it is not a valid character.
bool isShortName(const std::string& n) {
  const size_t dot = n.find('.');
  if (dot == std::string::npos) return shortPart(n, 0, n.size(), 8);
  return shortPart(n, 0, dot, 8) && shortPart(n, dot + 1, n.size(), 3);
}

bool matchesDosPattern(const std::string& name, const std::string& pattern) {
  if (name.empty()) return false;
  const std::string n = elevenChars(name), p = elevenChars(pattern);
  // The blanks that pad a short name match "?" too, so "*.*" also finds names without an
  // extension.
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::vector<std::string> dosNamesFor(const std::vector<std::string>& hostNames,
                                     const std::map<std::string, std::string>& kept) {
  std::vector<std::string> out(hostNames.size());
  // A valid 8.3 name keeps its capital form. When several host names share
  // one capital form, it goes to the one a DOS path with that name resolves
  // to (exact spelling, then byte order); the others need an alias.
  std::vector<size_t> order(hostNames.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Going through the names in byte order makes the numbering independent of the order in which
  // the directory returns them.
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
  std::vector<std::string> capital(hostNames.size());
  for (size_t i : order) capital[i] = fold(utf8ToCp437(hostNames[i]));
  std::map<std::string, size_t> owner;
  for (size_t i : order) {
    if (!isShortName(capital[i])) continue;
    const auto [it, fresh] = owner.emplace(capital[i], i);
    if (!fresh && hostNames[i] == cp437ToUtf8(capital[i])) it->second = i;
  }
  std::set<std::string> used;
  for (const auto& [name, i] : owner) {
    out[i] = name;
    used.insert(name);
  }
  // Kept aliases stay reserved even when their host name is not in this list, so a new file cannot
  // inherit one.
  for (const auto& [host, alias] : kept) used.insert(alias);
  std::vector<size_t> needAlias;
  for (size_t i : order) {
    if (!out[i].empty()) continue;
    const auto k = kept.find(hostNames[i]);
    if (k != kept.end()) out[i] = k->second;
    else needAlias.push_back(i);
  }

  std::map<std::string, int> nextNumber;  // per basis, so that many alike stay quick
  for (size_t i : needAlias) {
    std::string base, ext;
    aliasBasis(hostNames[i], base, ext);
    // A reference, so the next name of the same basis goes on counting where this one stopped.
    // Bases that differ only behind the cut have counters of their own and may meet at one
    // candidate; the set of used names settles that.
    int& k = nextNumber[base + "." + ext];
    for (++k;; ++k) {
      const std::string tail = "~" + std::to_string(k);
      // The base gives way to the number: LONGNAME becomes LONGNA~1, and with the tenth number
      // LONGN~10.
      std::string cand = base.substr(0, std::min(base.size(), 8 - tail.size())) + tail;
      if (!ext.empty()) cand += "." + ext;
      if (used.insert(cand).second) {
        out[i] = cand;
        break;
      }
    }
  }
  return out;
}

namespace {

int readNames(const std::string& hostDir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(hostDir.c_str());
  if (!d) return errno;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return 0;
}

std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::vector<std::string> AliasBook::namesFor(const std::string& hostDir,
                                             const std::vector<std::string>& hostNames) {
  std::map<std::string, std::string>& kept = byDir_[hostDir];
  const std::vector<std::string> dos = dosNamesFor(hostNames, kept);
  // Only real aliases are remembered; a name that equals its capital form needs no entry. emplace
  // leaves an alias already recorded as it is.
  for (size_t i = 0; i < hostNames.size(); ++i)
    if (dos[i] != fold(utf8ToCp437(hostNames[i]))) kept.emplace(hostNames[i], dos[i]);
  return dos;
}

std::optional<std::string> AliasBook::hostNameOf(const std::string& hostDir, const std::string& dosName) {
  const std::string wanted = fold(dosName);
  // The book is keyed by host name, so an alias is found by going through the directory's entries.
  // These are never removed, so the host name returned may belong to a file deleted since.
  auto findIn = [&]() -> std::optional<std::string> {
    const auto d = byDir_.find(hostDir);
    if (d == byDir_.end()) return std::nullopt;
    for (const auto& [host, alias] : d->second)
      if (alias == wanted) return host;
    return std::nullopt;
  };
  if (std::optional<std::string> h = findIn()) return h;
  // Not handed out yet: hand out the directory's aliases now, as a listing
  // would have.
  std::vector<std::string> names;
  if (readNames(hostDir, names) != 0) return std::nullopt;
  namesFor(hostDir, names);
  return findIn();
}

int listHostDirectory(const std::string& hostDir, std::vector<DosDirEntry>& entries, AliasBook* aliases) {
  entries.clear();
  std::vector<std::string> names;
  if (const int err = readNames(hostDir, names)) return errnoToRuntimeError(err, false, hostDir + "/");
  // Names are given out before any entry is skipped below, so dos[i] belongs to names[i]. Without
  // a book the aliases are numbered afresh on each call.
  const std::vector<std::string> dos = aliases ? aliases->namesFor(hostDir, names) : dosNamesFor(names);
  for (size_t i = 0; i < names.size(); ++i) {
    struct stat st;
    // An entry that cannot be examined, such as a link to nothing or a file deleted meanwhile, is
    // left out without failing the listing. Links are followed, so one to a directory is listed as
    // a directory.
    if (statEntry(join(hostDir, names[i]), st) != 0) continue;
    DosDirEntry e;
    e.name = dos[i];
    e.hostName = names[i];
    if (S_ISDIR(st.st_mode)) {
      // DOS gives a read-only directory no meaning, and a directory with
      // any further bit would drop out of the selector's directory list.
      e.attributes = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      // Looks at the owner's write bit alone, not at whether this process may write the file.
      e.attributes = (st.st_mode & S_IWUSR) ? 0 : kAttrReadOnly;
      e.size = static_cast<long long>(st.st_size);
    } else {
      e.attributes = kAttrSystem;
    }
    if (names[i][0] == '.') e.attributes |= kAttrHidden;
    entries.push_back(e);
  }
  std::sort(entries.begin(), entries.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
  return 0;
}

// Works without a book: the aliases are recomputed from the present contents, so a number can
// change when files come or go. A name that is merely the capital form of a host name is not
// reported.
std::optional<std::string> hostNameOfAlias(const std::string& hostDir, const std::string& dosName) {
  std::vector<std::string> names;
  if (readNames(hostDir, names) != 0) return std::nullopt;
  const std::vector<std::string> dos = dosNamesFor(names);
  const std::string wanted = fold(dosName);
  for (size_t i = 0; i < names.size(); ++i)
    if (dos[i] == wanted && dos[i] != fold(utf8ToCp437(names[i]))) return names[i];
  return std::nullopt;
}

int DirSearch::findFirst(const DriveTable& drives, const std::string& dosPattern,
                         uint8_t attributeMask, DosDirEntry& entry) {
  matches_.clear();
  next_ = 0;
  size_t cut = dosPattern.find_last_of("\\/");
  // "C:*.TXT" has no separator, so the cut falls on the colon: directory "C:", pattern "*.TXT".
  if (cut == std::string::npos && dosPattern.size() >= 2 && dosPattern[1] == ':') cut = 1;
  const std::string dir = cut == std::string::npos ? std::string(".") : dosPattern.substr(0, cut + 1);
  const std::string pattern = cut == std::string::npos ? dosPattern : dosPattern.substr(cut + 1);
  const std::optional<std::string> host = drives.toHost(dir);
  if (!host) return kDeviceUnavailable;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) {
    // The directory itself is what is missing: a wrong path.
    const int err = errno;
    return err == ENOENT ? kPathNotFound : errnoToRuntimeError(err, false, *host);
  }
  if (!S_ISDIR(st.st_mode)) return kPathNotFound;
  std::vector<DosDirEntry> all;
  if (const int rc = listHostDirectory(*host, all, &drives.aliases())) return rc;
  const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume;
  // An entry drops out when it has a special bit the mask lacks: with mask 0 a hidden file is left
  // out. Read-only is not among these bits, so such files are found under any mask.
  for (const DosDirEntry& e : all)
    if ((e.attributes & special & ~attributeMask) == 0 && matchesDosPattern(e.name, pattern))
      matches_.push_back(e);
  return findNext(entry);
}

// Reads from the list findFirst took, so later changes on disk do not show. At the end entry keeps
// its former contents.
int DirSearch::findNext(DosDirEntry& entry) {
  if (next_ >= matches_.size()) return kFileNotFound;
  entry = matches_[next_++];
  return 0;
}

}  // namespace orv
