// The door's own arguments: the catalogue and start topic named on the
// command line, and the DEBUG display.
#include "app/host/parameters.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "platform/dos/env.h"
#include "platform/pc/keyboard.h"

namespace {

using app_test::AppTest;

TEST(ParseParameters, CommandLineTable) {
  // The path row shows the cut: "C:\HELP\MORE" before the dot, then its first 8 characters,
  // "C:\HELP\". A topic is cut to 80 characters instead. Words ending in DAT without a dot set
  // neither field.
  struct Case {
    std::vector<std::string> params;
    std::string topic;
    std::string catalogue;
  } cases[] = {
      {{}, "", ""},
      {{"Intro"}, "Intro", ""},
      {{"help.dat"}, "", "help"},
      {{"MORE.DAT", "Intro"}, "Intro", "MORE"},
      {{"One", "Two"}, "Two", ""},                 // a later one replaces
      {{"a.dat", "b.DaT"}, "", "b"},
      {{"C:\\HELP\\MORE.DAT"}, "", "C:\\HELP\\"},  // before the first ".", cut to 8
      {{"longcatalogue.dat"}, "", "longcata"},
      {{"NODOT_DAT"}, "", ""},                      // ends in DAT without a "."
      {{"DAT"}, "", ""},
      {{"AT"}, "AT", ""},
      {{std::string(90, 'x')}, std::string(80, 'x'), ""},
  };
  for (const Case& c : cases) {
    dos::SetCommandLineForTests(c.params);
    // The globals start with wrong values, so the rows expecting "" prove that ParseParameters
    // resets them and does not merely leave them alone.
    StartTopic = "stale";
    CatalogueName = "stale";
    LeaveFlag = true;
    ParseParameters();
    EXPECT_EQ(StartTopic, c.topic);
    EXPECT_EQ(CatalogueName, c.catalogue);
    EXPECT_FALSE(LeaveFlag);
  }
  // The command line is shared by the whole process and must not reach later tests.
  dos::SetCommandLineForTests({});
}

class DebugInfoTest : public AppTest {};

TEST_F(DebugInfoTest, DebugParameterShowsSettingsLocallyUntilEnter) {
  Config.DorinfoPath = "C:\\BBS\\";
  Config.CataloguePath = "C:\\HELP\\";
  Config.TextPath = "C:\\TEXT\\";
  Config.MenuHeader = "Our Help";
  // The table counts from 1. The padding in the name and description is there to be trimmed: the
  // display must show "INTRO - The first steps".
  Catalogue.EntryCount = 1;
  Catalogue.EntryName[1] = "INTRO       ";
  Catalogue.EntryDescription[1] = "The first steps   ";
  // Enter comes from the local keyboard; the caller's keys are not read.
  driver->Type("\r");
  // Queued before the call because the display and its wait run inside ParseParameters. "x" and
  // "y" must be swallowed without ending the wait.
  pc::QueueKeysForTests("xy\r");
  dos::SetCommandLineForTests({"help.dat", "debug"});
  ParseParameters();
  dos::SetCommandLineForTests({});
  EXPECT_EQ(CatalogueName, "help");
  // "debug" is taken as a command, so it does not become the start topic.
  EXPECT_EQ(StartTopic, "");
  for (const char* line : {"Names of Files & Descriptions: \r\n", "INTRO - The first steps\r\n",
                           "DORINFO Path: C:\\BBS\\\r\n", "Path to TAVLIN.DAT: C:\\HELP\\\r\n",
                           "TextFiles Path: C:\\TEXT\\\r\n", "Menu Header Text: Our Help\r\n",
                           "Press [Enter] to continue:"}) {
    EXPECT_NE(local.find(line), std::string::npos) << line;
  }
  // The paths are for the sysop's screen and must not be sent to the caller.
  EXPECT_EQ(Sent().find("DORINFO Path"), std::string::npos);
  EXPECT_FALSE(pc::KeyPressed());
  // The caller's Enter is still unread, so it was the local one that ended the wait.
  EXPECT_EQ(driver->incoming.size(), 1u);
}

}  // namespace
