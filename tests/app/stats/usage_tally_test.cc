// What --stats counts in a log: calls, callers, topics with their median
// time, searches that found nothing, how calls ended (calls without an end
// apart), calls a day, --since, and the lines it cannot read.
#include "app/stats/usage_tally.h"

#include <gtest/gtest.h>

#include <string>

#include "app/log/log_line.h"

namespace {

// Fixed to December 2026 at +01:00. The helpers below pass no hour, so events of one day share the
// same 10:00 stamp and their order is just their order in the text.
std::string Stamp(int day, int hour = 10) {
  return IsoStamp(2026, 12, day, hour, 0, 0, 60);
}

// The line comes back with its newline, so results joined with + form a log that Feed can split
// again.
std::string Start(int day, int node, const std::string& call, const std::string& caller) {
  return LogLineWriter(Stamp(day), node, call, kEventCallStart).Text("caller", caller).Line();
}
// The status repeats the code except for 7 and 8, which get status 0: code 3 gives status 3, code
// 7 gives status 0.
std::string End(int day, int node, const std::string& call, int code, const std::string& reason) {
  return LogLineWriter(Stamp(day), node, call, kEventCallEnd)
      .Number("code", code)
      .Number("status", code == 7 || code == 8 ? 0 : code)
      .Text("reason", reason)
      .Line();
}
// Node 1 and call "1" are fixed here and in Left and Search, so these events need not match the
// call started around them.
std::string Open(int day, const std::string& topic) {
  return LogLineWriter(Stamp(day), 1, "1", kEventTopicOpen).Text("topic", topic).Line();
}
std::string Left(int day, const std::string& topic, int seconds) {
  return LogLineWriter(Stamp(day), 1, "1", kEventTopicLeft)
      .Text("topic", topic)
      .Number("seconds", seconds)
      .Line();
}
std::string Search(int day, const std::string& words, int found) {
  return LogLineWriter(Stamp(day), 1, "1", kEventSearch)
      .Text("words", words)
      .Number("found", found)
      .Line();
}

// Hands over the lines without their newline and names them log:1, log:2 and so on. Blank lines
// take a number too, and text after the last newline is not fed.
void Feed(UsageTally* tally, const std::string& text) {
  size_t start = 0;
  int n = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    tally->AddLine(std::string_view(text).substr(start, at - start), "log:" + std::to_string(++n));
  }
}

TEST(UsageTally, CountsCallsCallersTopicsSearchesAndEnds) {
  UsageTally tally;
  // "modems  " differs from "MODEMS" in case and trailing blanks, yet both opens must land in one
  // topic. Ann calls twice, so three calls give two callers.
  Feed(&tally, Start(1, 1, "10", "Ann") + Open(1, "MODEMS") + Left(1, "MODEMS", 30) +
                   Open(1, "modems  ") + Left(1, "MODEMS", 90) + Search(1, "zmodem", 0) +
                   Search(1, "ZModem", 0) + Search(2, "modem", 3) + End(1, 1, "10", 0, "left") +
                   Start(2, 2, "11", "Bob") + End(2, 2, "11", 1, "carrier lost") +
                   Start(3, 1, "12", "Ann") + End(3, 1, "12", 0, "left"));
  EXPECT_EQ(tally.Calls(), 3);
  EXPECT_EQ(tally.Callers(), 2u);
  EXPECT_EQ(tally.First(), Stamp(1));
  EXPECT_EQ(tally.Last(), Stamp(3));
  ASSERT_EQ(tally.Topics().size(), 1u);
  const TopicTally& modems = tally.Topics().at("MODEMS");
  EXPECT_EQ(modems.Opened, 2);
  EXPECT_EQ(modems.Name, "MODEMS");
  EXPECT_EQ(modems.Seconds.Count(), 2);
  EXPECT_EQ(tally.Searches(), 3);
  ASSERT_EQ(tally.FailedSearches().size(), 1u);
  EXPECT_EQ(tally.FailedSearches().at("ZMODEM").Count, 2);
  // The key is in capitals, while the words shown are those of the later search: "zmodem" came
  // first, "ZModem" second.
  EXPECT_EQ(tally.FailedSearches().at("ZMODEM").Words, "ZModem");
  ASSERT_EQ(tally.Ends().size(), 2u);
  EXPECT_EQ(tally.Ends().at(0).Count, 2);
  EXPECT_EQ(tally.Ends().at(0).Reason, "left");
  EXPECT_EQ(tally.Ends().at(1).Count, 1);
  EXPECT_EQ(tally.CallsWithoutEnd(), 0);
  EXPECT_EQ(tally.CallsByDay().at("2026-12-02"), 1);
  EXPECT_EQ(tally.BadLines(), 0);
}

// A door killed leaves a start with no end: seen when the same node and
// call start again, or when the log ends.
TEST(UsageTally, CallsWithoutAnEndAreCountedApart) {
  UsageTally tally;
  // Nodes 1 and 2 both use call "10", so a call is known by node and call together: the end on
  // node 1 must not close the one on node 2.
  Feed(&tally, Start(1, 1, "10", "A") + Start(1, 2, "10", "B") + Start(2, 1, "10", "C") +
                   End(2, 1, "10", 0, "left") + Start(3, 3, "5", "D"));
  EXPECT_EQ(tally.Calls(), 4);
  // Node 1's first call (started again) and the calls on nodes 2 and 3.
  EXPECT_EQ(tally.CallsWithoutEnd(), 3);
  EXPECT_EQ(tally.Ends().at(0).Count, 1);
}

TEST(UsageTally, SinceCountsFromThatDayOn) {
  // The given day itself counts. Day 1 is skipped entirely: it adds no topic or ending, does not
  // move First, and is not a bad line.
  UsageTally tally("2026-12-02");
  Feed(&tally, Start(1, 1, "1", "Old") + Open(1, "OLD") + End(1, 1, "1", 0, "left") +
                   Start(2, 1, "2", "New") + Open(2, "NEW") + End(2, 1, "2", 3, "inactivity"));
  EXPECT_EQ(tally.Calls(), 1);
  EXPECT_EQ(tally.First(), Stamp(2));
  EXPECT_EQ(tally.Topics().count("OLD"), 0u);
  EXPECT_EQ(tally.Topics().count("NEW"), 1u);
  EXPECT_EQ(tally.Ends().count(0), 0u);
  EXPECT_EQ(tally.BadLines(), 0);
}

// Lines it cannot read are counted and the first five named; blank lines
// are no lines at all; an event of a later door is read and passed over.
TEST(UsageTally, UnreadableLinesAreCountedNeverFatal) {
  UsageTally tally;
  const std::string good = Start(1, 1, "1", "A");
  // By number: 1 is good, 2 garbage, 3 cut short, 4 and 5 blank, 6 has month 13, 7 has no node, 8
  // is a search without its words, 9 is the unknown event, 10 and 11 are "x", 12 is good. That
  // makes seven bad lines, with 10 and 11 counted but not named.
  Feed(&tally, good + "garbage\n" + good.substr(0, 30) + "\n\n   \n" +
                   "{\"time\":\"2026-13-01T00:00:00+00:00\",\"node\":1,\"event\":\"search\"}\n" +
                   "{\"time\":\"2026-12-01T00:00:00+00:00\",\"event\":\"call-start\"}\n" +
                   "{\"time\":\"2026-12-01T00:00:00+00:00\",\"node\":1,\"event\":\"search\"}\n" +
                   "{\"time\":\"2026-12-01T00:00:00+00:00\",\"node\":1,\"event\":\"later\"}\n" +
                   "x\nx\n" + good);
  EXPECT_EQ(tally.Calls(), 2);
  EXPECT_EQ(tally.BadLines(), 7);
  EXPECT_EQ(tally.FirstBadLines(),
            (std::vector<std::string>{"log:2", "log:3", "log:6", "log:7", "log:8"}));
}

// Small values come back exactly, longer ones rounded down to a step: in 59, 61, 61 the middle
// value 61 reads as 60, and 700 reads as 660. 9000 comes back as 7200, and a negative time counts
// as 0.
TEST(UsageTally, MedianFromTheBoundedHistogram) {
  struct Case {
    std::vector<int> seconds;
    // With nothing added the median is -1, which keeps "no stays" apart from a real median of 0.
    int64_t median;
  } cases[] = {
      {{}, -1},
      {{5}, 5},
      {{1, 2, 100}, 2},
      {{59, 61, 61}, 60},
      {{125, 125, 3}, 120},
      {{700, 700}, 660},
      {{9000, 9000, 1}, 7200},
      {{-4}, 0},
  };
  for (const Case& c : cases) {
    SecondsHistogram h;
    for (int s : c.seconds) h.Add(s);
    EXPECT_EQ(h.Median(), c.median) << c.seconds.size();
  }
}

TEST(UsageTally, Dates) {
  EXPECT_TRUE(IsIsoDate("2024-02-29"));
  EXPECT_FALSE(IsIsoDate("2023-02-29"));
  EXPECT_FALSE(IsIsoDate("2026-04-31"));
  EXPECT_FALSE(IsIsoDate("2026-1-01"));
  EXPECT_EQ(DayNumber("1970-01-01"), 0);
  // 2000 is a leap year although it is a century year, so 29 February lies between the two dates
  // and the difference is 2.
  EXPECT_EQ(DayNumber("2000-03-01") - DayNumber("2000-02-28"), 2);
  // The round trip crosses two year ends and 29 February 2000, where an error in either conversion
  // would show. ASSERT stops at the first day that fails.
  for (int64_t day = DayNumber("1999-12-01"); day < DayNumber("2001-03-01"); ++day) {
    ASSERT_EQ(DayNumber(DateOfDay(day)), day) << DateOfDay(day);
  }
}

}  // namespace
