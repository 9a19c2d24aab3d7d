// The door's clock: local time of day with hundredths, the date, monotonic
// milliseconds, and the blocking poll every wait goes through. Tests install a
// fake that jumps to the next deadline instead of sleeping.
#pragma once

#include <cstdint>

struct pollfd;

namespace dos {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct Date {
  int year = 1980, month = 1, day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Time() = 0;
  virtual Date Today() = 0;
  virtual int64_t MonotonicMs() = 0;
  // The local time's offset from UTC, in minutes (east positive), now.
  virtual int UtcOffsetMinutes() { return 0; }
  // Seconds since the epoch (UTC), for times a host writes as calendar times.
  // By default the local date and time of day above in the host's time zone,
  // so a fake clock's time of day is the wall time it stands for.
  virtual int64_t UtcSeconds();
  // Blocks like poll(2) until a descriptor is ready or timeout_ms passes
  // (timeout < 0: no timeout). A fake clock advances its time instead of
  // sleeping when nothing is ready.
  virtual int Poll(pollfd* fds, int count, int timeout_ms) = 0;
};

// The clock in use (the system clock unless a test installed another).
Clock& CurrentClock();
// Installs a clock; nullptr restores the system clock. Not owned.
void SetClock(Clock* clock);

// A fake clock for tests: time stands still until advanced; Poll with nothing
// ready advances time by the timeout.
class FakeClock : public Clock {
 public:
  FakeClock(Date date, TimeOfDay time);
  TimeOfDay Time() override;
  Date Today() override;
  int64_t MonotonicMs() override;
  int Poll(pollfd* fds, int count, int timeout_ms) override;
  void Advance(int64_t ms);
  void Set(Date date, TimeOfDay time);
  int64_t polls_with_timeout() const { return polls_with_timeout_; }

 private:
  Date date_;
  int64_t ms_of_day_;  // since midnight
  int64_t mono_ = 0;
  int64_t polls_with_timeout_ = 0;
};

}  // namespace dos
