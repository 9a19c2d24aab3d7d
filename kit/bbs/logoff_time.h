// A time of logoff as hosts write it (RFC 3339, "2026-12-26T03:04:05Z" or
// with an offset such as "+01:00"), and the minutes the caller has until it.
#pragma once

#include <cstdint>
#include <string>

// The time as seconds since the epoch (UTC). False for any other text: a
// missing part, a field out of its range, a date that does not exist.
// Fractions of a second are read and dropped.
bool ParseLogoffTime(const std::string& text, int64_t* utc_seconds);

// The minutes the caller has from `now` until `logoff` (both seconds since
// the epoch), counted as the door counts time: the clock-minute changes
// after `now` up to and including `logoff`, since the call ends at a minute
// change once its minutes are spent. So the call ends at the last minute
// change before the logoff, and a file read a second after a host wrote
// "ten minutes from now" still gives ten. At least 1 while the logoff is
// still ahead; 0 once it is not; at most 32767.
int32_t MinutesUntil(int64_t logoff, int64_t now);
