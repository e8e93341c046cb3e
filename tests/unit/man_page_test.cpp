// The manual page orvelled(1) and the README name the same options and
// environment variables: one of them changed without the other shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

// A file that can't be opened gives an empty vector, the same as an empty file, so the caller has
// to check for that.
std::vector<std::string> fileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Collects capture group 1 of each match, so every pattern passed in needs that group; repeated
// names collapse in the set.
Names matches(const std::string& text, const std::regex& re) {
  Names out;
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.insert((*it)[1]);
  return out;
}

// XDG_DATA_HOME matches through its underscore, ORVELLED through the run of four or more capitals;
// a shorter word without an underscore is passed over.
const std::regex kVariable(R"(\b([A-Z][A-Z0-9]*_[A-Z0-9_]+|[A-Z]{4,})\b)");
// A DOS option, or a long one as groff writes it (\-\-help).
const std::regex kOption(R"((?:^|\s)(/[A-Z]|(?:\\-){2}[a-z]+)\b)");

struct Lists {
  Names options, variables;
};

Lists fromReadme(const std::vector<std::string>& lines) {
  Lists l;
  bool inTable = false, inCall = false;
  for (const std::string& line : lines) {
    // Any other second-level heading ends the table section, while a "### " heading leaves the
    // state as it is.
    if (line.rfind("## ", 0) == 0) inTable = line == "## Umgebungsvariablen";
    // The paragraph that begins with "Aufruf:".
    inCall = line.rfind("Aufruf:", 0) == 0 || (inCall && !line.empty());
    if (inCall) {
      l.options.merge(matches(line, std::regex(R"(`(/[A-Z])`)")));
      l.options.merge(matches(line, std::regex(R"((?:^|[\s`])(--[a-z]+)\b)")));
    }
    if (inTable && line.rfind("| `", 0) == 0) {
      // Keeps the first cell only, so names in the description column don't count: "| `ORVELLED` |
      // text" has its second bar at 13, giving the 12 characters from index 1.
      const std::string cell = line.substr(1, line.find('|', 1) - 1);
      for (const std::string& n : matches(cell, std::regex(R"(`([A-Z][A-Z0-9_]*)`)"))) l.variables.insert(n);
    }
  }
  return l;
}

// The tags of the .TP paragraphs of a section: the line after each .TP.
Lists fromManPage(const std::vector<std::string>& lines) {
  Lists l;
  std::string section;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(".SH ", 0) == 0) section = lines[i].substr(4);
    if (lines[i] != ".TP" || i + 1 == lines.size()) continue;
    std::string tag = lines[i + 1];
    // The space put in place of the macro or font escape lets kOption and kVariable see a word
    // start; in "\fBORVELLED" the B would otherwise join the name.
    tag = std::regex_replace(tag, std::regex(R"(^\.[A-Z]+ )"), " ");
    tag = std::regex_replace(tag, std::regex(R"(\\f[BIR])"), " ");
    // Turns \-\-help into --help, the spelling the README uses.
    if (section == "OPTIONEN")
      for (const std::string& o : matches(tag, kOption)) l.options.insert(std::regex_replace(o, std::regex(R"(\\-)"), "-"));
    if (section == "UMGEBUNG") l.variables.merge(matches(tag, kVariable));
  }
  return l;
}

TEST(ManPage, NamesTheOptionsAndVariablesOfTheReadme) {
  const auto readme = fileLines(std::string(ORV_SOURCE_DIR) + "/README.md");
  const auto man = fileLines(std::string(ORV_SOURCE_DIR) + "/man/orvelled.1");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(man.empty());
  const Lists r = fromReadme(readme);
  const Lists m = fromManPage(man);
  // The literal set keeps two equally empty lists from passing, and a new option has to be added
  // here too.
  EXPECT_EQ(r.options, (Names{"/F", "/M", "--help", "--version"}));
  EXPECT_EQ(m.options, r.options);
  EXPECT_TRUE(r.variables.count("ORVELLED") && r.variables.count("XDG_DATA_HOME")) << r.variables.size();
  EXPECT_EQ(m.variables, r.variables);
}

TEST(ManPage, NamesTheFixedUndoKeysAndTheSections) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/man/orvelled.1");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // The strings are compared with the raw groff source, where \(:u stands for ü.
  for (const char* needed : {".B Alt+R\\(:ucktaste", ".B Alt+Einfg", ".SH OPTIONEN", ".SH UMGEBUNG", ".SH DATEIEN",
                             ".SH EXIT-STATUS", ".SH RETTUNGSKOPIEN", "share/orvelled"})
    EXPECT_NE(text.find(needed), std::string::npos) << needed;
}

}  // namespace
