// Shared fixture of the terminal tests: a fresh DoorState for a remote caller,
// a fake clock (with events scheduled on its timeline), the fake FOSSIL
// driver, an empty keyboard queue, a clean local screen that shows nothing on
// the real terminal, and a recording of every byte of the local channel.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"
#include "support/halt_code.h"

namespace terminal_test {

// A fake clock on whose timeline things can happen: once the clock has run
// `delay_ms` milliseconds from now the action runs, at the end of the wait
// that got there. Waits jump to their deadline, as on FakeClock.
class ScriptedClock : public dos::FakeClock {
 public:
  ScriptedClock(dos::Date date, dos::TimeOfDay time) : FakeClock(date, time) {}
  void After(int64_t delay_ms, std::function<void()> action) {
    events_.push_back({MonotonicMs() + delay_ms, action});
  }
  int Poll(pollfd* fds, int count, int timeout_ms) override {
    int r = FakeClock::Poll(fds, count, timeout_ms);
    for (auto& e : events_) {
      if (!e.done && MonotonicMs() >= e.at_ms) {
        e.done = true;
        e.action();
      }
    }
    return r;
  }

 private:
  struct Event {
    int64_t at_ms;
    std::function<void()> action;
    bool done = false;
  };
  std::vector<Event> events_;
};

inline dos::TimeOfDay Hms(int h, int m, int s, int hs = 0) { return {h, m, s, hs}; }


class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Door = DoorState();
    Door.LocalMode = false;
    Door.FossilActive = true;  // the port is open, as after OpenPort
    Door.TimeLeft = 60;
    for (int i = 0; i < 21; ++i) SysopKeyTable[i] = KeyTableEntry();
    for (int i = 0; i < 21; ++i) UserKeyTable[i] = KeyTableEntry();
    dos::SetClock(&clock);
    dos::ClearPendingTerminationForTests();
    driver = &fossil::LoadFakeDriver();
    pc::ResetKeyboardForTests();
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    pc::ResetConsoleForTests();
    pc::Video().Clear();
    local.clear();
    RecordLocalChannelForTests(&local);
    SyncClock();
  }

  void TearDown() override {
    RecordLocalChannelForTests(nullptr);
    fossil::LoadDriver(nullptr);
    pc::ResetKeyboardForTests();
    dos::SetClock(nullptr);
  }

  // Marks the current slot and minute as already seen, so the next CheckTime
  // does no slot or minute work unless the clock moves on.
  void SyncClock() {
    dos::TimeOfDay t = clock.Time();
    Door.LastTick = static_cast<uint16_t>((60 * t.minute + t.second) / 5);
    Door.LastMinute = static_cast<uint16_t>(60 * t.hour + t.minute);
  }

  // What the caller and the local channel received since the last Clear.
  const std::string& Sent() const { return driver->sent; }
  void ClearOutput() {
    driver->sent.clear();
    local.clear();
  }

  std::string ScreenLine(int line) const { return pc::Video().LineText(line); }
  // A screen line without its trailing blanks.
  std::string ScreenText(int line) const {
    std::string s = ScreenLine(line);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  ScriptedClock clock{{2024, 3, 14}, Hms(12, 0, 30)};
  fossil::FakeDriver* driver = nullptr;
  std::string local;
};

}  // namespace terminal_test
