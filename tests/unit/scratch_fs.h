// Scratch directories for tests that write files: a plain temporary
// directory, or a small tmpfs mount that can be filled up or made read-only.
// Mounting needs root; tests that depend on it skip otherwise.
#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orv::testing_fs {

inline std::string makeTempDir(const char* tag) {
  std::string tmpl = std::string("/tmp/orv-") + tag + "-XXXXXX";
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

// A fresh directory by its real path, so that it compares equal to the
// host paths the editor works out for it; removed with its contents on
// destruction. path() is empty when it could not be made or resolved.
class ScratchDir {
 public:
  explicit ScratchDir(const char* tag) {
    const std::string made = makeTempDir(tag);
    if (made.empty()) return;
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(made, ec);
    if (ec) {
      std::filesystem::remove(made, ec);
      return;
    }
    path_ = real.string();
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A tmpfs of the given size at a fresh directory; unmounted and removed on
// destruction.
class SmallFs {
 public:
  explicit SmallFs(const char* size = "64k") : dir_(makeTempDir("tmpfs")) {
    if (dir_.empty() || ::geteuid() != 0) return;
    const std::string opts = std::string("size=") + size;
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
  }
  ~SmallFs() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SmallFs(const SmallFs&) = delete;
  SmallFs& operator=(const SmallFs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }
  bool makeReadOnly() {
    return mounted_ &&
           ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Fills the file system up to the last few bytes with a ballast file.
  void fill() {
    std::ofstream out(dir_ + "/ballast", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 100000 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  std::string entries() const {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names += e.path().filename().string() + " ";
    return names;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace orv::testing_fs
