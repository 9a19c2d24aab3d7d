// What the door tells the usage log through its UsageEvents: a topic opened
// from the menu (catalogue, entry, name, description) and left however the
// viewer is left (T, a hang-up, the inactivity limit), with the furthest
// line reached for ANSI callers; a sub-catalogue entered. Without a log the
// door tells nobody.
#include "app/door/usage_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/door/menu.h"
#include "app/door/viewer.h"
#include "app/library/catalogue.h"
#include "kit/bbs/door_state.h"

namespace {

using app_test::AppTest;

class Recorder : public UsageEvents {
 public:
  void TopicOpened(const TopicOpening& t) override {
    events.push_back("open " + t.Catalogue + ":" + std::to_string(t.Entry) + " " + t.Name + " (" +
                     t.Description + ") from " + std::to_string(static_cast<int>(t.From)));
  }
  void TopicLeft(const TopicOpening& t, const TopicStay& s) override {
    events.push_back("left " + t.Name + " furthest " + std::to_string(s.FurthestLine) + " of " +
                     std::to_string(s.LineCount));
    stays.push_back(s);
  }
  void CatalogueEntered(const std::string& catalogue, const std::string& from, int entry) override {
    events.push_back("catalogue " + catalogue + " from '" + from + "':" + std::to_string(entry));
  }
  void Searched(const std::string& words, int found) override {
    events.push_back("search " + words + " " + std::to_string(found));
  }
  std::vector<std::string> events;
  std::vector<TopicStay> stays;
};

class UsageEventsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Door.LocalMode = false;
    Usage = &recorder;
  }
  void TearDown() override {
    Usage = nullptr;
    AppTest::TearDown();
  }
  void WriteLines(const std::string& name, int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "Line " + std::to_string(i) + "\r\n";
    dir.Write(name, text);
  }
  Recorder recorder;
};

TEST_F(UsageEventsTest, ATopicFromTheMenuIsOpenedAndLeft) {
  dir.Write("TAVLIN.DAT", "TOPIC01       Topic number 01\r\nTOPIC02       Topic number 02\r\n");
  LoadCatalogue("");
  WriteTopic(2);
  EXPECT_EQ(RunMenu("2\rTEY"), -1);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"open :2 TOPIC02      (Topic number 02) from 0",
                                      "left TOPIC02      furthest 1 of 1"}));
}

// However the viewer is left, the topic is left: the guard runs as a
// hang-up or the inactivity limit unwinds through it.
TEST_F(UsageEventsTest, TheTopicIsLeftOnEveryWayOutOfTheViewer) {
  struct Case {
    const char* what;
    std::string keys;
    int drop_after_ms;  // the carrier goes this long into the wait; -1: it stays
    int code;           // the Halt that ends it; -1: none
    int furthest;
  } cases[] = {
      {"T back to the menu", "3T", -1, -1, 42},
      {"S leaves the door", "S", -1, -1, 21},
      {"no more keys: inactivity", "3", -1, 3, 42},
      {"a hang-up on the second page", "3", 60000, 1, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder = Recorder();
    ClearOutput();
    driver->carrier = true;
    if (c.drop_after_ms >= 0) clock.After(c.drop_after_ms, [this] { driver->carrier = false; });
    WriteLines("GUIDE", 50);
    driver->Type(c.keys);
    EXPECT_EQ(HaltCode([] { ShowTopic("GUIDE"); }), c.code);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0], "open :0 GUIDE () from 2");
    EXPECT_EQ(recorder.events[1], "left GUIDE furthest " + std::to_string(c.furthest) + " of 50");
  }
}

TEST_F(UsageEventsTest, TheTimeSpentIsTheDoorsClock) {
  WriteLines("GUIDE", 5);
  // No key: the door waits out the inactivity limit, five minutes of its clock.
  EXPECT_EQ(HaltCode([] { ShowTopic("GUIDE"); }), 3);
  ASSERT_EQ(recorder.stays.size(), 1u);
  EXPECT_GE(recorder.stays[0].Milliseconds, 4 * 60 * 1000);
  EXPECT_LE(recorder.stays[0].Milliseconds, 6 * 60 * 1000);
}

TEST_F(UsageEventsTest, ACallerWithoutAnsiHasNoLinesCounted) {
  Door.AnsiGraphics = false;
  WriteLines("GUIDE.ASC", 5);
  // Keys typed while the file is shown are dropped: the prompt's comes after.
  clock.After(1000, [this] { driver->Type("\r"); });
  EXPECT_EQ(HaltCode([] { ShowTopic("GUIDE"); }), -1);
  ASSERT_EQ(recorder.stays.size(), 1u);
  EXPECT_EQ(recorder.stays[0].FurthestLine, -1);
  EXPECT_EQ(recorder.stays[0].LineCount, -1);
}

TEST_F(UsageEventsTest, ASubCatalogueEnteredIsTold) {
  dir.Write("TAVLIN.DAT", "*MORE         More topics\r\nTOPIC01       One\r\n");
  dir.Write("MORE.DAT", "TOPIC02       Two\r\n");
  LoadCatalogue("");
  EXPECT_EQ(RunMenu("\rEY"), -1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"catalogue MORE from '':1"}));
}

TEST_F(UsageEventsTest, WithoutALogNothingIsTold) {
  Usage = nullptr;
  UseCatalogue(3);
  WriteTopic(2);
  EXPECT_EQ(RunMenu("2\rTEY"), -1);
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
