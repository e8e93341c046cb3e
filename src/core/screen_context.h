// What the screen shows while the editor waits for a key: the main screen
// or one of the dialogs. A click is translated for the context, and the
// manual knows each context by its label.
#pragma once
#include <string_view>

namespace orv {

enum class ScreenContext {
  MainScreen,
  NameDialog,         // load and save: the name field
  FileSelector,
  LayoutQuestion,     // save the layout line too?
  OverwriteQuestion,  // the J/N questions of saving
  TableImport,
  Search,
  ReplaceMode,        // replace: the texts and "with a question?"
  ReplaceQuestion,    // replace: J/N on the ruler at each match
  BlockMenu,
  BlockInfo,
  FormatMenu,
  Margins,
  Tabulator,
  GraphicsMenu,
  Drawing,            // line graphics drawn with the arrow keys
  PrintDialog,
  Preview,
  Calculator,
  Calendar,
  AsciiTable,
  Launcher,
  InfoScreen,
  Spelling,           // the suggestions for a misspelt word and the notes of spelling
  ManualShort,        // the manual viewer: all of it on one page
  ManualStart,        //   at its first page
  ManualMiddle,
  ManualEnd,          //   at its last page
  Last = ManualEnd,
};

std::string_view contextLabel(ScreenContext context);
// The context a label names; the main screen for a label that names none.
ScreenContext contextNamed(std::string_view label);

}  // namespace orv
