/*
 * Cuts DOS paths apart and joins them by searching for separators and dots. fileNameStart decides
 * where the last name begins, and extensionDot uses it to reject a dot that lies in a directory
 * name. Only changeToDosDirectory has an effect beyond its return value: it moves a DriveTable.
 */
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

size_t fileNameStart(const std::string& path) {
  const size_t sep = path.find_last_of("\\:");
  return sep == std::string::npos ? 0 : sep + 1;
}

// The dot of the file name's extension, or npos.
size_t extensionDot(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < fileNameStart(path) ? std::string::npos : dot;
}

}  // namespace

std::string dosDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

std::string dosFileName(const std::string& path) { return path.substr(fileNameStart(path)); }

std::string dosDirectoryPrefix(const std::string& path) { return path.substr(0, fileNameStart(path)); }

std::string dosDirectoryOf(const std::string& path) {
  const size_t p = path.rfind('\\');
  if (p == std::string::npos) return {};
  // In "D:\BRIEF.ASC" the backslash is at 2, so three characters are kept: "D:" alone would mean
  // the drive's current directory, not its root.
  return p == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, p);
}

std::string dosStem(const std::string& path) {
  const size_t dot = extensionDot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string dosExtension(const std::string& path) {
  const size_t dot = extensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string joinDosPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

std::string withoutRootBackslash(const std::string& dir) {
  return dir.size() == 3 && dir[1] == ':' && dir[2] == '\\' ? dir.substr(0, 2) : dir;
}

int changeToDosDirectory(DriveTable& drives, const std::string& dir) {
  if (dir.size() >= 2 && dir[1] == ':') {
    if (const int err = drives.selectDrive(dir[0])) return err;
  }
  // absolute() reads a bare "D:" as that drive's current directory, so the backslash is added to
  // reach the root.
  return drives.changeDirectory(dir.size() == 2 && dir[1] == ':' ? dir + "\\" : dir);
}

}  // namespace orv
