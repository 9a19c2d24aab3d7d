// Reads RFC 3339 times of logoff and counts the minutes left until them.
#include "kit/bbs/logoff_time.h"

#include "platform/dos/calendar.h"

namespace {

// Reads exactly `count` digits at *pos.
bool Digits(const std::string& s, size_t* pos, size_t count, int* value) {
  // The length is tested before any character is read. A failure leaves *pos and *value as they
  // were.
  if (*pos + count > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = s[*pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *pos += count;
  *value = v;
  return true;
}

// Takes one character out of the alternatives in `any_of`. *pos moves on a match alone, so after a
// failed try the caller can test the same character for something else, as the zone part of
// ParseLogoffTime does.
bool Expect(const std::string& s, size_t* pos, const char* any_of) {
  if (*pos >= s.size()) return false;
  for (const char* c = any_of; *c; ++c) {
    if (s[*pos] == *c) {
      ++*pos;
      return true;
    }
  }
  return false;
}

// The clock minute a time falls in (floor division: before 1970 too).
int64_t MinuteOf(int64_t seconds) {
  // Division drops the fraction toward zero, so negative times are negated, rounded up and negated
  // back: -1 and -60 give minute -1, -61 gives -2.
  return seconds >= 0 ? seconds / 60 : -((59 - seconds) / 60);
}

}  // namespace

bool ParseLogoffTime(const std::string& s, int64_t* utc_seconds) {
  size_t pos = 0;
  int year, month, day, hour, minute, second;
  if (!Digits(s, &pos, 4, &year) || !Expect(s, &pos, "-") || !Digits(s, &pos, 2, &month) ||
      !Expect(s, &pos, "-") || !Digits(s, &pos, 2, &day) || !Expect(s, &pos, "Tt ") ||
      !Digits(s, &pos, 2, &hour) || !Expect(s, &pos, ":") || !Digits(s, &pos, 2, &minute) ||
      !Expect(s, &pos, ":") || !Digits(s, &pos, 2, &second))
    return false;
  // The month is tested first, so DaysInMonth is never asked about a month outside 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > dos::DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 60)
    return false;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    const size_t first = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    // A point needs at least one digit after it: "05.Z" is refused.
    if (pos == first) return false;
  }
  int64_t offset = 0;
  if (Expect(s, &pos, "Zz")) {
    // UTC
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    const int sign = s[pos] == '-' ? -1 : 1;
    ++pos;
    int oh, om;
    if (!Digits(s, &pos, 2, &oh) || !Expect(s, &pos, ":") || !Digits(s, &pos, 2, &om) ||
        oh > 23 || om > 59)
      return false;
    // The offset is how far local time runs ahead of UTC, hence subtracted below: 04:04:05+01:00
    // becomes 03:04:05Z.
    offset = sign * (oh * 3600LL + om * 60LL);
  } else {
    return false;
  }
  if (pos != s.size()) return false;
  // A leap second counts as the second after it.
  *utc_seconds = dos::DaysFromCivil(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second -
                 offset;
  return true;
}

int32_t MinutesUntil(int64_t logoff, int64_t now) {
  if (logoff <= now) return 0;
  const int64_t minutes = MinuteOf(logoff) - MinuteOf(now);
  // Both times in one clock minute, say 12:00:10 and 12:00:50, differ by 0, yet time is left.
  if (minutes < 1) return 1;
  if (minutes > 32767) return 32767;
  return static_cast<int32_t>(minutes);
}
