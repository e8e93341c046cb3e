/*
 * Runs the print preview from the page question to the return to text mode. printPreview turns
 * away an adapter it cannot use, copies the margins and page length into a PreviewLayout and lets
 * askFirstPage pick the page. showPages then enters graphics mode, draws the labels once, cuts the
 * stamps and leaves the paging to a PreviewPager, which is drawn once for each page turn. The
 * document's text is only read on the way.
 */
#include "print/preview.h"

#include <optional>
#include <string>

#include "core/string_helpers.h"
#include "platform/picture/console_font.h"
#include "platform/disk/dos_path.h"
#include "platform/machine/keys.h"
#include "platform/picture/png_image.h"
#include "print/preview_page.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/edit_field.h"
#include "ui/key_wait.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr int kAccent = 14;
constexpr int kLabel = 7;

std::string number(long n) { return " " + std::to_string(n); }

// The graphics mode leaves with the preview, also when the terminal is
// lost on the way.
struct GraphicsModeGuard {
  // Held by reference: the machine must outlive the guard, whose destructor runs on Esc and on an
  // exception alike.
  Machine& m;
  ~GraphicsModeGuard() { m.textMode(); }
};

// The page prompt; 0 after Esc.
int askFirstPage(EditorState& s, int pages) {
  Screen& sc = s.screen();
  const std::string text = "  Seitenvorschau beginnend mit Seite (1-" + std::to_string(pages) + "):  1      ";
  // The last character that is not blank is the suggested 1, and the field is placed by it. A
  // longer page count moves the field along: with 120 pages it starts two columns further right
  // than with 9.
  const int fieldCol = 5 + static_cast<int>(text.find_last_not_of(' ') + 1);
  const Box box = messageBox(7, static_cast<int>(text.size()));
  const int row = box.top + 1;
  // The close box is the one place to click.
  DialogScope scope(s, ScreenContext::Preview, {zoneOver(box.closeBox(), keys::kEsc)});
  for (;;) {
    sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
    drawBoxFrame(s, box);
    sc.printAt(box.top, box.closeBox().left, "[\xF0]");
    sc.printAt(row, box.left + 2, text);
    sc.printAt(row, fieldCol, std::string(5, ' '));
    const EditFieldResult r = editField(s, row, fieldCol, 5, "1", "0123456789");
    if (r.cancelled) return 0;
    // An empty field counts as page 0, so it gets the same beep and new question as a number above
    // the page count; std::stol would throw on an empty string.
    const long page = r.value.empty() ? 0 : std::stol(r.value);
    if (page >= 1 && page <= pages) return static_cast<int>(page);
    s.machine.backend.beep();
  }
}

void drawLabels(GraphicsScreen& g, const EditorState& s, const PreviewLayout& layout) {
  g.printText(2, 53, "ORVELL-EDT - Editor", kAccent);
  g.printText(4, 50, "S E I T E N V O R S C H A U", kAccent);
  g.printText(7, 51, "linker Rand :", kLabel);
  g.printText(8, 50, "rechter Rand :", kLabel);
  g.printText(9, 51, "oberer Rand : ", kLabel);
  g.printText(11, 52, "Zeilen pro Seite :", kLabel);
  g.printText(13, 51, "Anzahl der Seiten :", kLabel);
  g.printText(14, 50, "Vorschau auf Seite :", kLabel);
  g.printText(18, 48, "Vorw\x84rts bl\x84ttern mit", kLabel);
  // The literal is split after \x81 because the c that follows is a hex digit and would be read as
  // part of the escape.
  g.printText(20, 47, "R\x81""ckw\x84rts bl\x84ttern mit", kLabel);
  g.printText(22, 47, "Seite als PNG-Bild mit", kLabel);
  g.printText(23, 47, "Ende der Seitenvorschau mit", kLabel);
  g.printText(7, 65, number(s.layout.leftMargin), kAccent);
  g.printText(8, 65, number(s.layout.rightMargin), kAccent);
  g.printText(9, 65, number(s.layout.topMargin), kAccent);
  g.printText(11, 71, number(s.layout.linesPerPage), kAccent);
  g.printText(13, 71, number(layout.pageCount()), kAccent);
  g.printText(18, 71, "Bild \x19", kAccent);
  g.printText(20, 71, "Bild \x18", kAccent);
  g.printText(22, 76, "P", kAccent);
  g.printText(23, 76, "Esc", kAccent);
}

void savePageImage(EditorState& s, GraphicsScreen& g, int page) {
  const std::string path = previewImagePath(s.doc.path, page);
  // What an earlier P said beside the page is no part of this picture.
  const std::string blank(33, ' ');
  g.printText(15, 47, blank, kLabel);
  g.printText(16, 47, blank, kLabel);
  // The picture shows the screen, its text in the console's own font;
  // without that font it still shows everything but the text.
  const std::optional<ConsoleFont> font = loadConsoleFont(kPcConsoleFont);
  const int err = writePng(s.machine.drives, path, font ? rgbImageWithText(g, *font) : rgbImage(g));
  if (err == 0) {
    // The message is drawn only after the picture is written, so it stays out of the file. Both
    // texts are cut to 33 columns, the width that the blanks above wipe at the next P.
    g.printText(15, 47, "Seite gespeichert als", kLabel);
    g.printText(16, 47, fitText(path, 33), kAccent);
  } else {
    g.printText(15, 47, "Seite nicht gespeichert:", kLabel);
    g.printText(16, 47, fitText(runtimeErrorMessage(err), 33), kAccent);
  }
}

void showPages(EditorState& s, GraphicsMode mode, const PreviewLayout& layout, int page) {
  Machine& m = s.machine;
  GraphicsScreen& g = m.graphicsMode(mode);
  GraphicsModeGuard guard{m};
  drawLabels(g, s, layout);
  // Cutting the stamps leaves a small block on the screen, inside the page area; the first draw of
  // the page paints over it.
  const PreviewStamps stamps = prepareStamps(g);
  PreviewPager pager(layout, page);
  const auto lineText = [&](int32_t n) { return previewCodes(s.text.charset(), s.text.line(n)); };
  // Drawing moves the pager on to the lines that follow, so a second draw without a page turn
  // would show the wrong part. Only a paging key therefore leaves the inner loop; P and other keys
  // just wait for the next one.
  for (;;) {
    pager.draw(g, stamps, lineText);
    // The two blanks wipe digits of a longer number, as when PgDn goes from page 120 back to page
    // 1.
    g.printText(14, 71, number(pager.page()) + "  ", kAccent);
    for (;;) {
      const KeyCode key = waitForKeyboard(s);
      if (key == keys::kEsc) return;
      if (key == keys::kPageDown) {
        pager.pageDown();
        break;
      }
      if (key == keys::kPageUp) {
        pager.pageUp();
        break;
      }
      if (key == "P" || key == "p") savePageImage(s, g, pager.page());
    }
  }
}

}  // namespace

std::string previewImagePath(const std::string& docPath, int page) {
  // For ".PROFIL" and page 3 the stem has no file name, so the whole path is used and the result
  // is ".PROFIL-S3.png".
  const std::string stem = dosStem(docPath);
  // A name that is all extension (".PROFIL") keeps it: nothing would be left.
  return (dosFileName(stem).empty() ? docPath : stem) + "-S" + std::to_string(page) + ".png";
}

void printPreview(EditorState& s) {
  const BiosFacts bios = s.machine.backend.bios();
  // Port 3D4h is the colour CRTC address, and characters 8 lines high there mean a CGA text mode.
  if (bios.crtcPort == 0x3D4 && bios.charHeight == 8) {
    showError(s, " Vorschau ist mit dieser Grafikkarte nicht m\x94glich  -- Taste dr\x81""cken -- ");
    return;
  }
  // Port 3B4h is the address of a monochrome adapter; anything else that got this far is drawn in
  // 16 colours.
  const GraphicsMode mode = bios.crtcPort == 0x3B4 ? GraphicsMode::Hercules : GraphicsMode::Ega16;
  PreviewLayout layout;
  layout.leftMargin = s.layout.leftMargin;
  layout.rightMargin = s.layout.rightMargin;
  layout.topMargin = s.layout.topMargin;
  layout.linesPerPage = s.layout.linesPerPage;
  layout.lineCount = s.text.lineCount();

  // The clock flag is off while the preview has the screen and gets its old value back only after
  // the dialog scope has closed, also when the page question ends with Esc.
  const bool clockWasOn = s.clockOn;
  s.clockOn = false;
  {
    // The pages take the whole screen; the keyboard alone turns them.
    DialogScope scope(s, ScreenContext::Preview, {}, {1, 25});
    const int page = askFirstPage(s, layout.pageCount());
    if (page > 0) showPages(s, mode, layout, page);
  }
  s.clockOn = clockWasOn;
}

}  // namespace orv
