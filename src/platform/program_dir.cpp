/*
 * Chooses the user's own program directory from the environment, creates it and copies in the
 * shipped files it lacks. preparedUserProgramDirectory chains the steps and returns an empty
 * string when no directory can be named or filled. Finding no shipped data is not yet a failure,
 * since a directory that already has its ORVELLED.CFG will do. A file found there beforehand is
 * left alone.
 */
#include "platform/program_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace orv {

namespace {

bool isFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".". "/" and "." are their own parents,
// which ends the recursion in makeDirectories.
std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool makeDirectories(const std::string& dir) {
  if (dir.empty() || isDirectory(dir)) return !dir.empty();
  const std::string parent = parentOf(dir);
  if (parent != dir && !makeDirectories(parent)) return false;
  // EEXIST counts as made: another process may have created the directory since the test above.
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// A copy that appears whole or not at all: a second editor starting at the
// same moment never reads half a configuration.
bool copyFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // A fresh name of its own (mkostemp), never one a stale or planted file
  // already holds; readable by all as a created file would be.
  std::string temp = to + ".neuXXXXXX";
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out >= 0) {
    // The mask can only be read by setting it, so it is put back at once. mkostemp creates the
    // file for its owner alone; a mask of 022 makes it 0644 here, one of 077 leaves 0600.
    const mode_t mask = umask(022);
    umask(mask);
    fchmod(out, 0644 & ~mask);
  }
  bool ok = out >= 0;
  char buf[65536];
  while (ok) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // write may take less than it was given, so the rest of the block is offered again.
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  close(in);
  if (out >= 0 && close(out) != 0) ok = false;
  // link() fails when the file has appeared meanwhile, which keeps it; a
  // file system without links gets the copy renamed into place.
  if (ok && link(temp.c_str(), to.c_str()) != 0 && errno != EEXIST)
    ok = rename(temp.c_str(), to.c_str()) == 0;
  // After link this removes the spare second name, after a failure the partial copy; after rename
  // there is nothing left under it.
  if (out >= 0) unlink(temp.c_str());
  return ok;
}

std::string withoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string userProgramDirectory(const std::map<std::string, std::string>& env) {
  auto value = [&env](const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  };
  const std::string xdg = value("XDG_DATA_HOME");
  // A relative value is passed over and HOME is tried. HOME=/home/u/ gives
  // /home/u/.local/share/orvelled.
  if (!xdg.empty() && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/orvelled";
  const std::string home = value("HOME");
  if (!home.empty() && home[0] == '/') return withoutTrailingSlash(home) + "/.local/share/orvelled";
  return {};
}

std::string shippedDataDirectory(const std::string& programFile) {
  if (!programFile.empty()) {
    const std::string installed = parentOf(programFile) + "/" ORV_SHIPPED_FROM_BIN;
    // ORVELLED.CFG is the mark of a shipped directory; the one beside the program wins over the
    // source tree.
    if (isFile(installed + "/ORVELLED.CFG")) return installed;
  }
  const std::string source = ORV_SOURCE_DATA;
  if (isFile(source + "/ORVELLED.CFG")) return source;
  return {};
}

bool fillProgramDirectory(const std::string& dir, const std::string& shipped) {
  if (dir.empty() || !makeDirectories(dir)) return false;
  if (!shipped.empty())
    for (const char* name : kShippedFiles) {
      const std::string target = dir + "/" + name;
      const std::string source = shipped + "/" + name;
      // A failed copy does not stop the others; the result rests only on whether ORVELLED.CFG is
      // there at the end.
      if (!isFile(target) && isFile(source)) copyFile(source, target);
    }
  return isFile(dir + "/ORVELLED.CFG");
}

std::string preparedUserProgramDirectory(const std::map<std::string, std::string>& env,
                                         const std::string& programFile) {
  const std::string dir = userProgramDirectory(env);
  if (dir.empty()) return {};
  return fillProgramDirectory(dir, shippedDataDirectory(programFile)) ? dir : std::string();
}

}  // namespace orv
