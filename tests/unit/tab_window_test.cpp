/*
 * Drives the tabulator dialog with scripted keys, and the configured stops without it, and checks
 * that the marks on the ruler and the list of tab stops agree afterwards. A test queues its keys
 * first and then calls tabulatorDialog, which consumes them. A mark at ruler index n is the stop
 * at column n + 1. The list is filled from slot 1, with zeros after the last stop.
 */
#include "textops/tab_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor_fixture.h"
#include "platform/machine/key_notation.h"

namespace orv {
namespace {

class TabWindowTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    s.configRead = true;
    mainScreenColours(15);
    dialogColours();
    plainRuler();
    margins(0, 78);
    setText({""});
    at(1, 2);
  }
  void script(const std::string& keys) { backend.setScript(parseKeyScript(keys)); }
  int marks() const { return static_cast<int>(std::count(s.layout.rulerLine.begin(), s.layout.rulerLine.end(), '\x12')); }
};

TEST_F(TabWindowTest, StopsComeFromTheRulerAloneWithNoStaleEntries) {
  // A stop remembered from a layout line that the ruler no longer shows.
  s.layout.tabStops = {0, 9, 17, 25, 33, 41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  s.layout.rulerLine[8] = '\x12';
  script("Rechts Enter Esc");
  tabulatorDialog(s);
  EXPECT_EQ(s.layout.tabStops[1], 9);
  EXPECT_EQ(s.layout.tabStops[2], 13);
  for (size_t i = 3; i < s.layout.tabStops.size(); ++i) EXPECT_EQ(s.layout.tabStops[i], 0) << i;
  EXPECT_EQ(s.layout.tabStops[0], 0);
  EXPECT_EQ(contextLabel(s.helpTopic), "basix");
}

TEST_F(TabWindowTest, AtMostFifteenStopsAndDelClearsThemAll) {
  std::string keys;
  // The cursor starts at column 12, so fifteen marks fill columns 12 to 26 and the refused one
  // falls on column 27, ruler index 26.
  for (int i = 0; i < 16; ++i) keys += "Enter Rechts ";
  script(keys + "Links Enter Enter Entf Enter Esc");
  tabulatorDialog(s);
  // 15 set; a 16th is refused, also on a second try; Del clears them
  // all, and a new one is set at the cursor.
  EXPECT_EQ(marks(), 1);
  EXPECT_EQ(s.layout.rulerLine[26], '\x12');
  EXPECT_EQ(s.layout.tabStops[1], 27);
  EXPECT_EQ(s.layout.tabStops[2], 0);
}

TEST_F(TabWindowTest, ANewDocumentGetsTheConfiguredStops) {
  s.config.tabStopColumns = {9, 17};
  setConfiguredTabStops(s);
  EXPECT_EQ(marks(), 2);
  EXPECT_EQ(s.layout.rulerLine[8], '\x12');
  EXPECT_EQ(s.layout.tabStops[1], 9);
  EXPECT_EQ(s.layout.tabStops[2], 17);
  EXPECT_EQ(s.layout.tabStops[3], 0);
}

TEST_F(TabWindowTest, CursorStaysOnTheRuler) {
  std::string keys;
  for (int i = 0; i < 15; ++i) keys += "Links ";
  script(keys + "Enter Esc");
  tabulatorDialog(s);
  EXPECT_EQ(s.layout.tabStops[1], 2);
  std::string right;
  for (int i = 0; i < 80; ++i) right += "Rechts ";
  // A fresh ruler drops the mark that the first run left at column 2, which would otherwise still
  // be the first stop.
  s.layout.rulerLine = std::string(80, '~');
  script(right + "Enter Esc");
  tabulatorDialog(s);
  EXPECT_EQ(s.layout.tabStops[1], 79);
}

}  // namespace
}  // namespace orv
