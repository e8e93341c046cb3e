/*
 * Checks words against a system dictionary through a separately loaded module. The first open in
 * the process searches for the module and binds its functions, and all checkers then share that
 * result. Each checker holds a dictionary handle of its own, which open replaces and the
 * destructor closes; check and suggest pass their words to the module with it.
 */
#include "platform/machine/spell_checker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/machine/loaded_library.h"
#include "platform/machine/spell_module.h"

namespace orv {

// The pointer types are taken from the declarations in spell_module.h, so they follow a change
// made there.
struct SpellChecker::Module {
  decltype(&orvlang_open) open = nullptr;
  decltype(&orvlang_close) close = nullptr;
  decltype(&orvlang_check) check = nullptr;
  decltype(&orvlang_suggest) suggest = nullptr;
  bool usable() const { return open && close && check && suggest; }
};

namespace {

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string programDirectory() {
  char buf[4096];
  // readlink adds no terminating NUL, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

SpellChecker::SpellChecker() = default;

SpellChecker::~SpellChecker() {
  // A handle implies a module: open sets module_ before dict_.
  if (dict_) module_->close(dict_);
}

std::string SpellChecker::dictionaryPath(const std::string& language) {
  // A slash would let the name lead out of the directories listed below.
  if (language.empty() || language.find('/') != std::string::npos) return {};
  for (const char* dir : {"/usr/share/hunspell/", "/usr/share/myspell/", "/usr/share/myspell/dicts/",
                          "/usr/local/share/hunspell/"}) {
    const std::string aff = std::string(dir) + language + ".aff";
    const std::string dic = std::string(dir) + language + ".dic";
    if (isFile(aff) && isFile(dic)) return aff;
  }
  return {};
}

bool SpellChecker::open(const std::string& language) {
  // Runs once per process, and a failed search is remembered too: a module installed later is
  // found only after a restart.
  static const Module loaded = [] {
    const std::string here = programDirectory();
    for (const std::string& path : {here + "/orvlang.so", here + "/" ORV_RUNNER_FROM_BIN "/orvlang.so"}) {
      void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!lib) continue;
      Module m;
      bindSymbol(lib, "orvlang_open", m.open);
      bindSymbol(lib, "orvlang_close", m.close);
      bindSymbol(lib, "orvlang_check", m.check);
      bindSymbol(lib, "orvlang_suggest", m.suggest);
      if (m.usable()) return m;
    }
    return Module{};
  }();
  // The former dictionary goes first, so a failed open leaves the checker closed rather than on
  // the old language.
  if (dict_) module_->close(dict_);
  dict_ = nullptr;
  module_ = &loaded;
  if (!loaded.usable()) return false;
  const std::string aff = dictionaryPath(language);
  if (aff.empty()) return false;
  dict_ = loaded.open(aff.c_str());
  return dict_ != nullptr;
}

bool SpellChecker::isOpen() const { return dict_ != nullptr; }

bool SpellChecker::check(std::string_view word) const {
  if (!dict_) return true;
  return module_->check(dict_, word.data(), word.size()) != 0;
}

std::vector<std::string> SpellChecker::suggest(std::string_view word, size_t most) const {
  std::vector<std::string> out;
  if (!dict_ || most == 0) return out;
  std::string buf(4096, '\0');
  const size_t n = module_->suggest(dict_, word.data(), word.size(), buf.data(), buf.size(), most);
  size_t at = 0;
  // For "ab", NUL, "cde", NUL and n = 2, the first turn takes 0 to 2 and the second 3 to 6.
  for (size_t i = 0; i < n; ++i) {
    const size_t end = buf.find('\0', at);
    out.push_back(buf.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace orv
