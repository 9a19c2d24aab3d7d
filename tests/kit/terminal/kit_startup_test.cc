// Kit start-up: environment switches, defaults, banner and the debug log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "kit/bbs/door_state.h"
#include "kit/terminal/debug_log.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/startup.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

// Every test starts from the same state: a clock set to 03-09-2001 07:08:09.50, no local display,
// a reset console and the three start-up switches unset. Door, the environment, the clock and the
// driver are global to the process, so a test that changes one of them changes it for whatever
// runs next unless it is put back.
class KitStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClock(&clock);
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    pc::ResetConsoleForTests();
    // Cleared before the test as well as after it, because the shell that runs the tests may have
    // set them.
    for (const char* v : {"OUTBUFF", "RASEM", "VX_DEBUG"}) unsetenv(v);
  }
  void TearDown() override {
    for (const char* v : {"OUTBUFF", "RASEM", "VX_DEBUG"}) unsetenv(v);
    fossil::LoadDriver(nullptr);
    // The clock is a member of the fixture, so the global pointer to it has to go before the
    // fixture is destroyed.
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
  // The space after \xFE ends the hex escape; a C directly behind it would be read as one more hex
  // digit.
  EXPECT_EQ(pc::Video().LineText(3).substr(0, 25), "\xFE Compiled on Feb 6, 1992");
  EXPECT_FALSE(dir.Exists("VX_Debug.Log"));
}

// Only the word "on" counts, in upper or lower case: "YES" and a variable that is set but empty
// both leave the switch off. Flow control is the opposite of the switch, seen as a call of driver
// function 0x0F during start-up.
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
  // Maps drive C: to the temporary directory, so C:\SEM is the SEM directory just made and
  // C:\NOSEM further down does not exist.
  setenv("VX_DRIVE_C", dir.path().c_str(), 1);
  setenv("RASEM", "C:\\SEM\\", 1);
  KitStartup();
  // A value that already ends in a separator gets no second one and keeps its DOS spelling; the
  // host path below has none and gets a "/".
  EXPECT_EQ(Door.SemaphoreDir.str(), "C:\\SEM\\");
  setenv("RASEM", (dir.path() + "/SEM").c_str(), 1);
  KitStartup();
  EXPECT_EQ(Door.SemaphoreDir.str(), dir.path() + "/SEM/");
  // Longer than the 45 characters of a DOS path: kept whole, no exit code 6.
  const std::string deep = dir.path() + "/SEM/" + std::string(60, 's');
  mkdir(deep.c_str(), 0755);
  setenv("RASEM", deep.c_str(), 1);
  KitStartup();
  EXPECT_EQ(Door.SemaphoreDir.str(), deep + "/");
  setenv("RASEM", "C:\\NOSEM", 1);
  try {
    KitStartup();
    ADD_FAILURE() << "a missing semaphore directory must end the door";
  } catch (const dos::HaltRequest& h) {
    EXPECT_EQ(h.code, 6);
  }
  // The fixture does not clear this variable, so the test does it itself.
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
  // Moving the clock between the two entries shows that each is stamped when it is written, not
  // with the start-up time. The whole file is compared, so the text logged before the switch was
  // on must be missing too.
  clock.Set({1992, 2, 6}, {14, 5, 9, 0});
  DebugLog("second");
  EXPECT_EQ(dir.Read("VX_Debug.Log"),
            "03-09-01  07:08:09   first\r\n02-06-92  14:05:09   second\r\n");
}

TEST_F(KitStartupTest, WithoutTheSwitchAnExistingLogIsLeftUntouched) {
  dir.Write("VX_Debug.Log", "old line\r\n");
  // A modification time far in the past gives away any write to the file, even one that leaves the
  // same text.
  const struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes(dir.File("VX_Debug.Log").c_str(), past), 0);
  // The list type is spelled out because a nullptr among string literals cannot be deduced;
  // nullptr stands for the variable not being set. "ONN" shows that a value merely beginning with
  // "on" does not count.
  for (const char* value : std::initializer_list<const char*>{"", "OFF", "YES", "ONN", nullptr}) {
    SCOPED_TRACE(value ? value : "unset");
    if (value) {
      setenv("VX_DEBUG", value, 1);
    } else {
      unsetenv("VX_DEBUG");
    }
    pc::ResetConsoleForTests();
    pc::Video().Clear();
    KitStartup();
    EXPECT_FALSE(Door.DebugLogOn);
    DebugLog("must not be written");
    EXPECT_EQ(pc::Video().LineText(1).find("Debugging"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(dir.File("VX_Debug.Log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(dir.Read("VX_Debug.Log"), "old line\r\n");
  }
}

TEST_F(KitStartupTest, AMissingSemaphoreDirectoryIsNamedOnTheLocalConsoleBeforeCode6) {
  // The defaults are given before the environment is read, so the message
  // of the failed directory check goes to the local console (local mode).
  fossil::FakeDriver& driver = fossil::LoadFakeDriver();
  setenv("RASEM", (dir.path() + "/NOSEM\\").c_str(), 1);
  pc::Video().Clear();
  try {
    KitStartup();
    ADD_FAILURE() << "a missing semaphore directory must end the door";
  } catch (const dos::HaltRequest& h) {
    EXPECT_EQ(h.code, 6);
  }
  EXPECT_EQ(pc::Video().LineText(1).substr(0, 53),
            "A Directory Change error has occured trying to locate");
  // The comparison stops after the 6 characters of "/NOSEM", so what follows the name on that line
  // is not checked.
  EXPECT_EQ(pc::Video().LineText(2).substr(0, dir.path().size() + 6), dir.path() + "/NOSEM");
  for (uint8_t f : driver.Functions()) EXPECT_NE(f, 0x01) << "nothing is sent to a port";
}

// Where the local console is not shown (VX_LOCAL=none, as with a caller on
// stdio) the sysop finds the two lines on standard error; where it is shown
// they are on it only.
TEST_F(KitStartupTest, UnderNoLocalConsoleTheDirectoryMessageGoesToStandardError) {
  fossil::LoadFakeDriver();
  setenv("RASEM", (dir.path() + "/NOSEM").c_str(), 1);
  // Standard error is a log: LF line ends there (the locale changes
  // nothing in these ASCII lines); the local channel keeps CR LF.
  ScopedEnv env(LocaleOnly("C.UTF-8"));
  const std::string on_console = "A Directory Change error has occured trying to locate\r\n" +
                                 dir.path() + "/NOSEM\r\n";
  const std::string on_log =
      "A Directory Change error has occured trying to locate\n" + dir.path() + "/NOSEM\n";
  for (pc::LocalTarget target : {pc::LocalTarget::kNone, pc::LocalTarget::kRaw}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pc::StartLocalDisplayWith(target, out[1]);
    testing::internal::CaptureStderr();
    try {
      KitStartup();
      ADD_FAILURE() << "a missing semaphore directory must end the door";
    } catch (const dos::HaltRequest& h) {
      EXPECT_EQ(h.code, 6);
    }
    pc::ConsoleFlush();
    const std::string err = testing::internal::GetCapturedStderr();
    // The write end must be closed before the read loop, which ends only when read reports end of
    // file; with it open the loop would block forever.
    close(out[1]);
    std::string raw;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) raw.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (target == pc::LocalTarget::kNone) {
      EXPECT_EQ(err, on_log);
      EXPECT_EQ(raw, "");
    } else {
      EXPECT_EQ(err, "");
      EXPECT_NE(raw.find(on_console), std::string::npos) << raw;
    }
  }
  // The display was last given a pipe end that is now closed, so it is taken off that descriptor.
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
}

TEST_F(KitStartupTest, DateAndTimeTexts) {
  // The hundredths are dropped, not rounded: 23:59:58.99 reads 23:59:58. The year is cut to two
  // digits, so 2000 gives "00".
  clock.Set({1992, 12, 31}, {23, 59, 58, 99});
  EXPECT_EQ(DateString(), "12-31-92");
  EXPECT_EQ(TimeString(), "23:59:58");
  clock.Set({2000, 1, 2}, {0, 0, 0, 0});
  EXPECT_EQ(DateString(), "01-02-00");
  EXPECT_EQ(TimeString(), "00:00:00");
}

// What reached the local channel, and how often the application's hook ran.
std::function<void()> g_body;
int g_hook_runs = 0;
// Global because GetKey leaves the case body by an exception: a local std::thread, still joinable,
// would be destroyed on the way out and end the process.
std::thread g_sender;
// Takes no arguments, so each case hands over its code through g_body. The hook is set after
// KitStartup, which leaves one of its own in place.
void Body() {
  KitStartup();
  Door.UserExitHook = [] {
    ++g_hook_runs;
    pc::ConsoleWrite("<hook>");
    pc::ConsoleFlush();
  };
  g_body();
}

TEST_F(KitStartupTest, EveryWayOutRunsTheExitHandlerOnceWithTheHookLast) {
  // Without the handlers the SIGTERM of the last case would kill the test process.
  dos::InstallSignalHandlers();
  pc::ResetKeyboardForTests();
  struct Case {
    const char* what;
    std::function<void()> body;
    int code;
  } cases[] = {
      {"end of the body", [] {}, 0},
      {"halt", [] { dos::Halt(3); }, 3},
      {"run-time error", [] { DOS_RUN_ERROR(101); }, 101},
      {"other exception", [] { throw std::runtime_error("x"); }, 204},
      {"SIGTERM in a key wait",
       [] {
         // The real clock: the wait blocks until the signal wakes it.
         dos::SetClock(nullptr);
         g_sender = std::thread([] {
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
           kill(getpid(), SIGTERM);
         });
         GetKey();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again in each pass, since the SIGTERM case switches to the real clock. The pending
    // termination and the exit state are cleared too, so that no case inherits the ending of the
    // one before.
    dos::SetClock(&clock);
    dos::ClearPendingTerminationForTests();
    dos::ResetExitStateForTests();
    const std::string out = dir.File("local.out");
    // Truncated on opening, so the file holds the output of this case alone.
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    pc::StartLocalDisplayWith(pc::LocalTarget::kRaw, fd);
    pc::ResetConsoleForTests();
    g_hook_runs = 0;
    g_body = c.body;
    EXPECT_EQ(dos::RunProgram(Body), c.code);
    if (g_sender.joinable()) g_sender.join();
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    close(fd);
    EXPECT_EQ(g_hook_runs, 1);
    // The colour reset reaches the local channel, then the hook comes last.
    const std::string bytes = dir.Read("local.out");
    const std::string tail = "\x1B[0m<hook>";
    // Guards the subtraction below: with fewer bytes than the tail's 10 the unsigned difference
    // would wrap and substr would throw.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  }
  // The last case leaves a termination pending, which a key wait in a later test would take for a
  // lost carrier.
  dos::ClearPendingTerminationForTests();
}

}  // namespace
