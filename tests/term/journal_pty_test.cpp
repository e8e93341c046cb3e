// The journal against a real end: the editor dies of a fatal signal right
// after the typing, before any rest of the keyboard could write it, and
// the next start in the same place offers the text.
#include <signal.h>

#include <filesystem>

#include "editor_fixture.h"

namespace orvtest {
namespace {

class JournalPty : public EditorPtyTest {};

TEST_F(JournalPty, AFatalSignalLeavesTheJournalWrittenAsFarAsItGot) {
  const int signals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    startEditor(false);
    if (HasFatalFailure()) return;
    pty.send("Zeile eins\rZeile zwei");
    ASSERT_TRUE(pty.waitFor([&] { return screenShows("Zeile zwei"); }, 5000)) << screenText();
    // At once: the journal's own writing waits for half a second of rest.
    kill(pty.pid(), sig);
    ASSERT_EQ(pty.waitExit(5000), 128 + sig);
    ASSERT_TRUE(std::filesystem::exists(cwd.path() + "/NEU.ASC.J00"));

    pty.~PtySession();
    new (&pty) PtySession();
    startEditor(false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pty.waitFor([&] { return screenShows("bernehmen ?"); }, 5000)) << screenText();
    pty.send("J");
    ASSERT_TRUE(pty.waitFor([&] { return screenShows("Zeile zwei") && !screenShows("bernehmen"); }, 5000))
        << screenText();
    EXPECT_EQ(pty.rowText(4).rfind("\u2502Zeile eins ", 0), 0u) << pty.rowText(4);
    EXPECT_EQ(pty.rowText(5).rfind("\u2502Zeile zwei ", 0), 0u) << pty.rowText(5);
    // A normal end without saving: no journal is left behind.
    ASSERT_EQ(quit(), 0);
    EXPECT_FALSE(std::filesystem::exists(cwd.path() + "/NEU.ASC.J00"));
    pty.~PtySession();
    new (&pty) PtySession();
  }
}

}  // namespace
}  // namespace orvtest
