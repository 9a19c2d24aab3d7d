// The usage log as the door writes it: nothing without a Log setting, the
// file opened at the first event of a call (so a rotated log is taken up by
// the next call), one line an event with the door's clock and node, names
// kept out with Log-names = off, and a log that cannot be written noted
// once and never raised.
#include "app/log/usage_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/door/usage_events.h"
#include "app/log/log_line.h"
#include "kit/bbs/door_state.h"

namespace {

using app_test::AppTest;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    lines.push_back(text.substr(start, at - start));
  }
  EXPECT_EQ(start, text.size()) << "the log ends inside a line";
  return lines;
}

class UsageLogTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Door.NodeNumber = "7";
    Door.DropFilePath = dir.File("bbs/DORINFO7.DEF");
    Door.ScreenLength = 24;
    Door.TimeLeft = 45;
    config.LogPath = "usage.log";
  }
  void TearDown() override {
    StopUsageLog();
    AppTest::TearDown();
  }
  // The one call: start, a topic opened and left, a search, the end.
  void Call(const std::string& name = "JOHN SMITH") {
    Door.UserName = name;
    StartUsageLog(config);
    LogCallStart("telnet", "utf8");
    TopicOpening topic{TopicFrom::kSearch, dir.File("help/TAVLIN.DAT"), 4, "MODEMS      ",
                       "Choosing a modem"};
    if (Usage != nullptr) {
      Usage->TopicOpened(topic);
      clock.Advance(61400);
      Usage->TopicLeft(topic, {61400, 21, 80});
      Usage->Searched("zmodem", 0);
      Usage->CatalogueEntered("GAMES", "", 3);
    }
    LogCallEnd(2, 2, false, false);
  }
  Configuration config;
};

TEST_F(UsageLogTest, ACallWritesOneLineAnEvent) {
  Call();
  const std::string call = "\"node\":7,\"call\":\"" + std::to_string(::getpid()) + "\"";
  const std::vector<std::string> lines = Lines(dir.Read("usage.log"));
  ASSERT_EQ(lines.size(), 6u) << dir.Read("usage.log");
  EXPECT_EQ(lines[0], "{\"time\":\"2024-03-14T12:00:30+00:00\"," + call +
                          ",\"event\":\"call-start\",\"caller\":\"JOHN SMITH\",\"dropfile\":"
                          "\"DORINFO\",\"line\":\"telnet\",\"charset\":\"utf8\",\"rows\":24,"
                          "\"minutes\":45}");
  EXPECT_EQ(lines[1], "{\"time\":\"2024-03-14T12:00:30+00:00\"," + call +
                          ",\"event\":\"topic-open\",\"catalogue\":\"TAVLIN\",\"entry\":4,"
                          "\"topic\":\"MODEMS\",\"description\":\"Choosing a modem\","
                          "\"from\":\"search\"}");
  EXPECT_EQ(lines[2], "{\"time\":\"2024-03-14T12:01:31+00:00\"," + call +
                          ",\"event\":\"topic-left\",\"catalogue\":\"TAVLIN\",\"entry\":4,"
                          "\"topic\":\"MODEMS\",\"seconds\":61,\"furthest\":21,\"lines\":80}");
  EXPECT_EQ(lines[3], "{\"time\":\"2024-03-14T12:01:31+00:00\"," + call +
                          ",\"event\":\"search\",\"words\":\"zmodem\",\"found\":0}");
  EXPECT_EQ(lines[4], "{\"time\":\"2024-03-14T12:01:31+00:00\"," + call +
                          ",\"event\":\"catalogue\",\"catalogue\":\"GAMES\",\"parent\":\"TAVLIN\","
                          "\"entry\":3}");
  EXPECT_EQ(lines[5], "{\"time\":\"2024-03-14T12:01:31+00:00\"," + call +
                          ",\"event\":\"call-end\",\"code\":2,\"status\":2,\"reason\":"
                          "\"time limit\",\"minutes\":1,\"seconds\":61}");
  LogRecord record;
  for (const std::string& line : lines) EXPECT_TRUE(ParseLogLine(line, &record)) << line;
}

TEST_F(UsageLogTest, WithoutALogSettingNothingIsWritten) {
  config.LogPath.clear();
  Call();
  EXPECT_EQ(Usage, nullptr);
  EXPECT_EQ(dir.Read("VX_Debug.Log"), "");
  EXPECT_FALSE(UsageLogOn());
  EXPECT_FALSE(dir.Exists("usage.log"));
}

// The file is opened by the first line a call writes, not before: a log
// renamed away between calls is created again by the next one.
TEST_F(UsageLogTest, ARotatedLogIsTakenUpByTheNextCall) {
  StartUsageLog(config);
  EXPECT_FALSE(dir.Exists("usage.log"));
  Call("FIRST CALLER");
  ASSERT_EQ(std::rename(dir.File("usage.log").c_str(), dir.File("usage.log.1").c_str()), 0);
  Call("SECOND CALLER");
  EXPECT_NE(dir.Read("usage.log.1").find("FIRST CALLER"), std::string::npos);
  EXPECT_EQ(dir.Read("usage.log.1").find("SECOND CALLER"), std::string::npos);
  EXPECT_NE(dir.Read("usage.log").find("SECOND CALLER"), std::string::npos);
  EXPECT_EQ(Lines(dir.Read("usage.log")).size(), 6u);
}

TEST_F(UsageLogTest, ALogThatCannotBeWrittenIsNotedOnceAndTheCallGoesOn) {
  ASSERT_EQ(::mkdir(dir.File("usage.log").c_str(), 0755), 0);
  Door.DebugLogOn = true;
  Call();
  const std::string debug = dir.Read("VX_Debug.Log");
  EXPECT_EQ(AppTest::Count(debug, "Usage log usage.log: Is a directory (nothing more is logged)"),
            1u)
      << debug;
  EXPECT_EQ(AppTest::Count(debug, "\n"), 1u) << debug;
}

TEST_F(UsageLogTest, NamesKeptOutOfTheLog) {
  // The record number where the drop file gives one, else a hash that is
  // the same for the same name in any case and blanks around it.
  EXPECT_EQ(LoggedCaller("John Smith", "12", true), "John Smith");
  EXPECT_EQ(LoggedCaller("John Smith", "12", false), "#12");
  const std::string hash = LoggedCaller("John Smith", "", false);
  EXPECT_EQ(hash.size(), 14u);
  EXPECT_EQ(hash.substr(0, 2), "h:");
  EXPECT_EQ(LoggedCaller(" JOHN SMITH  ", "", false), hash);
  EXPECT_NE(LoggedCaller("John Smyth", "", false), hash);

  config.LogNames = false;
  Door.UserRecord = "31";
  Call("JOHN SMITH");
  const std::string log = dir.Read("usage.log");
  EXPECT_EQ(log.find("SMITH"), std::string::npos) << log;
  EXPECT_NE(log.find("\"caller\":\"#31\""), std::string::npos) << log;
}

TEST_F(UsageLogTest, EndReasons) {
  EXPECT_EQ(EndReason(0, false, true), "left");
  EXPECT_EQ(EndReason(0, false, false), "normal");
  EXPECT_EQ(EndReason(1, false, false), "carrier lost");
  EXPECT_EQ(EndReason(3, false, false), "inactivity");
  EXPECT_EQ(EndReason(7, false, false), "cts timeout");
  EXPECT_EQ(EndReason(8, false, false), "config error");
  EXPECT_EQ(EndReason(2, true, false), "run-time error");
}

}  // namespace
