#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/machine/machine.h"

namespace orv {
namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = kKiB * 1024;
constexpr int64_t kGiB = kMiB * 1024;

// What the start-up makes of /proc/meminfo and ORVELLED_MEM.
TEST(TextBudget, HalfOfTheAvailableMemoryOrTheVariable) {
  const char* const eightGiB = "MemTotal:       24000000 kB\nMemFree:         2000000 kB\nMemAvailable:    8388608 kB\nBuffers: 1 kB\n";
  struct Case {
    const char* meminfo;  // nullptr: no /proc
    const char* mem;      // ORVELLED_MEM, nullptr for unset
    int64_t budget;
  } cases[] = {
      // Half, with no cap: 8 GiB available give 4 GiB, 40 GiB give 20.
      {eightGiB, nullptr, 4 * kGiB},
      {"MemTotal: 64000000 kB\nMemAvailable: 41943040 kB\n", nullptr, 20 * kGiB},
      {"MemAvailable: 1000 kB\n", nullptr, 500 * kKiB},
      {"MemAvailable:\t0 kB\n", nullptr, 0},
      // The first line of the file, and tabs as the kernel may align them.
      {"MemAvailable:\t\t2048 kB\nMemTotal: 9 kB\n", nullptr, kMiB},
      // The variable wins, larger or smaller than the half.
      {eightGiB, "2M", 2 * kMiB},
      {eightGiB, "12G", 12 * kGiB},
      {nullptr, "300K", 300 * kKiB},
      // An unreadable variable counts as unset.
      {eightGiB, "viel", 4 * kGiB},
      {eightGiB, "", 4 * kGiB},
      // No field (a kernel before 3.14), a damaged one, or no /proc:
      // half of an assumed 512 MiB.
      {"MemTotal: 1000 kB\nMemFree: 500 kB\n", nullptr, 256 * kMiB},
      {"MemAvailable: viel\n", nullptr, 256 * kMiB},
      {"XMemAvailable: 8 kB\n", nullptr, 256 * kMiB},
      {"MemAvailable: 99999999999999999999 kB\n", nullptr, 256 * kMiB},
      {nullptr, nullptr, 256 * kMiB},
      {"", nullptr, 256 * kMiB},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env;
    if (c.mem != nullptr) env["ORVELLED_MEM"] = c.mem;
    EXPECT_EQ(textBudgetFrom(env, c.meminfo), c.budget)
        << (c.meminfo ? c.meminfo : "(no meminfo)") << " ORVELLED_MEM=" << (c.mem ? c.mem : "(unset)");
  }
}

// The machine's own figure: the real /proc/meminfo, read at start-up.
TEST(TextBudget, ReadsThisMachinesMeminfo) {
  const int64_t budget = textBudgetFrom({});
  EXPECT_GT(budget, 0);
  EXPECT_EQ(textBudgetFrom({{"ORVELLED_MEM", "5M"}}), 5 * kMiB);
}

}  // namespace
}  // namespace orv
