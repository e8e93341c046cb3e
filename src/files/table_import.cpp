#include "files/table_import.h"

#include "core/display.h"
#include "core/string_helpers.h"
#include "files/document_lines.h"
#include "files/file_names.h"
#include "files/file_selector.h"
#include "files/table_parse.h"
#include "platform/disk/dos_path.h"
#include "platform/disk/files.h"
#include "platform/machine/keys.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

constexpr int kLeft = 5;
// Open at the bottom: the wait box comes under it.
constexpr Box kBox{6, kLeft, 69, 5};
constexpr Box kNameField = kBox.part(3, 2, 65);
constexpr Box kWaitBox{11, kLeft, 52, 3};
const char* const kNotFound = "  Diese Datei finde ich nicht   -- Taste dr\x81" "cken --  ";
const char* const kTooLong = "  Der Text w\x81rde zu lang werden  -- Taste dr\x81" "cken --  ";
const char* const kNoTable = "  Das ist keine ZIFFRANO - Tabelle   -- Taste dr\x81" "cken --  ";

// Prefers the ZIFFRANO directory at the root of the document's own drive; without one the
// document's directory is offered.
std::string initialName(EditorState& s) {
  const std::string& dir = s.doc.dir;
  const std::string drive = dosDrive(dir);
  if (directoryExists(s.machine.drives, drive + "\\ziffrano")) return drive + "\\ZIFFRANO\\";
  // A prefix to type a name behind, and the directory the selector lists.
  return joinDosPath(dir, "");
}

ClickZones drawDialog(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.color(c.colorDialogFg, c.colorDialogBg);
  sc.printAt(kBox.top, kBox.left, " \xDA" + std::string(65, '\xC4') + "\xB7 ");
  sc.printAt(kBox.top, kBox.closeBox().left, "[\xF0]");
  sc.printAt(kBox.top + 1, kBox.left, " \xB3 Laden einer ZIFFRANO - Tabelle" + std::string(34, ' ') + "\xBA ");
  sc.printAt(kBox.top + 2, kBox.left, " \xC3" + std::string(65, '\xC4') + "\xB6 ");
  for (int r = kBox.top + 3; r <= kBox.bottom(); ++r) sc.printAt(r, kBox.left, " \xB3" + std::string(65, ' ') + "\xBA ");
  KeyCode help = s.config.keyHelp;
  renderKeyName(sc, help, 0, 0);
  const std::string label = " " + help + " - Anzeige der Dateinamen ";
  sc.color(c.colorHotKey, c.colorDialogBg);
  sc.printAt(6, 26, label);
  sc.color(c.colorDialogFg, c.colorDialogBg);
  // A click on the name takes it as it stands.
  PressAt shownName = [](EditorState& st, int row, int) {
    KeyPress p;
    p.fromMouse = true;
    for (int col = kNameField.left; col <= kCols && st.screen().charAt(row, col) != ' '; ++col)
      p.pick += static_cast<char>(st.screen().charAt(row, col));
    if (p.pick.empty()) p.key = keys::kEnter;
    return p;
  };
  return {zoneOver(kBox.closeBox(), keys::kEsc),
          configuredZoneAt(6, 26, 26 + static_cast<int>(label.size()) - 1, &EditorConfig::keyHelp),
          zoneOver(kNameField, shownName)};
}

void drawWaitBox(EditorState& s) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  drawBoxFrame(s, kWaitBox);
  sc.printAt(kWaitBox.top + 1, kWaitBox.left + 2, " Einen Moment bitte ...");
}

}  // namespace

void insertTableRows(EditorState& s, const std::vector<std::string>& rows) {
  std::vector<std::string> lines;
  lines.push_back(" ");
  lines.insert(lines.end(), rows.begin(), rows.end());
  if (rows.size() < static_cast<size_t>(kTableMaxRows)) lines.emplace_back();
  const int32_t at = s.view.curLine;
  LineList table;
  for (const std::string& line : lines) table.add(line);
  // The marked lines keep their text: the block moves down with it.
  s.text.insertLines(at, std::move(table));
  s.text.setModified();
}

void importTable(EditorState& s) {
  std::optional<std::vector<std::string>> rows;
  {
    DialogScope scope(s, ScreenContext::TableImport, {}, {kBox.top, kWaitBox.bottom()});
    s.screen().showCursor(false);
    scope.change(ScreenContext::TableImport, drawDialog(s));
    const std::string start = initialName(s);
    s.screen().printAt(kNameField.top, kNameField.left, fitText(start, kNameField.width));
    const NameFieldResult r = nameField(s, start, kNameField.top, kNameField.left, s.colours.colorDialogInput, {.fileMode = true, .chooseFile = selectFile});
    if (r.cancelled || r.text.empty()) return;
    std::string name = normaliseFileName(s, r.text, false, 0, 0);
    if (name.empty()) return;
    if (dosFileName(name).find('.') == std::string::npos) name += ".CAL";
    if (!fileExists(s.machine.drives, name)) {
      showError(s, kNotFound);
      return;
    }
    if (static_cast<int64_t>(s.text.lineCount()) + 101 > s.text.maxLines()) {
      showError(s, kTooLong);
      return;
    }
    drawWaitBox(s);
    std::string bytes;
    if (failed(s, readFileBytes(s.machine.drives, name, bytes, kTableFileBytes))) return;
    // A table exported on Linux is UTF-8; its umlauts go into the text as
    // the characters they are, as in a loaded file, so that the columns
    // stay aligned. A text that keeps its file's UTF-8 sequences takes
    // the sequences; any other text takes "?" for a character it has no
    // code for (in a UTF-8 text: once its code page is full).
    HostTextScan scan;
    scan.feed(bytes.data(), bytes.size());
    if (scan.hasBom()) bytes.erase(0, kUtf8Bom.size());
    if (s.text.charset().isUnicode()) {
      // A UTF-8 text takes the characters as codes of its own.
      Utf8LineDecoder codes(s.text.charset(), true);
      const std::optional<std::string_view> d =
          scan.plainAscii() || scan.readsAsUtf8() ? codes.decode(bytes) : codes.decodeCp437(bytes);
      bytes = std::string(d.value_or(""));
    } else if (scan.encoding() == TextEncoding::Utf8) {
      bytes = utf8LineToCp437(bytes);
    } else if (scan.encoding() == TextEncoding::Utf8Foreign && !s.text.utf8Sequences()) {
      bytes = utf8ToCp437(bytes);
    }
    rows = parseTable(bytes, lineWidth(s));
    if (!rows) {
      showError(s, kNoTable);
      return;
    }
    int64_t chars = 0;
    for (const std::string& row : *rows) chars += static_cast<int64_t>(row.size());
    if (!s.text.roomFor(static_cast<int64_t>(rows->size()) + 2, chars, Document::Keep::reserve)) {
      showError(s, kTooLong);
      return;
    }
  }
  insertTableRows(s, *rows);
  redrawWindow(s);
  drawFrame(s);
}

}  // namespace orv
