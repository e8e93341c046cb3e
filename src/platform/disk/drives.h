// DOS drives and paths on a Linux file system. Drive letters map to host
// directories (C: is "/" unless ORVELLED_DRIVES says otherwise); every drive
// keeps its own current directory. DOS paths resolve to host paths name by
// name, case-insensitively, an exact-case match winning.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk/alias_book.h"
#include "platform/disk/host_io.h"

namespace orv {

class DriveTable {
 public:
  // Mappings like "A=/media/usb;D=/srv/texte" add or replace drives; C is
  // "/" unless replaced.
  explicit DriveTable(const std::string& mappings = "");

  // When set, the process working directory follows the current drive and
  // directory, so that a shell started from the editor starts there.
  bool followProcessCwd = false;

  // Test seam: asked before every host file call of the file services
  // (see host_io.h); unset in the editor.
  FaultInjector injectFault;
  HostIo io() const { return HostIo(&injectFault); }

  bool isMapped(char letter) const;
  std::vector<char> mappedLetters() const;
  const std::string& hostRoot(char letter) const;

  char currentDrive() const { return current_; }
  // Select a drive. Returns 0, or 68 when the letter is not mapped (drive not
  // ready); the current drive is then unchanged.
  int selectDrive(char letter);
  // "C:\TEXTE\BRIEFE" or "C:\" for a root: current drive and directory.
  std::string currentDirectory() const;
  std::string currentDirectoryOf(char letter) const;
  // CHDIR: may name a drive, changes that drive's directory only. 0, 76
  // when the directory does not exist, 68 for an unmapped drive.
  int changeDirectory(const std::string& dosPath);
  // Sets the drive's directory from a host directory (used at start-up for
  // the process working directory). Picks the drive by longest root prefix.
  void adoptHostDirectory(const std::string& hostDir);

  // Absolute DOS path for a possibly relative DOS path ("..", "." removed;
  // names keep their spelling).
  std::string absolute(const std::string& dosPath) const;
  // Host path for a DOS path; names that exist are matched case-insensitively,
  // names that do not exist are kept as written. nullopt for an unmapped drive.
  std::optional<std::string> toHost(const std::string& dosPath) const;
  // DOS form of a host path (a relative one counts from the current
  // directory), with the drive whose root is the longest prefix and the host
  // spelling of the names that exist. Empty when no drive holds the path.
  std::string toDos(const std::string& hostPath) const;
  // Host path on the command line or in ORVELLED ("/..." or "./...") turned
  // into DOS form; other texts are returned unchanged.
  std::string fromUserPath(const std::string& text) const;
  // A name from the command line: a host path as fromUserPath, any other
  // name converted from the terminal's UTF-8 into CP437.
  std::string fromCommandLine(const std::string& word) const;
  // The absolute DOS path with the host spelling of every name that exists:
  // an alias, or a name typed in other capitals, becomes the name of the
  // host file it stands for, so that nothing is ever stored under an alias.
  std::string canonical(const std::string& dosPath) const;

  // True when the last name of dosPath is an entry of its directory
  // spelled exactly so, not merely one that differs from it in case only
  // (a trailing "." asks for the name without extension).
  bool existsAsSpelled(const std::string& dosPath) const;

  // The aliases shown so far; resolving and listing both use them.
  AliasBook& aliases() const { return aliases_; }

 private:
  std::map<char, std::string> roots_;
  std::map<char, std::string> dirs_;  // per drive: "\" or "\A\B", host spelling
  char current_ = 'C';
  mutable AliasBook aliases_;
  void syncProcess() const;
};

// Splits "\A\B" or "A\B" into names, dropping empty ones; '/' separates
// names as well, as it does for DOS itself.
std::vector<std::string> splitDosPath(const std::string& path);

}  // namespace orv
