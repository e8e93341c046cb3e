#include "platform/disk/program_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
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

std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool makeDirectories(const std::string& dir) {
  if (dir.empty() || isDirectory(dir)) return !dir.empty();
  const std::string parent = parentOf(dir);
  if (parent != dir && !makeDirectories(parent)) return false;
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// A copy that appears whole or not at all: a second editor starting at the
// same moment never reads half a configuration. Without replace a file
// that is there already stays.
bool copyFile(const std::string& from, const std::string& to, bool replace = false) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // A fresh name of its own (mkostemp), never one a stale or planted file
  // already holds; readable by all as a created file would be.
  std::string temp = to + ".neuXXXXXX";
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out >= 0) {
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
  if (ok && replace)
    ok = rename(temp.c_str(), to.c_str()) == 0;
  else if (ok && link(temp.c_str(), to.c_str()) != 0 && errno != EEXIST)
    ok = rename(temp.c_str(), to.c_str()) == 0;
  if (out >= 0) unlink(temp.c_str());
  return ok;
}

// A small file written beside its place and renamed over it.
bool writeWhole(const std::string& path, const std::string& text) {
  std::string temp = path + ".neuXXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// Size and modification time: a package upgrade changes them, a start
// that finds them as recorded need not read the manual at all.
struct Stamp {
  long long size = -1, seconds = 0, nanoseconds = 0;
  bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> stampOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
               static_cast<long long>(st.st_mtim.tv_nsec)};
}

// FNV-1a over the whole file: enough to tell a user's change from the copy.
std::optional<uint64_t> checksumOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  uint64_t h = 0xcbf29ce484222325ULL;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      if (n < 0) return std::nullopt;
      return h;
    }
    for (ssize_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(buf[i])) * 0x100000001b3ULL;
  }
}

// What the record beside the user's manual says: the checksum of the
// manual the installation gave last, and the installed file's stamp then.
struct ManualRecord {
  uint64_t copied = 0;
  Stamp installed;
};

std::optional<ManualRecord> readManualRecord(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "re");
  if (f == nullptr) return std::nullopt;
  ManualRecord r;
  const bool ok = std::fscanf(f, "%" SCNx64 " %lld %lld %lld", &r.copied, &r.installed.size, &r.installed.seconds,
                              &r.installed.nanoseconds) == 4;
  std::fclose(f);
  if (!ok) return std::nullopt;
  return r;
}

void writeManualRecord(const std::string& path, const ManualRecord& r) {
  char line[96];
  std::snprintf(line, sizeof line, "%016" PRIx64 " %lld %lld %lld\n", r.copied, r.installed.size,
                r.installed.seconds, r.installed.nanoseconds);
  writeWhole(path, line);
}

// The user's manual after an upgrade is the new one, unless the user has
// changed his copy: then it stays his, now and at every later upgrade.
void keepManualCurrent(const std::string& dir, const std::string& source) {
  const std::string target = dir + "/" + kManualFile;
  const std::string recordPath = dir + "/" + kManualRecord;
  const std::optional<Stamp> installed = stampOf(source);
  if (!installed) return;
  const std::optional<ManualRecord> record = readManualRecord(recordPath);
  if (record && record->installed == *installed && isFile(target)) return;  // nothing new installed
  const std::optional<uint64_t> fresh = checksumOf(source);
  if (!fresh) return;
  const ManualRecord current{*fresh, *installed};
  if (!isFile(target)) {
    if (copyFile(source, target)) writeManualRecord(recordPath, current);
    return;
  }
  const std::optional<uint64_t> mine = checksumOf(target);
  if (!mine) return;
  if (*mine == *fresh) {
    writeManualRecord(recordPath, current);
  } else if (record && *mine == record->copied) {
    // The copy of an older manual, as it was given.
    if (copyFile(source, target, true)) writeManualRecord(recordPath, current);
  } else if (record) {
    // The user's own: what was copied stays on record, so that his
    // version never matches it; the new stamp spares the next starts.
    writeManualRecord(recordPath, ManualRecord{record->copied, *installed});
  } else {
    // A copy from before the record was kept: it may be the user's, so it
    // is set aside, never overwritten, and the new manual takes its place.
    const std::string aside = target + ".bak";
    if (isFile(aside) || rename(target.c_str(), aside.c_str()) != 0) {
      writeManualRecord(recordPath, ManualRecord{*fresh, *installed});
      return;
    }
    if (copyFile(source, target))
      writeManualRecord(recordPath, current);
    else
      rename(aside.c_str(), target.c_str());
  }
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
  if (!xdg.empty() && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/orvelled";
  const std::string home = value("HOME");
  if (!home.empty() && home[0] == '/') return withoutTrailingSlash(home) + "/.local/share/orvelled";
  return {};
}

std::string shippedDataDirectory(const std::string& programFile) {
  if (!programFile.empty()) {
    const std::string installed = parentOf(programFile) + "/" ORV_SHIPPED_FROM_BIN;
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
      if (std::strcmp(name, kManualFile) == 0)
        keepManualCurrent(dir, source);
      else if (!isFile(target) && isFile(source))
        copyFile(source, target);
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
