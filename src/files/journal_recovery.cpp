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
  if (!password.empty()) {
    // A protected text never stands plain in its journal.
    t.head.passwordCheck = passwordCheckValue(password);
    const int key = textKey(password);
    t.seal = [key](std::string& out, std::string_view line) { appendEncryptedLine(out, line, key); };
  } else if (s.text.charset().isUnicode()) {
    // A UTF-8 text stands in its journal as its file would hold it: the
    // codes are this session's, the characters are what comes back.
    struct Encoding {
      const CharSet& charset;
      int taken = -1;  // the codes taken when bytes were made
      std::optional<CodeBytes> bytes;
    };
    auto e = std::make_shared<Encoding>(Encoding{s.text.charset(), -1, std::nullopt});
    t.seal = [e](std::string& out, std::string_view line) {
      if (e->taken != e->charset.taken()) {
        e->bytes.emplace(e->charset);
        e->taken = e->charset.taken();
      }
      e->bytes->append(out, line);
    };
  }
  return t;
}

// Whether the journal was made for the file as it was loaded now.
bool madeForThisFile(EditorState& s, const JournalHead& head) {
  const JournalTarget now = targetOf(s);
  if (s.doc.partlyLoaded || head.fileExisted != now.head.fileExisted ||
      head.passwordCheck != now.head.passwordCheck)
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
  const int key = password.empty() ? 0 : textKey(password);
  LineOpener open;
  if (!password.empty()) {
    open = [key](std::string_view sealed) { return decryptLine(std::string(sealed), key); };
  } else if (s.text.charset().isUnicode()) {
    // The journal's UTF-8 in this session's codes.
    auto decoder = std::make_shared<Utf8LineDecoder>(s.text.charset(), true);
    open = [decoder](std::string_view utf8) { return std::string(decoder->decode(utf8).value_or("")); };
  }
  for (const std::string& place : journalPlaces(s)) {
    // Another editor on the same document: its journal is its own.
    if (journalInUse(s.machine.drives, place)) continue;
    const std::optional<std::string> bytes = readJournal(s.machine.drives, place);
    if (!bytes) continue;
    const JournalContents c = readJournalRecords(*bytes, open);
    // Another document's of the same name in the program directory, or no
    // journal at all: not ours to touch.
    if (!c.head || c.head->path != s.doc.path) continue;
    if (c.edits.empty()) {
      deleteFile(s.machine.drives, place);
      continue;
    }
    if (!madeForThisFile(s, *c.head)) {
      const std::string aside = setAside(s, place);
      note(s, aside.empty() ? " Das Journal passt nicht zur Datei und bleibt liegen" + std::string(kPressKey)
                            : " Journal passt nicht, aufbewahrt: " + trimRight(fitText(dosFileName(aside), 18)) +
                                  kPressKey);
      continue;
    }
    if (askYesNo(s, kQuestion, ScreenContext::OverwriteQuestion) == YesNo::Yes) {
      const int32_t fileLines = s.text.lineCount();
      applyJournalEdits(s.text, c.edits);
      s.text.setModified(true);
      drawFrame(s);
      redrawWindow(s);
      drawStatusPath(s);
      if (!s.journal.resume(targetOf(s), place, c.wholeBytes)) {
        // Then a journal of its own, and the old one out of the way, so
        // that the next start finds only the new one.
        setAside(s, place);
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
