// Printing through a real spooler: a private cupsd with a PDF queue as its
// default destination, fed by the editor's default LPT1 (the CUPS client
// lp). Skipped with the reason when the spooler cannot be set up here.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "print/print_run.h"
#include "scratch_fs.h"

namespace orv {
namespace {

const char* const kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

bool executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// A missing file reads as an empty string, not as an error; the wait for the PDF relies on this to
// mean "not there yet".
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output and exit status of a command run through the shell.
std::pair<int, std::string> run(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, ""};
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // A status of -1 stands for a shell that could not be started as well as for one that did not
  // exit normally, so callers need only test for nonzero.
  const int status = ::pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Polls every 20 ms. The condition is tested before the clock, so one that already holds succeeds
// whatever the limit, and a slow condition can overrun the limit by its own duration. The steady
// clock keeps changes of the system time out of it.
template <class Done>
bool waitUntil(Done done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::usleep(20000);
  }
  return true;
}

// Runs a cupsd of its own for each test, with its configuration, socket, spool and logs below a
// scratch directory, so the system's spooler and queues stay untouched. SetUp has to go in order:
// write the configuration, start the server, point the clients at its socket, wait for an answer,
// then add the queue. GTEST_SKIP leaves SetUp at once, and the test body does not run.
class CupsSpooler : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/bin/lp", "/usr/sbin/lpadmin", "/usr/bin/lpstat",
                             "/usr/bin/pdfinfo", "/usr/bin/pdftotext"})
      if (!executable(tool)) GTEST_SKIP() << tool << " is missing (scripts/deps.sh test installs it)";
    if (!executable(kPdfDriver) && ::access(kPdfDriver, R_OK) != 0) GTEST_SKIP() << kPdfDriver << " is missing";
    root = dir.path();
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) ::mkdir((root + "/" + sub).c_str(), 0755);
    // Filters may run as another user; they need a place for their files.
    ::chmod((root + "/tmp").c_str(), 01777);
    ::chmod(root.c_str(), 0755);
    socket = root + "/cups.sock";
    // PreserveJobFiles keeps the job's data file after printing, which the test reads back from
    // the spool. Open access lets lpadmin add the queue without a password. The temporary stream
    // closes at the end of the statement, so the file is complete before cupsd starts.
    std::ofstream(root + "/cupsd.conf")
        << "Listen " << socket << "\nLogLevel info\nBrowsing No\nWebInterface No\nPreserveJobFiles Yes\n"
        << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
    // FileDevice permits the file: address that the queue prints to; without it the queue could
    // not write out.pdf.
    std::ofstream(root + "/cups-files.conf")
        << "FileDevice Yes\nServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir " << root
        << "/cache\nStateDir " << root << "/state\nTempDir " << root << "/tmp\nErrorLog " << root
        << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
        << "/log/page_log\nPrintcap " << root << "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
    cupsd = ::fork();
    // The -f option keeps cupsd in the foreground, so the forked process id is the server's own
    // and TearDown can stop it by that id. Should exec fail, _exit ends the child without running
    // the test program's exit handlers.
    if (cupsd == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root + "/cupsd.conf").c_str(), "-s",
              (root + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    // The wait also ends when the child has died, so a server that refuses its configuration does
    // not cost the full ten seconds.
    const bool up = waitUntil([&] { return run("/usr/bin/lpstat -r").second.find("is running") != std::string::npos ||
                                           ::waitpid(cupsd, nullptr, WNOHANG) != 0; }, 10);
    // A finished wait may mean a dead server, hence the second look at lpstat.
    if (!up || run("/usr/bin/lpstat -r").second.find("is running") == std::string::npos)
      GTEST_SKIP() << "cupsd does not start here: " << fileText(root + "/log/error_log").substr(0, 400);
    // After -p, the -E option enables the queue and lets it accept jobs; -d makes it the default,
    // which lp uses when no destination is named.
    const auto added = run("/usr/sbin/lpadmin -p orvpdf -E -v file://" + root + "/out.pdf -P " + kPdfDriver +
                           " && /usr/sbin/lpadmin -d orvpdf");
    if (added.first != 0) GTEST_SKIP() << "the PDF queue cannot be set up: " << added.second;
  }

  // This also runs after a skip in SetUp. The test for a positive id matters then: before the fork
  // cupsd is -1, and kill(-1, ...) would signal every process this user may signal.
  void TearDown() override {
    if (cupsd > 0) {
      ::kill(cupsd, SIGTERM);
      ::waitpid(cupsd, nullptr, 0);
    }
    ::unsetenv("CUPS_SERVER");
  }

  testing_fs::ScratchDir dir{"cups"};
  std::string root, socket;
  pid_t cupsd = -1;
};

TEST_F(CupsSpooler, DefaultLpt1PrintsThroughTheQueueIntoAPdfOfTwoPages) {
  machine.setenv("PATH", "/usr/bin:/bin");
  machine.setenv("ORVELLED_LPT1", "");
  s.layout.printerPort = "LPT1:";
  s.layout.paperType = 2;
  s.layout.topMargin = 0;
  s.layout.linesPerPage = 60;
  s.doc.name = "BRIEF.TXT";
  // A form feed in the text begins the second page.
  setText({"Gr\x81\xE1" "e aus M\x81nchen", "\f", "Seite zwei: \x8E" "pfel"});
  backend.setScript({});
  printLines(s, 1, 3);
  EXPECT_EQ(backend.beeps, 0);  // no error box

  const std::string pdf = root + "/out.pdf";
  // Both conditions are needed: the PDF may exist while the job is still writing it, and an empty
  // queue alone does not show that there was any output.
  ASSERT_TRUE(waitUntil([&] { return run("/usr/bin/lpstat -o").second.empty() && !fileText(pdf).empty(); }, 30))
      << run("/usr/bin/lpstat -l -o").second << fileText(root + "/log/error_log").substr(0, 2000);
  // The job as the spooler got it: UTF-8, the form feeds kept.
  EXPECT_EQ(fileText(root + "/spool/d00001-001"), "Grüße aus München\r\n\f\r\nSeite zwei: Äpfel\r\n\f");
  EXPECT_NE(run("/usr/bin/pdfinfo " + pdf).second.find("Pages:           2"), std::string::npos)
      << run("/usr/bin/pdfinfo " + pdf).second;
  // pdftotext separates the pages with form feeds: both hold text.
  const std::string text = run("/usr/bin/pdftotext " + pdf + " -").second;
  const size_t ff = text.find('\f');
  ASSERT_NE(ff, std::string::npos) << text;
  EXPECT_NE(text.substr(0, ff).find_first_not_of(" \n"), std::string::npos) << text;
  // The form feed is among the skipped characters because pdftotext ends each page with one; a
  // blank second page would otherwise count as text.
  EXPECT_NE(text.substr(ff + 1).find_first_not_of(" \n\f"), std::string::npos) << text;
}

}  // namespace
}  // namespace orv
