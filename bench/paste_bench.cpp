// Pasting 10 000 lines (UTF-8 with umlauts, CR LF, some longer than the
// text width) into the headless editor: decoding the bytes the terminal
// sends and inserting them as one paste, re-breaking included.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/app_hooks.h"
#include "core/editor_state.h"
#include "edit/paste.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "platform/terminal/term_paste.h"

using namespace orv;

int main() {
  std::string utf8;
  for (int i = 0; i < 10000; ++i) {
    utf8 += "Zeile " + std::to_string(i) + ": Grüße aus München, äöü ß";
    if (i % 7 == 0) utf8 += " und noch viel mehr Text, der über den rechten Rand hinaus reicht";
    utf8 += "\r\n";
  }
  HeadlessBackend backend;
  MachineSetup setup;
  Machine machine(backend, setup);
  machine.textBudget = int64_t{256} << 20;
  EditorState s(machine);
  installAppHooks(s);
  s.text.reset(1000000);
  s.layout.leftMargin = 0;
  s.layout.rightMargin = 78;
  s.view.curLine = s.view.topLine = 1;
  s.view.curCol = 2;
  s.configRead = true;

  const auto start = std::chrono::steady_clock::now();
  const PastedText text = term::decodePastedText(utf8);
  const auto decoded = std::chrono::steady_clock::now();
  insertPastedText(s, text);
  const auto end = std::chrono::steady_clock::now();
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  std::printf("paste of %zu bytes, 10000 lines -> %d lines: decode %.1f ms, insert %.1f ms, total %.1f ms\n",
              utf8.size(), s.text.lineCount(), ms(start, decoded), ms(decoded, end), ms(start, end));
  return ms(start, end) < 200 ? 0 : 1;
}
