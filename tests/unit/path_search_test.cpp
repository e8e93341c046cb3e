#include "platform/machine/path_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "scratch_fs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using testing_fs::ScratchDir;
using testing_fs::writeBytes;

// A program in every place a search may look, some of them decoys: a file
// that may not be run, a directory, a name in other capitals.
struct SearchPathTree : ::testing::Test {
  ScratchDir dir{"pathsearch"};
  std::string root = dir.path();

  void file(const std::string& rel, mode_t mode) {
    const fs::path p = root + "/" + rel;
    fs::create_directories(p.parent_path());
    writeBytes(p.string(), "#!/bin/sh\n");
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
  }
  void SetUp() override {
    ASSERT_FALSE(root.empty());
    file("a/tool", 0755);
    file("b/tool", 0755);
    file("a/Mixed", 0755);
    file("a/plain", 0644);
    file("b/plain", 0755);
    fs::create_directories(root + "/a/sub");
    ::chmod((root + "/a/sub").c_str(), 0755);
    file("b/sub", 0755);
    file("cur/here", 0755);
    file("cur/bin/rel", 0755);
  }
  // "@" stands for the scratch directory.
  std::string at(const std::string& s) const {
    std::string out;
    for (char c : s) out += c == '@' ? root : std::string(1, c);
    return out;
  }
};

TEST_F(SearchPathTree, FindsAsExecvpDoes) {
  const struct {
    const char* searchPath;
    const char* name;
    const char* found;  // "" for none
  } cases[] = {
      {"@/a:@/b", "tool", "@/a/tool"},       // the first entry wins
      {"@/b:@/a", "tool", "@/b/tool"},
      {"@/a:@/b", "plain", "@/b/plain"},     // not executable: looked past
      {"@/a:@/b", "sub", "@/b/sub"},         // a directory is no program
      {"@/a", "Mixed", "@/a/Mixed"},
      {"@/a", "mixed", ""},                  // case counts
      {"@/a", "MIXED", ""},
      {"@/a:@/b", "here", ""},               // no empty entry: not the current directory
      {":@/a", "here", "@/cur/here"},        // empty entry first,
      {"@/a:", "here", "@/cur/here"},        // last,
      {"@/a::@/b", "here", "@/cur/here"},    // or in between
      {"", "here", "@/cur/here"},            // a path of one empty entry
      {"@/a::@/b", "tool", "@/a/tool"},      // in its turn only
      {"bin", "rel", "@/cur/bin/rel"},       // relative entries from the current directory
      {"@/a", "bin/rel", "@/cur/bin/rel"},   // a name with "/" is no search
      {"@/a", "@/b/tool", "@/b/tool"},
      {"@/a", "@/a/plain", ""},
      {"@/a:@/b", "", ""},
      {"@/a:@/b", "missing", ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> got = findOnSearchPath(at(c.name), at(c.searchPath), root + "/cur");
    const std::string want = at(c.found);
    if (want.empty())
      EXPECT_FALSE(got) << c.searchPath << " " << c.name << " gave " << got.value_or("");
    else
      EXPECT_EQ(got.value_or("(none)"), want) << c.searchPath << " " << c.name;
  }
}

// The printer's commands run where the editor runs.
TEST_F(SearchPathTree, WithoutADirectoryTheEmptyEntryIsTheProcesssOwn) {
  const fs::path before = fs::current_path();
  fs::current_path(root + "/cur");
  const std::optional<std::string> got = findOnSearchPath("here", at("@/a:"));
  const bool runnable = got && isExecutableFile(*got);
  fs::current_path(before);
  EXPECT_EQ(got.value_or(""), "./here");
  EXPECT_TRUE(runnable);
}

}  // namespace
}  // namespace orv
