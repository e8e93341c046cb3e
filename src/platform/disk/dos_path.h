// The parts of a DOS path ("D:\TEXTE\BRIEF.ASC"), taken apart and put
// together the one way every dialog and file service needs: pure text work,
// nothing is looked up on the disk (except by changeToDosDirectory).
#pragma once
#include <string>

#include "platform/disk/drives.h"

namespace orv {

// "D:" for a path that begins with its drive, else empty.
std::string dosDrive(const std::string& path);
// "BRIEF.ASC": what follows the last "\" or ":".
std::string dosFileName(const std::string& path);
// What comes before the file name: "D:\TEXTE\" for "D:\TEXTE\BRIEF.ASC",
// "D:" for "D:BRIEF.ASC", empty for a bare name; put before another name,
// it names that file in the same place.
std::string dosDirectoryPrefix(const std::string& path);
// "D:\TEXTE" for "D:\TEXTE\BRIEF.ASC", "D:\" for a file in a root; empty
// when the path has no "\".
std::string dosDirectoryOf(const std::string& path);
// The path without the extension of its file name ("D:\A.DIR\BRIEF" stays
// whole: a dot in a directory is no extension).
std::string dosStem(const std::string& path);
// "ASC", without the dot; empty when the file name has none.
std::string dosExtension(const std::string& path);
// dir + "\" + name, with one "\" between them also after a root.
std::string joinDosPath(const std::string& dir, const std::string& name);
// "D:\" becomes "D:": a root as the document directory is kept.
std::string withoutRootBackslash(const std::string& dir);
// Selects the drive of dir (when it names one), then changes to the
// directory; a bare drive ("D:") means its root. 0 or the run-time error.
int changeToDosDirectory(DriveTable& drives, const std::string& dir);

}  // namespace orv
