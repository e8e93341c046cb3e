// The scroll-bar thumb after boxes that save the rows they cover: an error
// box closed while a box is open draws the scroll bar anew, and the rows
// given back show the thumb from before. The thumb must then stand where
// the editor believes it is, or the next box that repaints its rows by
// that belief leaves the track with none or two.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "app/main_loop.h"
#include "core/display.h"
#include "platform/machine/cp437.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "scratch_fs.h"
#include "thumb_probe.h"
#include "textops/search.h"

namespace orv {
namespace {

// A manual that exists but cannot be read: a socket opens for no one.
bool makeUnreadableManual(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return false;
  path.copy(addr.sun_path, path.size());
  const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(fd);
  return made;
}

TEST(ScrollBarThumb, ErrorBoxesClosedUnderOtherBoxesLeaveItWhereItIsDrawn) {
  const KeyCode f1{'\0', static_cast<char>(59)};
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    std::function<void(EditorState&)> run;
  } cases[] = {
      // The check after the shell warns of a changed program.
      {"warning after the shell", {"\r"}, [](EditorState& s) {
         s.programSize = -12345;
         dosShell(s);
       }},
      // F1 in the search field opens the manual, whose reading fails; a key
      // closes the error, Esc the manual and Esc the search.
      {"manual over the search box", {f1, "\r", "\x1B", "\x1B"}, [](EditorState& s) { findDialog(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_fs::ScratchDir dir("thumb");
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(makeUnreadableManual(dir.path() + "/ORVELLED.DOC"));
    HeadlessBackend backend;
    MachineSetup setup;
    setup.environment["ORVELLED_DRIVES"] = "D=" + dir.path();
    setup.hostCwd = dir.path();
    Machine machine(backend, setup);
    machine.textBudget = int64_t{64} << 20;
    machine.drives.selectDrive('D');
    EditorState s(machine);
    s.text.reset(1000);
    s.configRead = true;
    s.config.keyHelp = f1;
    s.carried.helpPath = "D:\\ORVELLED.DOC";
    s.layout.leftMargin = 0;
    s.layout.rightMargin = 70;
    s.layout.rulerLine = std::string(80, '~');
    for (int32_t n = 1; n <= 40; ++n) s.text.setLine(n, "Zeile");
    s.text.extendTo(40);
    thumbAtFootCursorOneUp(s);
    const int before = s.rows.thumb;
    for (const KeyCode& k : c.keys) backend.pushKey(KeyEvent{k, 0});
    c.run(s);
    EXPECT_NE(s.rows.thumb, before) << "the error box drew the scroll bar anew";
    EXPECT_EQ(thumbRows(s), std::vector<int>{s.rows.thumb});
  }
}

}  // namespace
}  // namespace orv
