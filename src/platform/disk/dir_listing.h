// Directory listings the DOS way: find first / find next with an attribute
// mask and a wildcard pattern, giving 8.3 names. A host name that is a valid
// 8.3 name is shown in capitals; every other name (too long, blanks, a
// leading dot, characters DOS does not allow, or a second spelling of a name
// that differs only in case) gets an alias such as LANGER~1.TXT. Aliases are
// handed out in byte order of the host names that need one, and an AliasBook
// remembers them: once shown, an alias names the same host file for the
// whole run, whatever is added to the directory later.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk/alias_book.h"
#include "platform/disk/drives.h"

namespace orv {

constexpr uint8_t kAttrReadOnly = 0x01;  // the owner may not write
constexpr uint8_t kAttrHidden = 0x02;    // a leading dot
constexpr uint8_t kAttrSystem = 0x04;    // devices, pipes, sockets
constexpr uint8_t kAttrVolume = 0x08;    // never reported: no host form
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;   // never reported: no host form

struct DosDirEntry {
  std::string name;      // DOS name, CP437 capitals
  std::string hostName;  // the host spelling it stands for
  uint8_t attributes = 0;
  long long size = 0;
};

// True for NAME or NAME.EXT (1..8 and 1..3 characters) in capitals, built
// from the characters DOS allows in file names.
bool isShortName(const std::string& cp437Name);
// DOS wildcard match: "*" fills the rest of the name or the extension with
// "?", "?" also matches a missing character (BRIEF?.TXT matches BRIEF.TXT),
// so "*.*" matches everything and "*" only names without an extension.
// Letters match in either case.
bool matchesDosPattern(const std::string& name, const std::string& pattern);

// DOS names for the entries of one host directory, given by their host
// names; returned in the order of hostNames. kept (host name -> alias) are
// aliases handed out before: they stay, and no new alias takes one of them.
std::vector<std::string> dosNamesFor(const std::vector<std::string>& hostNames,
                                     const std::map<std::string, std::string>& kept = {});

// Every entry of a host directory ("." and ".." left out) with its DOS name
// and attributes, sorted by DOS name. Entries that cannot be examined (a
// dangling link) are left out. Returns 0 or a run-time error number.
int listHostDirectory(const std::string& hostDir, std::vector<DosDirEntry>& entries,
                      AliasBook* aliases = nullptr);
// The host name in hostDir whose alias is dosName (any case), as a fresh
// listing gives it.
std::optional<std::string> hostNameOfAlias(const std::string& hostDir, const std::string& dosName);

// Find first / find next. The pattern is a DOS path whose last name may hold
// wildcards ("C:\TEXTE\*.ASC"). As on DOS, plain and read-only files always
// qualify; hidden, system and directory entries only when the mask has
// their bit.
class DirSearch {
 public:
  // 0 with the first match in entry; 53 when nothing matches, 76 for a
  // missing directory, 68 for a drive that is not ready.
  int findFirst(const DriveTable& drives, const std::string& dosPattern, uint8_t attributeMask,
                DosDirEntry& entry);
  // 0 with the next match, 53 when there is none.
  int findNext(DosDirEntry& entry);

 private:
  std::vector<DosDirEntry> matches_;
  size_t next_ = 0;
};

}  // namespace orv
