// A dictionary read on a thread of its own: reading one takes longer than a
// key may wait, so the editor starts it and goes on, and takes the checker
// once it is there. The checker is then the calling thread's alone.
#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "platform/machine/spell_checker.h"

namespace orv {

class BackgroundDictionary {
 public:
  BackgroundDictionary() = default;
  ~BackgroundDictionary();
  BackgroundDictionary(const BackgroundDictionary&) = delete;
  BackgroundDictionary& operator=(const BackgroundDictionary&) = delete;

  // Starts reading the dictionary of a language ("de_DE"); a second call
  // does nothing.
  void start(const std::string& language);
  bool started() const { return started_; }
  // Whether the reading is over (read or failed); never waits.
  bool done();
  // Waits until the reading is over.
  void finish();
  // The checker once it is read; nullptr while it is being read, when it
  // could not be read, and when it was never started.
  SpellChecker* checker();

 private:
  SpellChecker checker_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  bool started_ = false;
  bool opened_ = false;  // the thread's result, read after the join
};

}  // namespace orv
