// Files that only the editor's own user may reach and that nobody can
// prepare for it: rescue copies (and later journals) of a document. They
// hold the text of files that may be private, and they are written into
// directories other users may write to.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/disk/drives.h"
#include "platform/disk/safe_save.h"

namespace orv {

// The permission bits of an existing regular file, links followed.
std::optional<mode_t> fileMode(const DriveTable& drives, const std::string& dosPath);

// Writes bytes to dosPath, which must not exist yet: created with
// O_CREAT|O_EXCL|O_NOFOLLOW, so that an existing name (a dangling link
// among them) is never reused and no link is followed, with exactly mode
// (not narrowed by the umask), flushed before it returns. kFileExists when the name
// is taken; on any failure nothing is left behind.
int writeFreshFile(const DriveTable& drives, const std::string& dosPath, const BytePieces& bytes, mode_t mode);

}  // namespace orv
