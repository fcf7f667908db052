/*
 * Test double for rr::KeepAwake whose calls end up as text to compare.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "launcher/keep_awake.h"

// Records each hold and release, in order.
class FakeKeepAwake : public rr::KeepAwake {
  public:
    void hold() override {
        std::lock_guard lock(mutex_);
        calls.push_back("hold");
    }

    void release() override {
        std::lock_guard lock(mutex_);
        calls.push_back("release");
    }

    // Public and read without the lock, so read it once no thread still appends.
    std::vector<std::string> calls;

  private:
    std::mutex mutex_;
};
