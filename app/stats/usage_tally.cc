// Counting a usage log's events for the report.
#include "app/stats/usage_tally.h"

#include <cstdio>

#include "platform/dos/calendar.h"

namespace {

// Further bad lines are counted but not named, which keeps the list short for a log that is
// damaged throughout. The report's constant of the same name must be equal.
constexpr size_t kBadLinesNamed = 5;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of count digits from at. The caller must have checked that they are digits and lie
// within the text.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The stamp of an event: a date that exists, then 'T' and a time.
bool IsStamp(const std::string& stamp) {
  // The first 19 characters are checked; what follows them, such as an offset, is not looked at.
  // The length test comes first because the others index straight into the text.
  return stamp.size() >= 19 && IsIsoDate(stamp) && stamp[10] == 'T' && IsDigit(stamp[11]) &&
         IsDigit(stamp[12]) && stamp[13] == ':' && IsDigit(stamp[14]) && IsDigit(stamp[15]) &&
         stamp[16] == ':' && IsDigit(stamp[17]) && IsDigit(stamp[18]);
}

}  // namespace

// Looks at the first ten characters alone, so a whole stamp passes as well as a bare date. The
// month is checked before DaysInMonth is asked about it; 2026-02-29 fails because that February
// has 28 days.
bool IsIsoDate(std::string_view text) {
  if (text.size() < 10) return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!IsDigit(text[i])) return false;
  }
  if (text[4] != '-' || text[7] != '-') return false;
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= dos::DaysInMonth(Digits(text, 0, 4), month);
}

// Needs a date that IsIsoDate accepts, since neither length nor digits are checked here. A full
// stamp will do.
int64_t DayNumber(std::string_view date) {
  return dos::DaysFromCivil(Digits(date, 0, 4), Digits(date, 5, 2), Digits(date, 8, 2));
}

std::string DateOfDay(int64_t day) {
  const dos::Date date = dos::CivilFromDays(day);
  char text[16];
  // The remainder keeps the year to four digits, so the text stays ten characters long and sorts
  // as the log's dates do.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month, date.day);
  return text;
}

// ---------------------------------------------------------------------------

int SecondsHistogram::BucketOf(int64_t s) {
  if (s < 0) s = 0;
  if (s < 60) return static_cast<int>(s);
  if (s < 600) return 60 + static_cast<int>((s - 60) / 10);
  if (s < 7200) return 114 + static_cast<int>((s - 600) / 60);
  return kBuckets - 1;
}

// The shortest time in a bucket, the inverse of BucketOf: bucket 61 gives 70. The limits 60 and
// 114 appear in both and must change together.
int64_t SecondsHistogram::StartOf(int b) {
  if (b < 60) return b;
  if (b < 114) return 60 + (b - 60) * 10LL;
  if (b < kBuckets - 1) return 600 + (b - 114) * 60LL;
  return 7200;
}

void SecondsHistogram::Add(int64_t seconds) {
  ++buckets_[BucketOf(seconds)];
  ++count_;
}

// Walks up the buckets until half the times are covered. With an even number it takes the lower
// middle one: of 5, 12, 75 and 700 the second, 12. The result is its bucket's start, so longer
// times are rounded down; -1 means no times.
int64_t SecondsHistogram::Median() const {
  if (count_ == 0) return -1;
  const int64_t half = (count_ + 1) / 2;
  int64_t seen = 0;
  for (int b = 0; b < kBuckets; ++b) {
    seen += buckets_[b];
    if (seen >= half) return StartOf(b);
  }
  return StartOf(kBuckets - 1);
}

// ---------------------------------------------------------------------------

std::string UsageTally::Key(const std::string& text) {
  std::string key = text;
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
  // Changing ASCII letters alone leaves the bytes of longer UTF-8 characters intact.
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

void UsageTally::AddLine(std::string_view line, const std::string& where) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Blank lines (a log cut by hand, a final line end) are no events.
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
  // A line counts as bad both when it does not parse and when it parses but lacks what its event
  // needs.
  if (ParseLogLine(line, &record_) && AddRecord(record_)) return;
  ++bad_lines_;
  if (first_bad_.size() < kBadLinesNamed) first_bad_.push_back(where);
}

// Returns false for a record that cannot be used, and true for a good one even when it is not
// counted. Checking the fields first means a false return leaves the totals untouched.
bool UsageTally::AddRecord(const LogRecord& r) {
  const std::string* stamp = r.Get("time");
  const std::string* event = r.Get("event");
  int64_t node = 0;
  if (stamp == nullptr || event == nullptr || !IsStamp(*stamp) || !r.GetNumber("node", &node)) {
    return false;
  }
  const std::string* call_text = r.Get("call");
  const std::string call = call_text != nullptr ? *call_text : std::string();
  const std::string date = stamp->substr(0, 10);

  // Check the event's own fields before anything is counted.
  const std::string* topic = nullptr;
  const std::string* words = nullptr;
  int64_t number = 0;
  if (*event == kEventTopicOpen || *event == kEventTopicLeft) {
    topic = r.Get("topic");
    if (topic == nullptr) return false;
    if (*event == kEventTopicLeft && !r.GetNumber("seconds", &number)) return false;
  } else if (*event == kEventSearch) {
    words = r.Get("words");
    if (words == nullptr || !r.GetNumber("found", &number)) return false;
  } else if (*event == kEventCallEnd) {
    if (!r.GetNumber("code", &number)) return false;
  } else if (*event != kEventCallStart && *event != kEventCatalogue) {
    // An event of a later door: read, but nothing this report counts.
    return true;
  }
  // Dates written YYYY-MM-DD sort as text. The test comes after the checks, so a damaged record is
  // reported even if its date is before since_.
  if (!since_.empty() && date < since_) return true;

  ++events_;
  // Compared with each stamp rather than taken from the first and last line, so lines out of order
  // still give the right period.
  if (first_.empty() || *stamp < first_) first_ = *stamp;
  if (last_.empty() || *stamp > last_) last_ = *stamp;

  if (*event == kEventCallStart) {
    ++calls_;
    ++days_[date];
    const std::string* caller = r.Get("caller");
    if (caller != nullptr) callers_.insert(*caller);
    // A second start for a node and call still open means the earlier one got no end. The set can
    // hold the pair once, so the earlier call is counted in lost_calls_.
    if (!open_calls_.insert({node, call}).second) ++lost_calls_;
  } else if (*event == kEventCallEnd) {
    open_calls_.erase({node, call});
    EndTally& end = ends_[number];
    // The reason shown for a code is the one from its first counted event; later ones add to the
    // count alone.
    if (end.Count++ == 0) {
      const std::string* reason = r.Get("reason");
      if (reason != nullptr) end.Reason = *reason;
    }
  } else if (*event == kEventTopicOpen) {
    TopicTally& t = topics_[Key(*topic)];
    if (t.Name.empty()) t.Name = *topic;
    ++t.Opened;
  } else if (*event == kEventTopicLeft) {
    TopicTally& t = topics_[Key(*topic)];
    if (t.Name.empty()) t.Name = *topic;
    t.Seconds.Add(number);
  } else if (*event == kEventSearch) {
    ++searches_;
    if (number == 0) {
      SearchTally& s = failed_[Key(*words)];
      // The spelling shown is that of the search read last, while Last follows the latest stamp.
      s.Words = *words;
      ++s.Count;
      if (*stamp > s.Last) s.Last = *stamp;
    }
  }
  return true;
}

int64_t UsageTally::CallsWithoutEnd() const {
  // Adds the calls displaced by a second start to those still open when the log ran out.
  return lost_calls_ + static_cast<int64_t>(open_calls_.size());
}
