// The system clock (local time, monotonic time, poll) and the fake clock
// tests use, which jumps to deadlines instead of sleeping.
#include "platform/dos/clock.h"

#include <poll.h>
#include <sys/time.h>
#include <time.h>

#include <cerrno>

#include "platform/dos/calendar.h"

namespace dos {
namespace {

// Answers every time query and wait through the Clock interface, either from the operating system
// or from numbers a test sets. Callers take CurrentClock(), which hands out whatever g_clock
// points at: the static SystemClock until SetClock replaces it, and again after SetClock(nullptr).
// FakeClock keeps a date, milliseconds since midnight and a monotonic count; Advance moves all
// three together, and its Poll calls Advance when nothing is ready. A wait loop that works out its
// remaining time from MonotonicMs therefore reaches its deadline without sleeping.
class SystemClock : public Clock {
 public:
  // The kit reads the time of day around every line it sends; the broken-down
  // local time is worked out once a second and reused within it.
  TimeOfDay Time() override {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    if (tv.tv_sec != cached_second_) {
      localtime_r(&tv.tv_sec, &cached_tm_);
      cached_second_ = tv.tv_sec;
    }
    return {cached_tm_.tm_hour, cached_tm_.tm_min, cached_tm_.tm_sec,
            static_cast<int>(tv.tv_usec / 10000)};
  }
  Date Today() override {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  }
  int UtcOffsetMinutes() override {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    // tm_gmtoff is in seconds and includes daylight saving when in force: 19800 gives 330 minutes.
    return static_cast<int>(tm.tm_gmtoff / 60);
  }
  int64_t MonotonicMs() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  int Poll(pollfd* fds, int count, int timeout_ms) override {
    return poll(fds, static_cast<nfds_t>(count), timeout_ms);
  }
  int64_t UtcSeconds() override { return static_cast<int64_t>(time(nullptr)); }

 private:
  time_t cached_second_ = -1;
  struct tm cached_tm_ {};
};

SystemClock g_system_clock;
Clock* g_clock = &g_system_clock;

constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

}  // namespace

int64_t Clock::UtcSeconds() {
  const Date date = Today();
  const TimeOfDay time = Time();
  struct tm tm {};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  // -1 leaves mktime to decide whether daylight saving applies on that date; 0 would put summer
  // times off by the saving.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

Clock& CurrentClock() { return *g_clock; }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_system_clock; }

FakeClock::FakeClock(Date date, TimeOfDay time) { Set(date, time); }

// Leaves mono_ alone, so deadlines already reckoned from MonotonicMs still hold after the time of
// day is changed. 13:45:30.25 is stored as 49,530,250.
void FakeClock::Set(Date date, TimeOfDay time) {
  date_ = date;
  ms_of_day_ = ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.hundredths * 10;
}

TimeOfDay FakeClock::Time() {
  int64_t ms = ms_of_day_;
  TimeOfDay t;
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.hundredths = static_cast<int>(ms / 10 % 100);
  return t;
}

Date FakeClock::Today() { return date_; }
int64_t FakeClock::MonotonicMs() { return mono_; }

void FakeClock::Advance(int64_t ms) {
  if (ms <= 0) return;
  mono_ += ms;
  ms_of_day_ += ms;
  // Loops because one step may cross several midnights. The day is raised before the month, so its
  // length is that of the month being left: 2000 ms after 23:59:59.00 on 31 December 1999 is
  // 00:00:01.00 on 1 January 2000.
  while (ms_of_day_ >= kMsPerDay) {
    ms_of_day_ -= kMsPerDay;
    if (++date_.day > DaysInMonth(date_.year, date_.month)) {
      date_.day = 1;
      if (++date_.month > 12) {
        date_.month = 1;
        ++date_.year;
      }
    }
  }
}

int FakeClock::Poll(pollfd* fds, int count, int timeout_ms) {
  // Real descriptors are still asked, but with a timeout of 0; an error returns -1 and moves no
  // time.
  int ready = count > 0 ? poll(fds, static_cast<nfds_t>(count), 0) : 0;
  if (ready == 0 && timeout_ms > 0) {
    ++polls_with_timeout_;
    Advance(timeout_ms);
  }
  return ready;
}

}  // namespace dos
