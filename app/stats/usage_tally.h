// What `tavlin --stats` counts in a usage log, line by line, in memory that
// grows with the distinct topics, searches, callers and days the log names,
// never with its length: calls and callers, topics by times opened with the
// time spent in them, searches that found nothing, how calls ended, calls a
// day, and the lines it could not read.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/log/log_line.h"

// Seconds spent, counted in bounded buckets: each second up to a minute,
// ten seconds up to ten minutes, a minute up to two hours, then one bucket.
class SecondsHistogram {
 public:
  void Add(int64_t seconds);
  int64_t Count() const { return count_; }
  // The median, to the width of its bucket (the bucket's start); -1 when
  // nothing was counted.
  int64_t Median() const;

 private:
  static constexpr int kBuckets = 60 + 54 + 110 + 1;
  static int BucketOf(int64_t seconds);
  static int64_t StartOf(int bucket);
  uint32_t buckets_[kBuckets] = {};
  int64_t count_ = 0;
};

struct TopicTally {
  std::string Name;  // as the log first gave it
  int64_t Opened = 0;
  SecondsHistogram Seconds;
};

struct SearchTally {
  std::string Words;  // as the log last gave them
  int64_t Count = 0;
  std::string Last;  // time stamp of the latest
};

struct EndTally {
  int64_t Count = 0;
  std::string Reason;  // the reason the log gave first for this code
};

class UsageTally {
 public:
  // Only events on this local date (YYYY-MM-DD) or later are counted; empty: all.
  explicit UsageTally(std::string since = std::string()) : since_(std::move(since)) {}

  // Takes one line of the log (without its line end); `where` names it
  // ("usage.log:17") should it be unreadable.
  void AddLine(std::string_view line, const std::string& where);
  // Takes one line already read; false (counting nothing) when it is not
  // an event the report knows how to read.
  bool AddRecord(const LogRecord& record);

  int64_t Events() const { return events_; }
  const std::string& First() const { return first_; }
  const std::string& Last() const { return last_; }
  int64_t Calls() const { return calls_; }
  size_t Callers() const { return callers_.size(); }
  // Topics keyed by name in upper case, blanks at the end left out.
  const std::map<std::string, TopicTally>& Topics() const { return topics_; }
  const std::map<std::string, SearchTally>& FailedSearches() const { return failed_; }
  int64_t Searches() const { return searches_; }
  // Call ends by exit code raised.
  const std::map<int64_t, EndTally>& Ends() const { return ends_; }
  // Calls that started and have no end event (a killed door, or a call
  // still going on as the log was read).
  int64_t CallsWithoutEnd() const;
  // Calls started on each local date.
  const std::map<std::string, int64_t>& CallsByDay() const { return days_; }
  int64_t BadLines() const { return bad_lines_; }
  // The first few unreadable lines, by where.
  const std::vector<std::string>& FirstBadLines() const { return first_bad_; }

  // The key a topic or a search is counted under.
  static std::string Key(const std::string& text);

 private:
  std::string since_;
  LogRecord record_;
  int64_t events_ = 0;
  std::string first_, last_;
  int64_t calls_ = 0;
  std::set<std::string> callers_;
  std::map<std::string, TopicTally> topics_;
  std::map<std::string, SearchTally> failed_;
  int64_t searches_ = 0;
  std::map<int64_t, EndTally> ends_;
  // Calls started and not yet ended, by node and call; and those a later
  // start of the same node and call showed to have had no end.
  std::set<std::pair<int64_t, std::string>> open_calls_;
  int64_t lost_calls_ = 0;
  std::map<std::string, int64_t> days_;
  int64_t bad_lines_ = 0;
  std::vector<std::string> first_bad_;
};

// True when the text starts with a date YYYY-MM-DD that exists.
bool IsIsoDate(std::string_view text);
// Days since 1970-01-01 of a valid date, and back.
int64_t DayNumber(std::string_view date);
std::string DateOfDay(int64_t day);
