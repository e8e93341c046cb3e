#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <random>

#include "core/journal.h"
#include "core/journal_records.h"
#include "files/document_format.h"
#include "files/document_lines.h"
#include "files/journal_recovery.h"
#include "platform/disk/file_stamp.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "scratch_fs.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;
using testing_fs::readBytes;
using testing_fs::writeBytes;

JournalHead someHead() {
  JournalHead h;
  h.path = "D:\\BRIEF.TXT";
  h.fileExisted = true;
  h.size = 26;
  h.modifiedNs = 1234567890123;
  h.checksum = 0xDEADBEEF;
  return h;
}

std::string editRecord(const JournalEdit& e, const LineSealer& seal = {}) {
  std::string out;
  EditRecordWriter w(out, e.first, e.removed, e.lineCount, static_cast<int32_t>(e.lines.size()));
  for (size_t k = 0; k < e.lines.size(); ++k)
    w.line(e.lines[k], seal, std::count(e.softEnds.begin(), e.softEnds.end(), static_cast<int32_t>(k)) > 0);
  w.finish();
  return out;
}

// The second record's first line ends softly (goes on in the next one).
const std::vector<JournalEdit> kEdits = {
    {1, 1, 3, {"Hallo Welt!"}, {}},
    {2, 0, 5, {"eine lange Zeile, ", "weiter"}, {0}},
    {4, 2, 4, {}, {}},
};

// The records one after another, and where each ends.
std::pair<std::string, std::vector<size_t>> journalBytes(const LineSealer& seal = {}) {
  std::string bytes = journalHeadRecord(someHead());
  std::vector<size_t> ends = {bytes.size()};
  for (const JournalEdit& e : kEdits) {
    bytes += editRecord(e, seal);
    ends.push_back(bytes.size());
  }
  return {bytes, ends};
}

TEST(JournalRecords, EveryCutKeepsTheWholeRecordsBeforeIt) {
  const auto [bytes, ends] = journalBytes();
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    const JournalContents c = readJournalRecords(std::string_view(bytes).substr(0, cut));
    size_t whole = 0;
    while (whole < ends.size() && ends[whole] <= cut) ++whole;
    ASSERT_EQ(c.head.has_value(), whole > 0) << cut;
    if (whole == 0) continue;
    EXPECT_EQ(*c.head, someHead());
    EXPECT_EQ(c.edits, std::vector<JournalEdit>(kEdits.begin(), kEdits.begin() + static_cast<long>(whole - 1))) << cut;
    EXPECT_EQ(c.wholeBytes, ends[whole - 1]) << cut;
    EXPECT_EQ(c.damaged, cut != ends[whole - 1]) << cut;
  }
}

TEST(JournalRecords, AChangedByteEndsTheJournalBeforeItsRecord) {
  const auto [bytes, ends] = journalBytes();
  // A byte of the length, of the sum and of the payload of each record.
  for (size_t r = 0; r < ends.size(); ++r) {
    const size_t start = r == 0 ? 0 : ends[r - 1];
    for (size_t at : {start, start + 5, start + 9, ends[r] - 1}) {
      std::string bad = bytes;
      bad[at] = static_cast<char>(bad[at] ^ 0x20);
      const JournalContents c = readJournalRecords(bad);
      EXPECT_EQ(c.head.has_value(), r > 0) << r << " " << at;
      EXPECT_EQ(c.edits.size(), r == 0 ? 0 : r - 1) << r << " " << at;
      EXPECT_TRUE(c.damaged);
    }
  }
}

TEST(JournalRecords, WhatIsNoJournalGivesNothing) {
  const std::string notOurs[] = {
      "", "REM Ein Text, der zufaellig so heisst\r\n", std::string(8, '\0'),
      // A whole record that is no head.
      editRecord(kEdits[0]),
  };
  for (const std::string& bytes : notOurs) {
    const JournalContents c = readJournalRecords(bytes);
    EXPECT_FALSE(c.head) << bytes;
    EXPECT_TRUE(c.edits.empty());
  }
}

TEST(JournalRecords, SealedLinesNeverStandPlain) {
  const int key = textKey("geheim");
  const LineSealer seal = [key](std::string& out, std::string_view l) { appendEncryptedLine(out, l, key); };
  const auto [bytes, ends] = journalBytes(seal);
  for (const JournalEdit& e : kEdits)
    for (const std::string& l : e.lines)
      if (!l.empty()) {
        EXPECT_EQ(bytes.find(l), std::string::npos) << l;
      }
  const JournalContents c =
      readJournalRecords(bytes, [key](std::string_view t) { return decryptLine(std::string(t), key); });
  EXPECT_EQ(c.edits, kEdits);
}

// --- The journal of an editor, on the disk

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    std::filesystem::create_directory(root_ + "/prog");
    writeBytes(host("BRIEF.TXT"), "eins\r\nzwei\r\ndrei\r\n");
  }

  struct Editor {
    HeadlessBackend backend;
    std::unique_ptr<Machine> machine;
    std::unique_ptr<EditorState> s;
  };

  // An editor on D:\BRIEF.TXT as a load leaves it: the file's lines and its
  // stamp, the program directory P:.
  std::unique_ptr<Editor> editor(const std::string& password = "") {
    auto e = std::make_unique<Editor>();
    MachineSetup setup;
    setup.environment["ORVELLED_DRIVES"] = "D=" + root_ + ";P=" + root_ + "/prog";
    setup.hostCwd = root_;
    e->machine = std::make_unique<Machine>(e->backend, setup);
    e->machine->textBudget = int64_t{64} << 20;
    e->machine->drives.selectDrive('D');
    e->s = std::make_unique<EditorState>(*e->machine);
    EditorState& s = *e->s;
    s.configRead = true;
    const Lines lines = fileLines();
    s.text.reset(static_cast<int32_t>(lines.size()) + 1000);
    s.layout.rulerLine = std::string(80, '~');
    s.doc.dir = "D:";
    s.doc.name = "BRIEF.TXT";
    s.doc.path = "D:\\BRIEF.TXT";
    s.carried.helpPath = "P:\\ORVELLED.DOC";
    s.carried.documentPassword = password;
    for (size_t i = 0; i < lines.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), lines[i]);
    s.text.extendTo(static_cast<int32_t>(lines.size()));
    s.doc.stamp = fileStamp(e->machine->drives, s.doc.path);
    return e;
  }

  Lines fileLines() const {
    Lines lines;
    std::string bytes = readBytes(host("BRIEF.TXT"));
    size_t at = 0;
    for (size_t crlf; (crlf = bytes.find("\r\n", at)) != std::string::npos; at = crlf + 2)
      lines.push_back(bytes.substr(at, crlf - at));
    lines.push_back(bytes.substr(at));
    return lines;
  }

  static Lines text(const EditorState& s) {
    Lines v;
    for (int32_t n = 1; n <= s.text.lineCount(); ++n) v.push_back(s.text.line(n));
    return v;
  }

  static std::string row(const Editor& e, int r) {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(e.backend.lastVideo.ch(r, c));
    return out;
  }

  // A journalled session that typed into the text and was then killed.
  Lines killedSession(const std::string& password = "") {
    auto a = editor(password);
    startJournal(*a->s);
    Document& d = a->s->text;
    d.setLine(1, "EINS");
    d.insertLine(2, "eine neue Zeile");
    d.splitLine(4, 2);
    d.deleteLines(1, 1);
    EXPECT_TRUE(a->s->journal.flush());
    return text(*a->s);
  }

  // offerJournal answered with key; what the screen showed stays in rows.
  void offer(Editor& e, const std::string& key) {
    if (!key.empty()) e.backend.pushKey(KeyEvent{key, 0});
    try {
      offerJournal(*e.s);
    } catch (const ScriptFinished&) {
    }
  }

  std::string host(const std::string& name) const { return root_ + "/" + name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(host(name)); }

  testing_fs::ScratchDir scratch_{"journal"};
  const std::string root_ = scratch_.path();
};

TEST_F(JournalTest, EveryKindOfEditComesBackFromTheJournal) {
  auto a = editor();
  a->s->text.setLine(6, "sechs");
  a->s->text.extendTo(8);
  const Lines before = text(*a->s);
  startJournal(*a->s);
  Document& d = a->s->text;
  LineList two;
  two.add("zwei A");
  two.add("zwei B");
  std::mt19937 rng(26);
  for (int step = 0; step < 400; ++step) {
    const int32_t n = static_cast<int32_t>(rng() % static_cast<unsigned>(d.lineCount() + 2)) + 1;
    switch (rng() % 11) {
      case 0: d.setLine(n, "gesetzt " + std::to_string(step)); break;
      case 1: d.insertLine(n, "eingefuegt"); break;
      case 2: d.insertLines(n, two); break;
      case 3: d.replaceLines(n, static_cast<int32_t>(rng() % 4), two); break;
      case 4: d.deleteLines(n, static_cast<int32_t>(rng() % 3) + 1); break;
      case 5: d.splitLine(n, rng() % 6); break;
      case 6: d.joinLines(n, d.line(n) + d.line(n + 1)); break;
      case 7: d.keepFront(n, rng() % 4); break;
      case 8: d.dropFront(n, rng() % 4); break;
      case 9: d.extendTo(d.lineCount() + static_cast<int32_t>(rng() % 3)); break;
      case 10: d.endAt(std::max<int32_t>(1, d.lineCount() - static_cast<int32_t>(rng() % 3))); break;
    }
  }
  ASSERT_TRUE(a->s->journal.flush());
  const JournalContents c = readJournalRecords(readBytes(host("BRIEF.TXT.J00")));
  Document replay;
  replay.reset(1000);
  for (size_t i = 0; i < before.size(); ++i) replay.setLine(static_cast<int32_t>(i + 1), before[i]);
  replay.extendTo(static_cast<int32_t>(before.size()));
  applyJournalEdits(replay, c.edits);
  Lines got;
  for (int32_t k = 1; k <= replay.lineCount(); ++k) got.push_back(replay.line(k));
  EXPECT_EQ(got, text(*a->s));
  EXPECT_FALSE(c.damaged);
}

TEST_F(JournalTest, WrittenWhenTheKeyboardRestsOrTheOldestChangeIsASecondOld) {
  auto a = editor();
  EditorState& s = *a->s;
  startJournal(s);
  ASSERT_TRUE(s.journal.waitHead());  // the file's checksum, summed beside
  const double t0 = a->machine->steadySeconds();
  s.text.setLine(1, "x");
  s.lastKeyTime = t0;
  struct Step {
    double at;  // seconds after the change
    bool idle;
    bool written;
  } steps[] = {
      {0.1, true, false},   // a key may follow at once
      {0.4, false, false},  // typing goes on
      {0.6, true, true},    // the keyboard rested
  };
  for (const Step& st : steps) {
    a->backend.advance(t0 + st.at - a->machine->steadySeconds());
    s.journal.service(st.idle, s.lastKeyTime);
    s.journal.waitWritten();  // the writer's thread, when it was asked
    EXPECT_EQ(exists("BRIEF.TXT.J00"), st.written) << st.at;
  }
  // Keys every tenth of a second: a second after its change a record goes
  // out without a rest.
  const double t1 = a->machine->steadySeconds();
  const auto size = std::filesystem::file_size(host("BRIEF.TXT.J00"));
  for (int k = 1; k <= 10; ++k) {
    a->backend.advance(0.1);
    s.lastKeyTime = a->machine->steadySeconds();
    s.text.setLine(1, std::string(static_cast<size_t>(k), 'y'));
    s.journal.service(false, s.lastKeyTime);
    s.journal.waitWritten();
    const bool grown = std::filesystem::file_size(host("BRIEF.TXT.J00")) > size;
    EXPECT_EQ(grown, a->machine->steadySeconds() - (t1 + 0.1) >= DocumentJournal::kMostAge - 1e-9) << k;
  }
}

TEST_F(JournalTest, ABigTextJournalsAChangeInTheChangesSize) {
  std::string big;
  for (int n = 0; n < 50000; ++n) big += "Zeile " + std::to_string(n) + " mit etwas Text darin\r\n";
  writeBytes(host("BRIEF.TXT"), big);
  auto a = editor();
  startJournal(*a->s);
  a->s->text.setLine(25000, "geaendert");
  ASSERT_TRUE(a->s->journal.flush());
  const auto head = std::filesystem::file_size(host("BRIEF.TXT.J00"));
  EXPECT_LT(head, 200u);
  LineList block;
  for (int k = 0; k < 1000; ++k) block.add("Blockzeile");
  a->s->text.insertLines(100, block);
  a->s->text.deleteLines(30000, 5000);
  ASSERT_TRUE(a->s->journal.flush());
  EXPECT_LT(std::filesystem::file_size(host("BRIEF.TXT.J00")) - head, 1000u * 16 + 200);
}

TEST_F(JournalTest, JaPutsTheChangesIntoTheTextAndTheJournalGoesOn) {
  const Lines typed = killedSession();
  auto b = editor();
  offer(*b, "J");
  EXPECT_EQ(text(*b->s), typed);
  EXPECT_TRUE(b->s->text.modified());
  // Further changes go behind those of the journal.
  b->s->text.setLine(1, "weiter");
  ASSERT_TRUE(b->s->journal.flush());
  b.reset();  // killed again
  auto c = editor();
  offer(*c, "J");
  Lines expected = typed;
  expected[0] = "weiter";
  EXPECT_EQ(text(*c->s), expected);
}

TEST_F(JournalTest, AJournalThatCannotBeContinuedIsReplacedByOneOfTheWholeText) {
  const Lines typed = killedSession();
  auto b = editor();
  int opens = 0;  // the journal is read, then opened to go on: that fails
  b->machine->drives.injectFault = [&](HostCall call) { return call == HostCall::Open && ++opens == 2 ? EACCES : 0; };
  offer(*b, "J");
  b->machine->drives.injectFault = nullptr;
  EXPECT_EQ(text(*b->s), typed);
  EXPECT_TRUE(exists("BRIEF.TXT.J01"));
  b->s->text.setLine(1, "weiter");
  ASSERT_TRUE(b->s->journal.flush());
  b.reset();
  auto c = editor();
  offer(*c, "J");
  Lines expected = typed;
  expected[0] = "weiter";
  EXPECT_EQ(text(*c->s), expected);
}

TEST_F(JournalTest, NeinKeepsTheJournalAsideAndTheFilesText) {
  killedSession();
  auto b = editor();
  offer(*b, "N");
  EXPECT_EQ(text(*b->s), fileLines());
  EXPECT_FALSE(b->s->text.modified());
  EXPECT_TRUE(exists("BRIEF.TXT.J01"));
  EXPECT_FALSE(exists("BRIEF.TXT.J00"));
  // A second one kept aside takes the next name.
  killedSession();
  auto c = editor();
  offer(*c, "N");
  EXPECT_TRUE(exists("BRIEF.TXT.J02"));
}

TEST_F(JournalTest, TheQuestionIsABoxOverTheText) {
  killedSession();
  auto b = editor();
  offer(*b, "");  // the question waits
  EXPECT_EQ(row(*b, 17).substr(3, 65), " \xDA\xC4[\xF0]\xC4\xC4\xC4 Hinweis " + std::string(45, '\xC4') + "\xB7 ");
  EXPECT_EQ(row(*b, 18).substr(3, 65),
            " \xB3 Ungesicherte \x8E" "nderungen aus dem Journal \x81" "bernehmen ? \xDEJ\xDD/\xDEN\xDD\xBA ");
  EXPECT_EQ(row(*b, 19).substr(3, 65), " \xD4" + std::string(61, '\xCD') + "\xBC ");
  EXPECT_EQ(text(*b->s), fileLines());  // nothing applied before the answer
}

TEST_F(JournalTest, AJournalOfAnotherVersionOfTheFileIsKeptAside) {
  // Each journal was made on a protected BRIEF.TXT with the password geheim.
  struct Case {
    const char* what;
    std::function<void(const std::string& file)> change;
    std::string password;
  } cases[] = {
      {"longer file", [](const std::string& f) { writeBytes(f, "eins\r\nzwei\r\ndrei\r\nvier\r\n"); }, "geheim"},
      {"same size and time, other bytes",
       [](const std::string& f) {
         struct stat st;
         ::stat(f.c_str(), &st);
         writeBytes(f, "EINS\r\nzwei\r\ndrei\r\n");
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ::utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       "geheim"},
      {"other password", [](const std::string&) {}, "anders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(host("BRIEF.TXT"), "eins\r\nzwei\r\ndrei\r\n");
    std::filesystem::remove(host("BRIEF.TXT.J01"));
    killedSession("geheim");
    c.change(host("BRIEF.TXT"));
    auto b = editor(c.password);
    offer(*b, " ");  // the note waits for any key
    EXPECT_NE(row(*b, 18).find("Journal passt nicht, aufbewahrt: BRIEF.TXT.J01"), std::string::npos) << row(*b, 18);
    EXPECT_EQ(text(*b->s), fileLines());
    EXPECT_TRUE(exists("BRIEF.TXT.J01"));
    EXPECT_FALSE(exists("BRIEF.TXT.J00"));
  }
}

TEST_F(JournalTest, ASecondEditorOnTheDocumentLeavesTheFirstOnesJournalAlone) {
  auto a = editor();
  startJournal(*a->s);
  a->s->text.setLine(1, "von A");
  ASSERT_TRUE(a->s->journal.flush());
  auto b = editor();
  offer(*b, "J");  // were it asked, J would take A's changes
  EXPECT_EQ(text(*b->s), fileLines());
  EXPECT_TRUE(exists("BRIEF.TXT.J00"));
  b->s->text.setLine(2, "von B");
  ASSERT_TRUE(b->s->journal.flush());
  EXPECT_TRUE(exists("prog/BRIEF.TXT.J00"));
  // A's journal still reads as A wrote it.
  a->s->text.setLine(1, "wieder A");
  ASSERT_TRUE(a->s->journal.flush());
  EXPECT_EQ(readJournalRecords(readBytes(host("BRIEF.TXT.J00"))).edits.size(), 2u);
}

// A UTF-8 text's journal holds its lines as the file would, so that the
// text comes back with the characters typed though the next session gives
// them other codes (here a search term took one first).
TEST_F(JournalTest, AUtf8TextComesBackWithItsCharacters) {
  writeBytes(host("BRIEF.TXT"), "5 \xE2\x82\xAC\r\nzwei\r\n");
  // What the loader makes of the file: a code page of its own.
  const auto asUtf8 = [](Editor& e) {
    e.s->text.charset().useUnicode();
    Utf8LineDecoder decoder(e.s->text.charset(), false);
    for (int32_t n = 1; n <= e.s->text.lineCount(); ++n)
      e.s->text.setLine(n, std::string(decoder.decode(e.s->text.lineCopy(n)).value()));
  };
  const auto shown = [](const Editor& e) {
    std::u32string all;
    for (int32_t n = 1; n <= e.s->text.lineCount(); ++n) {
      for (char code : e.s->text.lineCopy(n)) all += e.s->text.charset().glyphOf(static_cast<uint8_t>(code));
      all += U'\n';
    }
    return all;
  };
  auto a = editor();
  asUtf8(*a);
  startJournal(*a->s);
  CharSet& cs = a->s->text.charset();
  ASSERT_TRUE(cs.codeFor(U'ω'));
  std::string typed;
  for (char32_t ch : std::u32string(U"„Preis“ 5 € – ü")) typed += static_cast<char>(cs.codeFor(ch).value());
  a->s->text.setLine(2, typed);
  ASSERT_TRUE(a->s->journal.flush());
  const std::u32string before = shown(*a);
  EXPECT_EQ(before, U"5 €\n„Preis“ 5 € – ü\n\n");
  a.reset();  // killed

  auto b = editor();
  asUtf8(*b);
  offer(*b, "J");
  EXPECT_EQ(shown(*b), before);
  EXPECT_NE(b->s->text.lineCopy(2), typed);  // other codes, the same characters
  EXPECT_TRUE(b->s->text.modified());
}

TEST_F(JournalTest, AProtectedTextsJournalHoldsNoPlainLine) {
  const Lines typed = killedSession("geheim");
  const std::string bytes = readBytes(host("BRIEF.TXT.J00"));
  for (const char* plain : {"EINS", "eine neue Zeile", "drei"}) EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
  auto b = editor("geheim");
  offer(*b, "J");
  EXPECT_EQ(text(*b->s), typed);
}

TEST_F(JournalTest, ItHasTheDocumentsModeAndGoesWithASave) {
  ::chmod(host("BRIEF.TXT").c_str(), 0640);
  auto a = editor();
  startJournal(*a->s);
  a->s->text.setLine(1, "x");
  ASSERT_TRUE(a->s->journal.flush());
  struct stat st;
  ASSERT_EQ(::stat(host("BRIEF.TXT.J00").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The journal is made only afresh: a name taken (here by a link) sends it
  // to the program directory.
  auto b = editor();
  startJournal(*b->s);
  b->s->text.setLine(1, "y");
  ASSERT_TRUE(b->s->journal.flush());
  EXPECT_TRUE(exists("prog/BRIEF.TXT.J00"));
  // What a save leaves is the file: the journal starts again, empty.
  startJournal(*a->s);
  EXPECT_FALSE(exists("BRIEF.TXT.J00"));
}

}  // namespace
}  // namespace orv
