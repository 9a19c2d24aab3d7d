// The --stats report: 80 columns whatever the log holds, the texts of the
// log shown harmlessly, block characters only under UTF-8, and the topics
// of the library that no call opened.
#include "app/stats/stats_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/log/log_line.h"
#include "app/stats/usage_tally.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    lines.push_back(text.substr(start, at - start));
  }
  return lines;
}

size_t Columns(const std::string& line) {
  size_t n = 0;
  for (const char c : line) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// A log with hostile names and words, a topic much read, one read once.
UsageTally HostileTally() {
  UsageTally tally;
  const std::string hostile = "Evil\r\n\t\"x\x1B]0;pwn\x07\x1B[2J\\";
  auto add = [&](const std::string& line) { tally.AddLine(line.substr(0, line.size() - 1), "l"); };
  const std::string stamp = "2026-12-20T10:00:00+01:00";
  for (int i = 0; i < 9; ++i) {
    add(LogLineWriter(stamp, 1, std::to_string(i), kEventCallStart).Text("caller", hostile).Line());
    add(LogLineWriter(stamp, 1, "1", kEventTopicOpen).Text("topic", "MODEMS").Line());
    add(LogLineWriter(stamp, 1, std::to_string(i), kEventCallEnd)
            .Number("code", i % 3)
            .Text("reason", hostile)
            .Line());
  }
  add(LogLineWriter(stamp, 1, "1", kEventTopicOpen).Text("topic", hostile + "TOOLONGNAME").Line());
  add(LogLineWriter(stamp, 1, "1", kEventTopicLeft)
          .Text("topic", "MODEMS")
          .Number("seconds", 95)
          .Line());
  add(LogLineWriter(stamp, 1, "1", kEventSearch)
          .Text("words", "\x82t\x82 " + hostile + std::string(100, 'w'))
          .Number("found", 0)
          .Line());
  return tally;
}

ReportSettings Settings(bool utf8) {
  ReportSettings s;
  s.Utf8 = utf8;
  s.LogName = "usage.log";
  s.LibraryWalked = true;
  s.Library = {{"MODEMS", "Choosing a modem"}, {"RULES", "House rules \x1B[5m"}};
  return s;
}

TEST(StatsReport, EightyColumnsAndNoControlFromTheLog) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    const std::string report = UsageReport(HostileTally(), Settings(utf8));
    for (const std::string& line : Lines(report)) EXPECT_LE(Columns(line), 80u) << line;
    for (const char c : report) {
      const uint8_t b = static_cast<uint8_t>(c);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F)) << "byte " << int{b};
      if (!utf8) EXPECT_LT(b, 0x80);
    }
    EXPECT_NE(report.find("Evil???\"x?]0;pwn??[2J\\"), std::string::npos) << report;
  }
}

TEST(StatsReport, TheSections) {
  const std::string report = UsageReport(HostileTally(), Settings(false));
  const std::vector<std::string> lines = Lines(report);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Usage of the help library: usage.log");
  EXPECT_EQ(lines[1], "From 2026-12-20 10:00 to 2026-12-20 10:00");
  EXPECT_EQ(lines[2], "Calls: 9, by 1 callers");
  // The most opened topic has the whole bar; the median of its one stay.
  EXPECT_NE(report.find("  MODEMS       " + std::string(40, '#') + "       9         1:30\n"),
            std::string::npos)
      << report;
  // A topic opened once of nine: a bar of a ninth.
  EXPECT_NE(
      report.find(" " + std::string(4, '#') + std::string(36, ' ') + "       1            -\n"),
      std::string::npos)
      << report;
  // The library's topic no call opened, its description harmless.
  EXPECT_NE(report.find("Topics no call opened (1 of 2 in the library)\n"
                        "  RULES        House rules ?[5m\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Searches that found nothing (1 different, of 1 searches)"),
            std::string::npos);
  EXPECT_NE(report.find("       1  2026-12-20 10:00  ?t? Evil"), std::string::npos) << report;
  EXPECT_NE(report.find("       0  Evil???\"x?]0;pwn??[2        3\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Calls a day, 2026-11-21 to 2026-12-20\n"), std::string::npos) << report;
}

TEST(StatsReport, BlockCharactersUnderUtf8) {
  const std::string report = UsageReport(HostileTally(), Settings(true));
  std::string full;
  for (int i = 0; i < 40; ++i) full += "\u2588";
  EXPECT_NE(report.find("  MODEMS       " + full + "       9"), std::string::npos) << report;
  // The day's column of the chart is full to the top.
  EXPECT_NE(report.find("  9 |" + std::string(58, ' ') + "\u2588\u2588\n"), std::string::npos)
      << report;
  // A CP437 letter of the log is shown as itself.
  EXPECT_NE(report.find("  \xC3\xA9t\xC3\xA9 Evil"), std::string::npos);
}

TEST(StatsReport, ShownTextCutsByCharacters) {
  EXPECT_EQ(ShownText("\xC3\xA9t\xC3\xA9", 2, true), "\xC3\xA9t");
  EXPECT_EQ(ShownText("\xC3\xA9t\xC3\xA9", 2, false), "?t");
  EXPECT_EQ(ShownText("a\xC2\x9B"
                      "b",
                      10, true),
            "a?b");  // a C1 control (CSI)
  EXPECT_EQ(ShownText("\xFF\xC3", 10, true), "??");
  EXPECT_EQ(ShownWidth("\xC3\xA9t\xC3\xA9", 10, true), 3u);
}

}  // namespace
