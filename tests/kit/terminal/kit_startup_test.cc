// Kit start-up: environment switches, defaults, banner and the debug log.
#include "kit/terminal/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "kit/bbs/door_state.h"
#include "kit/terminal/debug_log.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"
#include "support/temp_dir.h"

namespace {

class KitStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClock(&clock);
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    pc::ResetConsoleForTests();
    for (const char* v : {"OUTBUFF", "RASEM", "VX_DEBUG"}) unsetenv(v);
  }
  void TearDown() override {
    for (const char* v : {"OUTBUFF", "RASEM", "VX_DEBUG"}) unsetenv(v);
    fossil::LoadDriver(nullptr);
    dos::SetClock(nullptr);
  }
  TempDir dir;
  dos::FakeClock clock{{2001, 3, 9}, {7, 8, 9, 50}};
};

TEST_F(KitStartupTest, DefaultsBeforeAnyDropFile) {
  KitStartup();
  EXPECT_TRUE(Door.LocalMode);
  EXPECT_EQ(Door.TimeLeft, 5);
  EXPECT_EQ(Door.ScreenLength, 24);
  EXPECT_FALSE(Door.AnsiGraphics);
  EXPECT_EQ(Door.StartDate.str(), "03-09-01");
  EXPECT_EQ(Door.StartTime.str(), "07:08:09");
  EXPECT_EQ(Door.SemaphoreDir.str(), "");
  EXPECT_FALSE(Door.DebugLogOn);
  ASSERT_NE(Door.UserExitHook, nullptr);
  // The two banner lines below one blank line, with no colour sequence.
  EXPECT_EQ(pc::Video().LineText(2).substr(0, 38), "\xFE Compiled Using Vexmar Version 3.2/b1");
  EXPECT_EQ(pc::Video().LineText(3).substr(0, 25), "\xFE Compiled on Feb 6, 1992");
  EXPECT_FALSE(dir.Exists("VX_Debug.Log"));
}

TEST_F(KitStartupTest, OutBuffOnInAnyCaseSkipsFlowControl) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"on", true}, {"ON", true}, {"On", true}, {"YES", false}, {"", false}};
  for (const Case& c : cases) {
    setenv("OUTBUFF", c.value, 1);
    fossil::FakeDriver& driver = fossil::LoadFakeDriver();
    KitStartup();
    EXPECT_EQ(Door.OutBuffOn, c.on) << c.value;
    bool flow = false;
    for (uint8_t f : driver.Functions()) flow |= f == 0x0F;
    EXPECT_EQ(flow, !c.on) << c.value;
  }
}

TEST_F(KitStartupTest, RasemIsNormalisedWithOneSeparator) {
  mkdir(dir.File("SEM").c_str(), 0755);
  setenv("VX_DRIVE_C", dir.path().c_str(), 1);
  setenv("RASEM", "C:\\SEM\\", 1);
  KitStartup();
  EXPECT_EQ(Door.SemaphoreDir.str(), "C:\\SEM\\");
  setenv("RASEM", (dir.path() + "/SEM").c_str(), 1);
  KitStartup();
  EXPECT_EQ(Door.SemaphoreDir.str(), dir.path() + "/SEM/");
  setenv("RASEM", "C:\\NOSEM", 1);
  try {
    KitStartup();
    ADD_FAILURE() << "a missing semaphore directory must end the door";
  } catch (const dos::HaltRequest& h) {
    EXPECT_EQ(h.code, 6);
  }
  unsetenv("VX_DRIVE_C");
}

TEST_F(KitStartupTest, DebugLogOnlyWhenSwitchedOn) {
  KitStartup();
  DebugLog("not written");
  EXPECT_FALSE(dir.Exists("VX_Debug.Log"));

  setenv("VX_DEBUG", "on", 1);
  pc::ResetConsoleForTests();
  pc::Video().Clear();
  KitStartup();
  EXPECT_TRUE(Door.DebugLogOn);
  EXPECT_EQ(pc::Video().LineText(1).substr(0, 36), "Debugging Log enabled - VX_DEBUG.LOG");
  DebugLog("first");
  clock.Set({1992, 2, 6}, {14, 5, 9, 0});
  DebugLog("second");
  EXPECT_EQ(dir.Read("VX_Debug.Log"),
            "03-09-01  07:08:09   first\r\n02-06-92  14:05:09   second\r\n");
}

TEST_F(KitStartupTest, DateAndTimeTexts) {
  clock.Set({1992, 12, 31}, {23, 59, 58, 99});
  EXPECT_EQ(DateString(), "12-31-92");
  EXPECT_EQ(TimeString(), "23:59:58");
  clock.Set({2000, 1, 2}, {0, 0, 0, 0});
  EXPECT_EQ(DateString(), "01-02-00");
  EXPECT_EQ(TimeString(), "00:00:00");
}

}  // namespace
