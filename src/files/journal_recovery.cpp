#include "files/journal_recovery.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "core/display.h"
#include "core/string_helpers.h"
#include "files/document_format.h"
#include "files/document_lines.h"
#include "platform/machine/dos_errors.h"
#include "platform/disk/dos_path.h"
#include "platform/disk/journal_file.h"
#include "platform/disk/private_file.h"
#include "platform/disk/safe_save.h"
#include "ui/key_wait.h"
#include "ui/window_services.h"

namespace orv {

namespace {

const char* const kQuestion =
    " Ungesicherte \x8E" "nderungen aus dem Journal \x81" "bernehmen ?    /   ";
const char* const kPressKey = " -- Taste dr\x81" "cken -- ";
const char* const kRefused = " Ein Teil des Journals war besch\x84" "digt und fehlt -- Taste dr\x81" "cken -- ";

// The lines of a UTF-8 text as its file would hold them: the codes are
// this session's, the characters are what comes back.
LineSealer utf8Lines(EditorState& s) {
  struct Encoding {
    const CharSet& charset;
    int taken = -1;  // the codes taken when bytes were made
    std::optional<CodeBytes> bytes;
  };
  auto e = std::make_shared<Encoding>(Encoding{s.text.charset(), -1, std::nullopt});
  return [e](std::string& out, std::string_view line) {
    if (e->taken != e->charset.taken()) {
      e->bytes.emplace(e->charset);
      e->taken = e->charset.taken();
    }
    e->bytes->append(out, line);
  };
}

// The journal's UTF-8 in this session's codes; none for another text.
LineOpener utf8Opener(EditorState& s) {
  if (!s.text.charset().isUnicode()) return {};
  auto decoder = std::make_shared<Utf8LineDecoder>(s.text.charset(), true);
  return [decoder](std::string_view utf8) { return std::string(decoder->decode(utf8).value_or("")); };
}

JournalTarget targetOf(EditorState& s) {
  JournalTarget t;
  t.places = journalPlaces(s);
  // As private as the document; a new one is the user's own.
  t.mode = fileMode(s.machine.drives, s.doc.path).value_or(0600) & 0777;
  t.head.path = s.doc.path;
  t.head.fileExisted = s.doc.stamp.exists;
  t.head.size = s.doc.stamp.size;
  t.head.modifiedNs = s.doc.stamp.modifiedNs;
  const std::string& password = s.carried.documentPassword;
  if (password.empty() || s.config.strongProtection || s.doc.sealed) {
    // A UTF-8 text stands in its journal as its file would hold it.
    if (s.text.charset().isUnicode()) t.seal = utf8Lines(s);
    // A protected text never stands plain in its journal; one sealed with
    // AES is journalled with AES too, not with the weaker line cipher.
    if (!password.empty()) {
      t.sealPassword = password;
      t.sealIterations = s.machine.sealIterations;
    }
    return t;
  }
  t.head.passwordCheck = passwordCheckValue(password);
  const int key = textKey(password);
  t.seal = [key](std::string& out, std::string_view line) { appendEncryptedLine(out, line, key); };
  return t;
}

// The key a sealed journal's head names, from the document's password;
// none when the head is not sealed or the password is another.
std::optional<SealKey> journalKey(const EditorState& s, const JournalHead& head) {
  unsigned char salt[kSealSaltSize];
  int iterations = 0;
  const std::string& password = s.carried.documentPassword;
  if (password.empty() || !journalSealParameters(head, salt, iterations)) return std::nullopt;
  std::optional<SealKey> key = deriveSealKey(password, salt, iterations);
  if (!key || !journalSeal(head, *key)) return std::nullopt;
  return key;
}

// Whether the journal was made for the file as it was loaded now.
// key: the sealed journal's, when its head is sealed.
bool madeForThisFile(EditorState& s, const JournalHead& head, const std::optional<SealKey>& key) {
  const JournalTarget now = targetOf(s);
  if (s.doc.partlyLoaded || head.fileExisted != now.head.fileExisted) return false;
  const std::string& password = s.carried.documentPassword;
  if (!head.sealing.empty() ? !key
                            : head.passwordCheck != (password.empty() ? std::string() : passwordCheckValue(password)))
    return false;
  if (!head.fileExisted) return true;
  if (head.size != now.head.size || head.modifiedNs != now.head.modifiedNs) return false;
  const std::optional<std::string> host = s.machine.drives.toHost(s.doc.path);
  const std::optional<uint32_t> sum = host ? hostFileChecksum(*host) : std::nullopt;
  return sum && *sum == head.checksum;
}

// J01 .. J99: the first free name; empty when none took it.
std::string setAside(EditorState& s, const std::string& journal) {
  for (int n = 1; n <= 99; ++n) {
    const std::string to = journalName(journal.substr(0, journal.size() - 4), n);
    const int err = renameIfFree(s.machine.drives, journal, to);
    if (err == 0) return to;
    if (err != kFileExists) break;
  }
  return {};
}

void note(EditorState& s, const std::string& text) {
  const SavedRows rows = saveScreenRows(s, 17, 19);
  showMessage(s, text, " Hinweis ", s.colours.colorKeyName, s.colours.colorFrame, 17);
  s.screen().showCursor(false);
  waitForKeyboard(s);
  restoreScreenRows(s, rows, 17);
}

}  // namespace

std::string journalName(const std::string& path, int number) {
  char ext[8];
  std::snprintf(ext, sizeof ext, ".J%02d", number);
  return path + ext;
}

std::vector<std::string> journalPlaces(const EditorState& s) {
  std::vector<std::string> places = {journalName(s.machine.drives.absolute(s.doc.path))};
  const std::string programDir = dosDirectoryOf(s.carried.helpPath);
  if (!programDir.empty()) {
    const std::string there = journalName(joinDosPath(programDir, dosFileName(s.doc.path)));
    if (there != places.front()) places.push_back(there);
  }
  return places;
}

void startJournal(EditorState& s) {
  s.journal.removeFile();
  s.journal.begin(targetOf(s));
}

void offerJournal(EditorState& s) {
  const std::string& password = s.carried.documentPassword;
  const int lineKey = password.empty() ? 0 : textKey(password);
  LineOpener open;
  if (!password.empty())
    open = [lineKey](std::string_view sealed) { return decryptLine(std::string(sealed), lineKey); };
  else
    open = utf8Opener(s);
  for (const std::string& place : journalPlaces(s)) {
    // Another editor on the same document: its journal is its own.
    if (journalInUse(s.machine.drives, place)) continue;
    const std::optional<std::string> bytes = readJournal(s.machine.drives, place);
    if (!bytes) continue;
    JournalContents c = readJournalRecords(*bytes, open);
    // Another document's of the same name in the program directory, or no
    // journal at all: not ours to touch.
    if (!c.head || c.head->path != s.doc.path) continue;
    // A sealed journal is read with its key, derived once for all records;
    // a wrong password leaves it unread.
    std::optional<SealKey> key;
    if (!c.head->sealing.empty()) {
      key = journalKey(s, *c.head);
      if (key) c = readJournalRecords(*bytes, utf8Opener(s), &*key);
    }
    if (c.edits.empty() && !c.refused && (c.head->sealing.empty() || key)) {
      deleteFile(s.machine.drives, place);
      continue;
    }
    if (!madeForThisFile(s, *c.head, key)) {
      const std::string aside = setAside(s, place);
      note(s, aside.empty() ? " Das Journal passt nicht zur Datei und bleibt liegen" + std::string(kPressKey)
                            : " Journal passt nicht, aufbewahrt: " + trimRight(fitText(dosFileName(aside), 18)) +
                                  kPressKey);
      continue;
    }
    if (c.edits.empty()) {
      // Nothing whole to give back: the journal stays for whoever can.
      setAside(s, place);
      note(s, kRefused);
      continue;
    }
    if (askYesNo(s, kQuestion, ScreenContext::OverwriteQuestion) == YesNo::Yes) {
      const int32_t fileLines = s.text.lineCount();
      applyJournalEdits(s.text, c.edits);
      s.text.setModified(true);
      drawFrame(s);
      redrawWindow(s);
      drawStatusPath(s);
      if (c.refused) note(s, kRefused);
      // A refused part is kept aside with the whole journal; the new one
      // goes on from the text as it is.
      if (c.refused || !s.journal.resume(targetOf(s), place, c.wholeBytes, *c.head, key ? &*key : nullptr)) {
        // Then a journal of its own, and the old one out of the way, so
        // that the next start finds only the new one.
        setAside(s, place);
        if (c.refused) startJournal(s);
        s.journal.recordWholeText(fileLines);
      }
      return;
    }
    repaintTextRows(s, 17);
    setAside(s, place);
  }
  startJournal(s);
}

}  // namespace orv
