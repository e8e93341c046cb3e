// The backend for a real terminal: ncursesw reads the terminal description
// and the keys, our painter sends the cells of the video memory that
// changed with CP437 glyphs and CGA colours. Also xterm SGR mouse reports,
// cursor shape by DECSCUSR, the size check, and the terminal restored on
// every way out.
#pragma once
#include <memory>

#include "platform/machine/backend.h"

namespace orv {

class TerminalBackend : public Backend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const VideoMemory& video, const CursorState& cursor) override;
  InputEvent poll(int timeoutMs) override;
  MouseState mouse() const override;
  bool mouseAvailable() const override;
  LocalDateTime now() const override;
  double steadySeconds() const override;
  void presentGraphics(const GraphicsScreen& picture) override;
  void endGraphics() override;
  void beep() override;
  void tone(int hz, int ms) override;
  void suspend() override;
  void resume() override;
  int runShell() override;
  BiosFacts bios() const override;
  void setTitle(const std::string& cp437) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Host clock, shared by the terminal backend and the benchmarks.
LocalDateTime hostNow();

}  // namespace orv
