#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <set>

#include "core/journal.h"
#include "edit/undo.h"
#include "core/journal_records.h"
#include "files/document_format.h"
#include "files/document_lines.h"
#include "files/journal_recovery.h"
#include "platform/disk/file_stamp.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/crc32.h"
#include "platform/machine/machine.h"
#include "platform/machine/sealed_text.h"
#include "scratch_fs.h"
#include "textops/replace.h"
#include "ui/key_wait.h"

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

// The frames of a journal: where each record starts and ends.
std::vector<std::pair<size_t, size_t>> framesOf(const std::string& bytes) {
  std::vector<std::pair<size_t, size_t>> frames;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint32_t length = 0;
    for (int k = 3; k >= 0; --k) length = length << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    if (at + 8 + length > bytes.size()) break;
    frames.emplace_back(at, at + 8 + length);
    at += 8 + length;
  }
  return frames;
}

// The sum of the record at start made right again, as one who changes a
// byte on purpose would.
void resum(std::string& bytes, size_t start, size_t end) {
  const uint32_t sum = crc32(std::string_view(bytes).substr(start + 8, end - start - 8));
  for (int k = 0; k < 4; ++k) bytes[start + 4 + static_cast<size_t>(k)] = static_cast<char>(sum >> (8 * k));
}

TEST(JournalRecords, SealedRecordsOpenOnlyWithTheirKeyInTheirOrder) {
  unsigned char salt[kSealSaltSize] = {7, 1, 2, 3};
  const std::optional<SealKey> key = deriveSealKey("geheim", salt, 1000);
  const std::optional<SealKey> other = deriveSealKey("anders", salt, 1000);
  ASSERT_TRUE(key && other);
  JournalHead head = someHead();
  head.sealing = journalSealing(head, salt, 1000, *key);
  ASSERT_FALSE(head.sealing.empty());
  std::string bytes = journalHeadRecord(head);
  // Two runs of the editor on the journal: each its own random part.
  for (int run = 0; run < 2; ++run) {
    std::optional<JournalSeal> seal = journalSeal(head, *key);
    ASSERT_TRUE(seal);
    for (const JournalEdit& e : kEdits) {
      EditRecordWriter w(bytes, e.first, e.removed, e.lineCount, static_cast<int32_t>(e.lines.size()), &*seal);
      for (size_t k = 0; k < e.lines.size(); ++k)
        w.line(e.lines[k], {}, std::count(e.softEnds.begin(), e.softEnds.end(), static_cast<int32_t>(k)) > 0);
      ASSERT_TRUE(w.finish());
    }
  }
  for (const JournalEdit& e : kEdits)
    for (const std::string& l : e.lines)
      if (!l.empty()) {
        EXPECT_EQ(bytes.find(l), std::string::npos) << l;
      }
  const auto frames = framesOf(bytes);
  ASSERT_EQ(frames.size(), 7u);
  // No nonce twice (it stands behind the record's tag byte).
  std::set<std::string> nonces;
  for (size_t r = 1; r < frames.size(); ++r) nonces.insert(bytes.substr(frames[r].first + 9, kSealNonceSize));
  EXPECT_EQ(nonces.size(), 6u);

  std::vector<JournalEdit> all = kEdits;
  all.insert(all.end(), kEdits.begin(), kEdits.end());
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
    const SealKey* key;
    size_t edits;  // read whole before the first refused or torn record
    bool refused;
  } cases[] = {
      {"all of it", [&] { return bytes; }, &*key, 6, false},
      {"another password", [&] { return bytes; }, &*other, 0, true},
      {"no key", [&] { return bytes; }, nullptr, 0, true},
      {"a changed byte in the fourth record, its sum made right",
       [&] {
         std::string b = bytes;
         b[frames[4].first + 30] ^= 1;
         resum(b, frames[4].first, frames[4].second);
         return b;
       },
       &*key, 3, true},
      {"the second and third records swapped",
       [&] {
         return bytes.substr(0, frames[2].first) + bytes.substr(frames[3].first, frames[3].second - frames[3].first) +
                bytes.substr(frames[2].first, frames[2].second - frames[2].first) + bytes.substr(frames[3].second);
       },
       &*key, 1, true},
      {"the second run's first record left out",
       [&] { return bytes.substr(0, frames[4].first) + bytes.substr(frames[5].first); }, &*key, 3, true},
      {"the last record cut short", [&] { return bytes.substr(0, bytes.size() - 5); }, &*key, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JournalContents got = readJournalRecords(c.bytes(), {}, c.key);
    ASSERT_TRUE(got.head);
    EXPECT_EQ(got.edits, std::vector<JournalEdit>(all.begin(), all.begin() + static_cast<long>(c.edits)));
    EXPECT_EQ(got.refused, c.refused);
    EXPECT_EQ(got.damaged, c.edits < 6);
  }
}

// A batch record of pieces, as the editor writes a command's changes.
std::string batchRecord(const std::vector<JournalEdit>& pieces) {
  std::string out;
  BatchRecordWriter w(out);
  for (const JournalEdit& e : pieces) {
    w.piece(e.first, e.removed);
    for (size_t k = 0; k < e.lines.size(); ++k)
      w.line(e.lines[k], {}, std::count(e.softEnds.begin(), e.softEnds.end(), static_cast<int32_t>(k)) > 0);
    w.setLineCount(e.lineCount);
  }
  w.finish();
  return out;
}

TEST(JournalRecords, ABatchRecordIsReadWholeOrNotAtAll) {
  // A journal of an earlier version's record, then a big batch (a command
  // over many lines), then a small one.
  std::vector<JournalEdit> big = {{3, 2, 9000, {}, {}}, {9001, 0, 9001, {"dahinter"}, {}}, {1, 1, 9001, {"oben"}, {}}};
  for (int n = 0; n < 9000; ++n) big[0].lines.push_back("Zeile " + std::to_string(n) + " nach dem Ersetzen");
  big[0].softEnds = {0, 17, 8999};
  const std::vector<JournalEdit> small = {{2, 0, 9002, {"zum Schluss"}, {}}};
  const std::string head = journalHeadRecord(someHead());
  const std::string old = editRecord(kEdits[0]);
  const std::string bigRecord = batchRecord(big);
  const std::string bytes = head + old + bigRecord + batchRecord(small);
  const size_t bigAt = head.size() + old.size(), bigEnd = bigAt + bigRecord.size();

  std::vector<JournalEdit> all = {kEdits[0]};
  all.insert(all.end(), big.begin(), big.end());
  all.insert(all.end(), small.begin(), small.end());
  const JournalContents whole = readJournalRecords(bytes);
  EXPECT_EQ(whole.edits, all);
  EXPECT_FALSE(whole.damaged);

  struct Case {
    const char* what;
    std::string bytes;
    size_t edits;  // whole before what was dropped
    bool refused;
  } cases[] = {
      {"cut inside the big record's frame", bytes.substr(0, bigAt + 5), 1, false},
      {"cut in the middle of the big record", bytes.substr(0, bigAt + bigRecord.size() / 2), 1, false},
      {"cut a byte before the big record's end", bytes.substr(0, bigEnd - 1), 1, false},
      {"cut inside the small one", bytes.substr(0, bytes.size() - 3), 4, false},
      {"a byte of the big record's lines changed",
       [&] {
         std::string b = bytes;
         b[bigAt + bigRecord.size() / 3] ^= 0x20;
         return b;
       }(),
       1, true},
      {"the big record's sum made right over a piece that runs past the end",
       [&] {
         std::string b = bytes;
         // The first piece's count of lines, one too many.
         b[bigAt + 9 + 12] = static_cast<char>(b[bigAt + 9 + 12] + 1);
         resum(b, bigAt, bigEnd);
         return b;
       }(),
       1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JournalContents got = readJournalRecords(c.bytes);
    ASSERT_TRUE(got.head);
    EXPECT_EQ(got.edits, std::vector<JournalEdit>(all.begin(), all.begin() + static_cast<long>(c.edits)));
    EXPECT_TRUE(got.damaged);
    EXPECT_EQ(got.refused, c.refused);
    EXPECT_EQ(got.wholeBytes, c.edits == 1 ? bigAt : bigEnd);
  }
}

TEST(JournalRecords, AChangeOfMoreLinesThanATextHoldsStaysWithinIt) {
  // Whole and summed right, yet naming lines no text has (a planted or
  // damaged file): made again as far as the text reaches.
  const JournalContents c = readJournalRecords(journalHeadRecord(someHead()) +
                                               batchRecord({{2, INT32_MAX, 2, {"neu"}, {}}}));
  ASSERT_EQ(c.edits.size(), 1u);
  Document d;
  d.reset(10);
  for (int32_t n = 1; n <= 3; ++n) d.setLine(n, "Zeile " + std::to_string(n));
  d.extendTo(3);
  applyJournalEdits(d, c.edits);
  ASSERT_EQ(d.lineCount(), 2);
  EXPECT_EQ(std::string(d.line(1)), "Zeile 1");
  EXPECT_EQ(std::string(d.line(2)), "neu");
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
  // aes: the configuration seals protected texts with AES.
  std::unique_ptr<Editor> editor(const std::string& password = "", bool aes = false) {
    auto e = std::make_unique<Editor>();
    MachineSetup setup;
    setup.environment["ORVELLED_DRIVES"] = "D=" + root_ + ";P=" + root_ + "/prog";
    setup.hostCwd = root_;
    e->machine = std::make_unique<Machine>(e->backend, setup);
    e->machine->textBudget = int64_t{64} << 20;
    e->machine->sealIterations = 1000;
    e->machine->drives.selectDrive('D');
    e->s = std::make_unique<EditorState>(*e->machine);
    EditorState& s = *e->s;
    s.configRead = true;
    s.config.strongProtection = aes;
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

  // A journalled session that typed into the text and was then killed;
  // states gets the text after each change.
  Lines killedSession(const std::string& password = "", bool aes = false, std::vector<Lines>* states = nullptr) {
    auto a = editor(password, aes);
    startJournal(*a->s);
    Document& d = a->s->text;
    const std::function<void()> edits[] = {
        [&] { d.setLine(1, "EINS"); },
        [&] { d.insertLine(2, "eine neue Zeile"); },
        [&] { d.splitLine(4, 2); },
        [&] { d.deleteLines(1, 1); },
    };
    // Each edit a key: the key wait behind it hands its record on.
    for (const auto& edit : edits) {
      edit();
      serviceJournal(*a->s, false);
      if (states) states->push_back(text(*a->s));
    }
    EXPECT_TRUE(a->s->journal.flush());
    return text(*a->s);
  }

  // offerJournal answered with keys, one a character; what the screen
  // showed stays in rows.
  void offer(Editor& e, const std::string& keys) {
    for (char k : keys) e.backend.pushKey(KeyEvent{std::string(1, k), 0});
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
    // Commands of one edit or of several: a key wait hands each on.
    if (rng() % 3 == 0) serviceJournal(*a->s, false);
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

// The file's text with the journal's edits made again.
Lines replayed(const Lines& file, const std::string& journal, int32_t room = 1000) {
  Document d;
  d.reset(static_cast<int32_t>(file.size()) + room);
  for (size_t i = 0; i < file.size(); ++i) d.setLine(static_cast<int32_t>(i + 1), file[i]);
  d.extendTo(static_cast<int32_t>(file.size()));
  applyJournalEdits(d, readJournalRecords(journal).edits);
  Lines got;
  for (int32_t k = 1; k <= d.lineCount(); ++k) got.push_back(d.line(k));
  return got;
}

TEST_F(JournalTest, AReplaceAllJournalsAFewRecordsOfItsOwnSize) {
  // A text with matches on most of its lines; the journal of replacing all
  // of them has as many records for 3000 lines as for 300.
  for (int count : {300, 3000}) {
    SCOPED_TRACE(count);
    std::string file;
    for (int n = 0; n < count; ++n) file += n % 7 == 3 ? "Zahl " + std::to_string(n) + "\r\n" : "Zeile " + std::to_string(n) + " mit e und ee\r\n";
    writeBytes(host("BRIEF.TXT"), file);
    const Lines before = fileLines();
    auto a = editor();
    EditorState& s = *a->s;
    startJournal(s);
    ASSERT_TRUE(s.journal.flush());
    const size_t headBytes = readBytes(host("BRIEF.TXT.J00")).size();
    startUndoHistory(s);
    s.search.searchTerm = "e";
    s.search.replaceText = "E";
    a->backend.setScript(parseKeyScript("Enter Enter N"));
    beginUndoStep(s, false);
    replaceDialog(s);
    endUndoStep(s);
    ASSERT_TRUE(s.journal.flush());
    const std::string journal = readBytes(host("BRIEF.TXT.J00"));
    EXPECT_EQ(framesOf(journal).size(), 2u);  // the head and the command
    size_t changed = 0, lines = 0;
    for (int32_t n = 1; n <= s.text.lineCount(); ++n)
      if (s.text.line(n) != before[static_cast<size_t>(n - 1)]) changed += s.text.length(n), ++lines;
    ASSERT_GT(lines, static_cast<size_t>(count) / 2);
    // The changed lines and their lengths, and little besides.
    EXPECT_LT(journal.size() - headBytes, changed + 8 * lines + 100);
    EXPECT_EQ(replayed(before, journal), text(s));
    // One undo step takes it all back, journalled as well.
    undoStep(s);
    ASSERT_TRUE(s.journal.flush());
    EXPECT_EQ(text(s), before);
    EXPECT_EQ(replayed(before, readBytes(host("BRIEF.TXT.J00"))), before);
    s.journal.removeFile();
  }
}

TEST_F(JournalTest, ACommandBiggerThanARecordGoesOnInTheNext) {
  const std::string line(100, 'x');
  const size_t many = DocumentJournal::kRecordBytes * 5 / 2 / line.size();
  const struct {
    const char* what;
    std::function<void(Document&)> edit;
  } cases[] = {
      // Lines enough for two and a half records, in place of the second.
      {"one change of many lines",
       [&](Document& d) {
         LineList block;
         for (size_t k = 0; k < many; ++k) block.add(line + std::to_string(k));
         d.replaceLines(2, 1, block);
       }},
      // Each edit makes the text longer: every record ends where it did.
      {"many changes of a line each", [&](Document& d) {
         for (size_t k = 0; k < many; ++k) d.insertLine(static_cast<int32_t>(k) + 2, line + std::to_string(k));
       }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(host("BRIEF.TXT.J00"));
    auto a = editor();
    EditorState& s = *a->s;
    const Lines file = fileLines();
    s.text.reset(200000);
    for (size_t i = 0; i < file.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), file[i]);
    s.text.extendTo(static_cast<int32_t>(file.size()));
    startJournal(s);
    ASSERT_TRUE(s.journal.flush());
    c.edit(s.text);
    s.text.setLine(1, "danach");
    ASSERT_TRUE(s.journal.flush());
    const std::string journal = readBytes(host("BRIEF.TXT.J00"));
    const auto frames = framesOf(journal);
    EXPECT_EQ(frames.size(), 4u);
    for (size_t k = 1; k < frames.size(); ++k)
      EXPECT_LT(frames[k].second - frames[k].first, DocumentJournal::kRecordBytes + 4096);
    // (Compared whole: a difference would print all of them.)
    EXPECT_TRUE(replayed(file, journal, 200000) == text(s));
    // Torn inside the last: the text as the records before it left it,
    // every line where it belongs.
    const Lines part = replayed(file, journal.substr(0, frames[3].first + 1000), 200000);
    ASSERT_GE(part.size(), file.size());
    EXPECT_EQ(part.front(), file.front());
    EXPECT_EQ(part.back(), file.back());
    EXPECT_EQ(part[1], line + "0");
    s.journal.removeFile();
  }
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

// A disk that holds the journal's writer in one kind of call until it is
// let go; the editor's own thread meanwhile goes on.
class HeldDisk {
 public:
  explicit HeldDisk(HostCall held) : held_(held) {}
  FaultInjector injector() {
    return [this](HostCall c) {
      if (c == held_) hold();
      return 0;
    };
  }
  bool waitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kGuard, [&] { return holding_; });
  }
  bool holding() {
    std::unique_lock<std::mutex> lock(mutex_);
    return holding_;
  }
  void release() {
    std::unique_lock<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Whether a held call gave up waiting: then someone waited for it.
  bool gaveUp() {
    std::unique_lock<std::mutex> lock(mutex_);
    return gaveUp_;
  }

 private:
  // Only a guard against a hang: a call is let go long before.
  static constexpr std::chrono::seconds kGuard{60};
  HostCall held_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false, released_ = false, gaveUp_ = false;

  void hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (released_) return;
    holding_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kGuard, [&] { return released_; })) gaveUp_ = true;
    holding_ = false;
  }
};


TEST_F(JournalTest, KeysGoOnWhileTheDiskTakesItsTimeOverAFlush) {
  auto a = editor();
  EditorState& s = *a->s;
  const Lines file = fileLines();
  startJournal(s);
  ASSERT_TRUE(s.journal.waitHead());
  HeldDisk disk(HostCall::Flush);
  a->machine->drives.injectFault = disk.injector();
  s.text.setLine(1, "vor dem Halt");
  s.lastKeyTime = a->machine->steadySeconds();
  a->backend.advance(DocumentJournal::kIdle + 0.1);
  s.journal.service(true, s.lastKeyTime);
  ASSERT_TRUE(disk.waitHeld());  // the writer is in its flush now
  // Keys are read and their changes journalled; the journal is due again
  // and again, and nothing of that waits for the disk.
  for (int k = 0; k < 5; ++k) {
    a->backend.pushKey(KeyEvent{"x", 0});
    EXPECT_EQ(readKey(s), KeyCode(1, 'x'));
    s.text.setLine(2, "Taste " + std::to_string(k));
    a->backend.advance(0.4);
    serviceJournal(s, false);
  }
  EXPECT_TRUE(disk.holding());
  disk.release();
  ASSERT_TRUE(s.journal.flush());
  a->machine->drives.injectFault = nullptr;
  EXPECT_FALSE(disk.gaveUp());
  EXPECT_EQ(replayed(file, readBytes(host("BRIEF.TXT.J00"))), text(s));
}

TEST_F(JournalTest, AFatalSignalWritesWhatTheWriterHasNotAndNothingTwice) {
  // A fatal signal's handler runs in a child: its writer's thread does not
  // go on there, as it would not in a dying editor that was held.
  struct Case {
    const char* what;
    HostCall held;    // where the writer is held with the second change
    size_t recorded;  // changes in the file after the handler
  } cases[] = {
      // The second change is written, its flush waits: the handler adds
      // the third behind it.
      {"writer in its flush", HostCall::Flush, 3},
      // The second change is the writer's to write: the handler may not
      // put the third before it, and writes nothing.
      {"writer in its write", HostCall::Write, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(host("BRIEF.TXT.J00"));
    auto a = editor();
    EditorState& s = *a->s;
    startJournal(s);
    s.text.setLine(1, "erste");
    ASSERT_TRUE(s.journal.flush());
    HeldDisk disk(c.held);
    a->machine->drives.injectFault = disk.injector();
    s.text.setLine(2, "zweite");
    s.lastKeyTime = a->machine->steadySeconds();
    a->backend.advance(DocumentJournal::kIdle + 0.1);
    s.journal.service(true, s.lastKeyTime);
    ASSERT_TRUE(disk.waitHeld());
    s.text.setLine(3, "dritte");
    serviceJournal(s, false);  // the key wait after it
    // A command at work when the signal comes is not in the journal: the
    // text comes back as it stood before it.
    s.text.setLine(4, "vierte");
    const pid_t child = ::fork();
    if (child == 0) {
      flushJournalOnCrash();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const JournalContents got = readJournalRecords(readBytes(host("BRIEF.TXT.J00")));
    EXPECT_EQ(got.edits.size(), c.recorded);
    EXPECT_FALSE(got.damaged);
    for (size_t k = 0; k < got.edits.size(); ++k) EXPECT_EQ(got.edits[k].first, static_cast<int32_t>(k + 1));
    disk.release();
    a->s->journal.waitWritten();
    a->machine->drives.injectFault = nullptr;
  }
}

TEST_F(JournalTest, AnAesSealedTextsJournalIsSealedWithAes) {
  std::vector<Lines> states;
  const Lines typed = killedSession("geheim", true, &states);
  const std::string bytes = readBytes(host("BRIEF.TXT.J00"));
  for (const char* plain : {"EINS", "eine neue Zeile", "drei"}) EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
  const JournalContents unopened = readJournalRecords(bytes);
  ASSERT_TRUE(unopened.head);
  EXPECT_FALSE(unopened.head->sealing.empty());
  EXPECT_TRUE(unopened.head->passwordCheck.empty());  // no line cipher beside it
  EXPECT_TRUE(unopened.edits.empty());

  const auto frames = framesOf(bytes);
  ASSERT_EQ(frames.size(), 5u);
  struct Case {
    const char* what;
    std::string journal;
    std::string password;
    std::string keys;  // the answer, and a key for a note
    Lines text;
    const char* note;  // on row 18 after the answer; null: none
  } cases[] = {
      {"as it was written", bytes, "geheim", "J", typed, nullptr},
      {"another password", bytes, "anders", " ", fileLines(), "Journal passt nicht, aufbewahrt: BRIEF.TXT.J01"},
      {"a changed byte in the last record, its sum made right",
       [&] {
         std::string b = bytes;
         b[frames[4].second - 20] ^= 4;
         resum(b, frames[4].first, frames[4].second);
         return b;
       }(),
       "geheim", "J ", states[2], "Ein Teil des Journals war besch\x84" "digt und fehlt"},
      {"the last record cut short", bytes.substr(0, bytes.size() - 3), "geheim", "J", states[2], nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(host("BRIEF.TXT.J01"));
    writeBytes(host("BRIEF.TXT.J00"), c.journal);
    auto b = editor(c.password, true);
    offer(*b, c.keys);
    EXPECT_EQ(text(*b->s), c.text);
    if (c.note) {
      EXPECT_NE(row(*b, 18).find(c.note), std::string::npos) << row(*b, 18);
    }
    b->s->journal.removeFile();
  }
  // Changes after a J go on in the same journal, sealed under the same key.
  writeBytes(host("BRIEF.TXT.J00"), bytes);
  {
    auto b = editor("geheim", true);
    offer(*b, "J");
    b->s->text.setLine(1, "weiter");
    ASSERT_TRUE(b->s->journal.flush());
  }
  auto c = editor("geheim", true);
  offer(*c, "J");
  Lines expected = typed;
  expected[0] = "weiter";
  EXPECT_EQ(text(*c->s), expected);
}

}  // namespace
}  // namespace orv
