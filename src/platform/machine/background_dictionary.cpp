/*
 * Opens a spell checker on a worker thread and gives it out only after joining that thread.
 */
#include "platform/machine/background_dictionary.h"

namespace orv {

// Destroying a std::thread that is still joinable would terminate the program.
BackgroundDictionary::~BackgroundDictionary() { finish(); }

void BackgroundDictionary::start(const std::string& language) {
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this, language] {
    opened_ = checker_.open(language);
    done_.store(true, std::memory_order_release);
  });
}

bool BackgroundDictionary::done() {
  if (!started_) return true;
  if (!done_.load(std::memory_order_acquire)) return false;
  if (thread_.joinable()) thread_.join();
  return true;
}

void BackgroundDictionary::finish() {
  if (thread_.joinable()) thread_.join();
}

SpellChecker* BackgroundDictionary::checker() {
  // done() must come before opened_, because it joins the worker that writes opened_.
  if (!started_ || !done() || !opened_) return nullptr;
  return &checker_;
}

}  // namespace orv
