/*
 * Translates between screen contexts and their text labels, with one switch as the only table: the
 * reverse lookup runs through that switch, so both directions agree as long as no two labels are
 * equal.
 */
#include "core/screen_context.h"

namespace orv {

// The views point at string literals, so they stay valid for the whole run and callers need not
// copy them.
std::string_view contextLabel(ScreenContext context) {
  // No default: a new context without a label is a compile error.
  switch (context) {
    case ScreenContext::MainScreen: return "basix";
    case ScreenContext::NameDialog: return "namen.edi";
    case ScreenContext::FileSelector: return "F1.namen";
    case ScreenContext::LayoutQuestion: return "Lay.speichern";
    case ScreenContext::OverwriteQuestion: return "dat.ueberschr";
    case ScreenContext::TableImport: return "ziff.namen";
    case ScreenContext::Search: return "suchen";
    case ScreenContext::ReplaceMode: return "rueckfrage";
    case ScreenContext::ReplaceQuestion: return "ersetzen";
    case ScreenContext::BlockMenu: return "block";
    case ScreenContext::BlockInfo: return "block.info";
    case ScreenContext::FormatMenu: return "format";
    case ScreenContext::Margins: return "raender";
    case ScreenContext::Tabulator: return "tabulator";
    case ScreenContext::GraphicsMenu: return "grafik";
    case ScreenContext::Drawing: return "zeichnen";
    case ScreenContext::PrintDialog: return "druckdaten";
    case ScreenContext::Preview: return "preview";
    case ScreenContext::Calculator: return "rechner";
    case ScreenContext::Calendar: return "kalender";
    case ScreenContext::AsciiTable: return "ascii.tabelle";
    case ScreenContext::Launcher: return "progr.rufen";
    case ScreenContext::InfoScreen: return "dat.info";
    case ScreenContext::Spelling: return "rechtschreibung";
    case ScreenContext::ManualShort: return "doc.esc";
    case ScreenContext::ManualStart: return "doc.anfang";
    case ScreenContext::ManualMiddle: return "doc.mitte";
    case ScreenContext::ManualEnd: return "doc.ende";
  }
  // Reached only by a value that is no enumerator, such as a cast integer; it then counts as the
  // main screen.
  return "basix";
}

ScreenContext contextNamed(std::string_view label) {
  // Counts on enumerators numbered from 0 without gaps and on Last naming the highest; one placed
  // beyond Last would never be found. "suchen" matches at i = 6, Search.
  for (int i = 0; i <= static_cast<int>(ScreenContext::Last); ++i)
    if (contextLabel(static_cast<ScreenContext>(i)) == label) return static_cast<ScreenContext>(i);
  // The comparison is exact, so an empty label or one in different case ends here too.
  return ScreenContext::MainScreen;
}

}  // namespace orv
