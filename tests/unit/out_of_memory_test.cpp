// Memory that runs out is a message, never the end of the editor: files read
// whole are bounded by their kind, and a command that fails to get memory
// ends with the message while the text stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "core/editor_state.h"
#include "platform/machine/dos_errors.h"
#include "platform/disk/drives.h"
#include "platform/disk/files.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/machine.h"
#include "scratch_fs.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

// A file that claims its size without taking the disk.
void sparseFile(const std::string& path, off_t size, const std::string& head = "ANFANG:\r\n") {
  std::ofstream(path, std::ios::binary) << head;
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

TEST(BoundedReads, FilesBeyondTheirKindsBoundAreRefusedWithoutBeingRead) {
  testing_fs::ScratchDir dir{"bounded"};
  DriveTable drives{"D=" + dir.path()};
  ASSERT_EQ(drives.selectDrive('D'), 0);
  sparseFile(dir.path() + "/RIESIG.CFG", off_t{8} << 30);
  sparseFile(dir.path() + "/KNAPP.TXT", static_cast<off_t>(kSettingsFileBytes));
  sparseFile(dir.path() + "/DARUEBER.TXT", static_cast<off_t>(kSettingsFileBytes) + 1);
  const struct {
    const char* name;
    size_t bound;
    int error;
  } cases[] = {
      {"D:\\RIESIG.CFG", kSettingsFileBytes, kOutOfMemory},
      {"D:\\RIESIG.CFG", kManualBytes, kOutOfMemory},
      {"D:\\KNAPP.TXT", kSettingsFileBytes, 0},
      {"D:\\DARUEBER.TXT", kSettingsFileBytes, kOutOfMemory},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    EXPECT_EQ(readTextLines(drives, c.name, lines, true, c.bound), c.error) << c.name;
    if (c.error) {
      EXPECT_TRUE(lines.empty());
    }
    std::string bytes;
    EXPECT_EQ(readFileBytes(drives, c.name, bytes, c.bound), c.error) << c.name;
    if (c.error) {
      EXPECT_TRUE(bytes.empty());
    }
  }
}

class Watch : public HeadlessBackend {
 public:
  void present(const VideoMemory& video, const CursorState& cursor) override {
    HeadlessBackend::present(video, cursor);
    std::string rows;
    for (int r = 16; r <= 20; ++r)
      for (int c = 1; c <= kCols; ++c) rows += static_cast<char>(video.ch(r, c));
    if (rows.find("zu wenig Speicherplatz frei") != std::string::npos) sawMessage = true;
  }
  // The text when the keys have run out, before the editor goes.
  InputEvent poll(int timeoutMs) override {
    try {
      return HeadlessBackend::poll(timeoutMs);
    } catch (const ScriptFinished&) {
      if (live) text = live->text.lineCopy(1);
      throw;
    }
  }
  bool sawMessage = false;
  EditorState* live = nullptr;
  std::string text;
};

TEST(OutOfMemory, ACommandThatRunsOutEndsWithTheMessageAndTheEditorGoesOn) {
  testing_fs::ScratchDir prog{"oom"};
  fs::copy_file(fs::path(ORV_SOURCE_DIR) / "data" / "ORVELLED.CFG", fs::path(prog.path()) / "ORVELLED.CFG");
  Watch backend;
  // "x" answers the message; "a" before and "b" after it are typed.
  backend.setScript(parseKeyScript("a x b"));
  MachineSetup setup;
  setup.environment["ORVELLED"] = prog.path();
  setup.hostCwd = prog.path();
  Machine machine(backend, setup);
  RunHooks hooks;
  int waits = 0;
  hooks.afterStartup = [&](EditorState& s) { backend.live = &s; };
  hooks.betweenKeys = [&](EditorState&) {
    if (++waits == 2) throw std::bad_alloc();
  };
  try {
    runEditor(machine, hooks);
  } catch (const ScriptFinished&) {
  }
  EXPECT_TRUE(backend.sawMessage);
  EXPECT_EQ(backend.text, "ab");
}

}  // namespace
}  // namespace orv
