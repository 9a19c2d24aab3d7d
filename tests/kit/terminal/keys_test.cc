// Key input and the door's clock: the minute tick and its limits (time,
// inactivity, carrier, termination), the waits' wake-ups at slot boundaries,
// the sysop keys and key tables, and which side a key is read from.
#include <gtest/gtest.h>

#include <csignal>
#include <utility>

#include "kit/terminal/terminal_test_fixture.h"
#include "platform/dos/wait.h"
#include "support/temp_dir.h"

namespace terminal_test {
namespace {

using KeysTest = TerminalTest;

std::string Extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

int64_t Minutes(double m) { return static_cast<int64_t>(m * 60 * 1000); }

void ExpectTime(dos::TimeOfDay got, dos::TimeOfDay want) {
  EXPECT_EQ(got.hour, want.hour);
  EXPECT_EQ(got.minute, want.minute);
  EXPECT_EQ(got.second, want.second);
  EXPECT_EQ(got.hundredths, want.hundredths);
}

// The first clock look after start-up only notes the minute, whatever the
// time of day (00:00 included); the first minute goes at the first
// clock-minute change, so a caller given N minutes has between N - 1 and N.
TEST_F(KeysTest, FirstCheckAfterStartUpTakesNoMinuteTheFirstMinuteChangeDoes) {
  const struct {
    dos::TimeOfDay start;
    int64_t to_next_minute_ms;
  } cases[] = {
      {Hms(12, 0, 30), 30000},
      {Hms(12, 0, 2), 58000},  // slot 0 of the hour
      {Hms(0, 0, 30), 30000},  // minute 0 of the day
      {Hms(23, 59, 59), 1000},  // the next minute is 00:00 of the next day
  };
  for (const auto& c : cases) {
    Door = DoorState();  // LastTick 0, no minute seen yet
    Door.TimeLeft = 30;
    clock.Set({2024, 3, 14}, c.start);
    CheckTime();
    EXPECT_EQ(Door.TimeLeft, 30) << c.start.hour << ":" << c.start.minute;
    clock.Advance(c.to_next_minute_ms - 10);  // just before the change
    CheckTime();
    EXPECT_EQ(Door.TimeLeft, 30);
    clock.Advance(10);
    CheckTime();
    EXPECT_EQ(Door.TimeLeft, 29) << c.start.hour << ":" << c.start.minute;
  }
}

// A caller given one minute is not dropped at the first look, only at the
// first minute change.
TEST_F(KeysTest, OneMinuteLastsToTheFirstMinuteChange) {
  Door = DoorState();
  Door.LocalMode = true;
  Door.TimeLeft = 1;
  clock.Set({2024, 3, 14}, Hms(12, 0, 5));
  CheckTime();
  EXPECT_EQ(Door.TimeLeft, 1);
  EXPECT_EQ(HaltCode([] { GetKey(); }), 2);
  ExpectTime(clock.Time(), Hms(12, 1, 0));
}

// A caller the drop file gives no time (0 minutes, or less) has none to
// lose: the first look ends the door with exit code 2 at once, as it always
// did, whatever the time of day.
TEST_F(KeysTest, NoMinutesLeftEndsTheDoorAtTheFirstLook) {
  for (int16_t minutes : {0, -3}) {
    for (dos::TimeOfDay start : {Hms(12, 0, 5), Hms(0, 0, 30)}) {
      Door = DoorState();
      Door.LocalMode = true;
      Door.TimeLeft = minutes;
      clock.Set({2024, 3, 14}, start);
      EXPECT_EQ(HaltCode([] { CheckTime(); }), 2) << minutes;
      ExpectTime(clock.Time(), start);
      EXPECT_EQ(Door.TimeLeft, minutes) << "no minute is taken";
    }
  }
}

TEST_F(KeysTest, EveryClockMinuteChangeTakesAMinute) {
  clock.Set({2024, 3, 14}, Hms(12, 0, 59, 99));
  SyncClock();
  CheckTime();
  EXPECT_EQ(Door.TimeLeft, 60);
  clock.Advance(10);  // 12:01:00.00
  CheckTime();
  EXPECT_EQ(Door.TimeLeft, 59);
  EXPECT_EQ(Door.LastMinute, 12 * 60 + 1);
  EXPECT_EQ(Door.LastTick, 12);
}

// The five-second work: the status bar is redrawn (black on light grey) and
// the node checks run once per new slot, never twice in the same slot.
TEST_F(KeysTest, StatusBarIsRedrawnOncePerFiveSecondSlot) {
  Door.StatusLineOn = true;
  clock.Set({2024, 3, 14}, Hms(12, 0, 31));
  SyncClock();
  auto mark = [] {
    pc::Video().At(1, 24).attr = 0x07;
    pc::Video().At(80, 25).attr = 0x07;
  };
  mark();
  CheckTime();
  clock.Advance(3900);  // 12:00:34.90, still the same slot
  CheckTime();
  EXPECT_EQ(pc::Video().At(1, 24).attr, 0x07);
  clock.Advance(100);  // 12:00:35.00
  CheckTime();
  EXPECT_EQ(pc::Video().At(1, 24).attr, 0x70);
  EXPECT_EQ(pc::Video().At(80, 25).attr, 0x70);

  mark();
  Door.StatusLineOn = false;  // hidden status lines are not drawn
  clock.Advance(5000);
  CheckTime();
  EXPECT_EQ(pc::Video().At(1, 24).attr, 0x07);
}

TEST_F(KeysTest, NodeMessageFileIsLookedForOnlyOnANewSlotAndWhenAsked) {
  TempDir dir;
  dir.Write("node01.ra", "hi");
  Door.IsRA1 = true;
  Door.OnlineMessageName = dir.File("node01.ra");

  clock.Advance(5000);
  CheckTime();
  EXPECT_FALSE(Door.NodeMessageWaiting);  // CheckNodeMessages is off

  Door.CheckNodeMessages = true;
  CheckTime();  // same slot: no look
  EXPECT_FALSE(Door.NodeMessageWaiting);
  clock.Advance(5000);
  CheckTime();
  EXPECT_TRUE(Door.NodeMessageWaiting);
}

TEST_F(KeysTest, RaxitSemaphoreEndsAWaitAtTheNextSlotWithCode8) {
  TempDir dir;
  Door.IsRA1 = true;
  Door.CheckRaxit = true;
  Door.SemaphoreDir = dir.path() + "/";
  // The BBS raises the semaphore for line 01 at 12:00:42.
  clock.After(12000, [&dir] { dir.Write("RAXIT1.SEM", ""); });
  EXPECT_EQ(HaltCode([] { GetKey(); }), 8);
  ExpectTime(clock.Time(), Hms(12, 0, 45));
}

TEST_F(KeysTest, WaitEndsAtTheNextFiveSecondBoundary) {
  const struct {
    dos::TimeOfDay start, woke;
  } cases[] = {
      {Hms(12, 0, 30), Hms(12, 0, 35)},
      {Hms(12, 0, 32, 50), Hms(12, 0, 35)},
      {Hms(12, 0, 34, 99), Hms(12, 0, 35)},
      {Hms(12, 0, 59, 99), Hms(12, 1, 0)},
      {Hms(23, 59, 58), Hms(0, 0, 0)},
  };
  for (const auto& c : cases) {
    clock.Set({2024, 3, 14}, c.start);
    SyncClock();
    CheckTime();
    WaitForNextEvent();
    ExpectTime(clock.Time(), c.woke);
  }
}

TEST_F(KeysTest, UnansweredWaitRingsAtTheFourthMinuteAndDropsAtTheFifth) {
  // Started at 12:00:30: minute changes at 12:01, 12:02, 12:03, 12:04 (bell)
  // and 12:05 (three bells, a second's pause, exit 3).
  EXPECT_EQ(HaltCode([] { GetKey(); }), 3);
  EXPECT_EQ(Sent(), "\a\a\a\a");
  ExpectTime(clock.Time(), Hms(12, 5, 1));
  EXPECT_EQ(Door.TimeLeft, 55);
  // Blocked from boundary to boundary: one wait per five-second slot.
  EXPECT_LE(clock.polls_with_timeout(), 60);
}

TEST_F(KeysTest, KeyBeforeTheDropEndsTheWaitAndTheNextWaitCountsAfresh) {
  // The wait starts at 12:00:30; the bell is due at 12:04:00.
  const struct {
    double key_after_minutes;
    const char* bells;
  } cases[] = {{2.5, ""}, {3.25, ""}, {3.5, "\a"}, {4.25, "\a"}};
  for (const auto& c : cases) {
    clock.Set({2024, 3, 14}, Hms(12, 0, 30));
    SyncClock();
    ClearOutput();
    clock.After(Minutes(c.key_after_minutes), [this] { driver->Type("k"); });
    EXPECT_EQ(GetKey(), 'k') << c.key_after_minutes;
    EXPECT_EQ(Sent(), c.bells) << c.key_after_minutes;
  }
  // The last key came at 12:04:45; a new wait gets the full five minutes.
  ClearOutput();
  EXPECT_EQ(HaltCode([] { GetKey(); }), 3);
  ExpectTime(clock.Time(), Hms(12, 9, 1));
  EXPECT_EQ(Sent(), "\a\a\a\a");
}

TEST_F(KeysTest, LocalKeyAlsoRestartsTheCount) {
  clock.After(Minutes(4.25), [] { pc::QueueKeysForTests("k"); });
  EXPECT_EQ(ReadRawKey(), 'k');
  ClearOutput();
  EXPECT_EQ(HaltCode([] { ReadRawKey(); }), 3);
  ExpectTime(clock.Time(), Hms(12, 9, 1));
}

TEST_F(KeysTest, InactivityInLocalModeDropsWithoutBells) {
  Door.LocalMode = true;
  EXPECT_EQ(HaltCode([] { ReadRawKey(); }), 3);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(local, "");
}

TEST_F(KeysTest, InactivityIsNotCountedOutsideWaits) {
  for (int m = 0; m < 8; ++m) {
    clock.Advance(Minutes(1));
    CheckTime();
  }
  EXPECT_EQ(Door.TimeLeft, 52);
  EXPECT_EQ(Sent(), "");
}

TEST_F(KeysTest, TimeRunningOutDuringAWaitEndsWithCode2) {
  Door.TimeLeft = 3;
  EXPECT_EQ(HaltCode([] { GetKey(); }), 2);
  ExpectTime(clock.Time(), Hms(12, 3, 0));
  EXPECT_EQ(Door.TimeLeft, 0);
}

TEST_F(KeysTest, LostCarrierEndsWithCode1OnlyInRemoteMode) {
  driver->carrier = false;
  EXPECT_EQ(HaltCode([] { CheckTime(); }), 1);
  Door.LocalMode = true;
  EXPECT_EQ(HaltCode([] { CheckTime(); }), -1);
}

TEST_F(KeysTest, CarrierDroppingDuringAWaitEndsTheDoor) {
  clock.After(20000, [this] { driver->carrier = false; });
  EXPECT_EQ(HaltCode([] { GetKey(); }), 1);
  ExpectTime(clock.Time(), Hms(12, 0, 50));
}

TEST_F(KeysTest, ALineThatReportsNoHangUpIsLookedAtEverySecond) {
  // A modem line with CLOCAL: losing DCD wakes no poll. The wait then looks
  // at the carrier every second instead of at the next five-second slot.
  driver->carrier_look_ms = 1000;
  const int64_t start = clock.MonotonicMs();
  clock.After(21300, [this] { driver->carrier = false; });
  EXPECT_EQ(HaltCode([] { GetKey(); }), 1);
  const int64_t after_drop = clock.MonotonicMs() - start - 21300;
  EXPECT_GE(after_drop, 0);
  EXPECT_LE(after_drop, 1000);
}

// The same line during a timed message: the delay looks at the carrier
// every second too, and ends within a second of its loss (the keys typed
// stay for the reads after it); with the carrier there it runs its time.
TEST_F(KeysTest, ADelayOnALineThatReportsNoHangUpLooksAtTheCarrierEverySecond) {
  driver->carrier_look_ms = 1000;
  driver->Type("12");
  int64_t start = clock.MonotonicMs();
  dos::Delay(2000);
  EXPECT_EQ(clock.MonotonicMs() - start, 2000);
  start = clock.MonotonicMs();
  clock.After(300, [this] { driver->carrier = false; });
  dos::Delay(5000);
  const int64_t after_drop = clock.MonotonicMs() - start - 300;
  EXPECT_GE(after_drop, 0);
  EXPECT_LE(after_drop, 1000);
  EXPECT_EQ(driver->incoming.size(), 2u);
  EXPECT_EQ(HaltCode([] { CheckTime(); }), 1);
}

TEST_F(KeysTest, TerminationSignalDuringAWaitReadsAsLostCarrier) {
  dos::InstallSignalHandlers();
  Door.LocalMode = true;  // even without a caller line
  clock.After(10000, [] { std::raise(SIGTERM); });
  EXPECT_EQ(HaltCode([] { GetKey(); }), 1);
  ExpectTime(clock.Time(), Hms(12, 0, 40));
  dos::ClearPendingTerminationForTests();
}

TEST_F(KeysTest, FunctionKeysSelectStatusPagesAndNeverReachTheApplication) {
  for (int n = 1; n <= 9; ++n) {
    Door.StatusLineOn = false;
    pc::QueueKeysForTests(Extended(static_cast<uint8_t>(0x3A + n)) + "a");
    EXPECT_EQ(GetKey(), 'a') << "F" << n;
    EXPECT_FALSE(Door.ExtendedKey) << "F" << n;
    EXPECT_TRUE(Door.StatusLineOn) << "F" << n;
    EXPECT_EQ(Door.StatusPage, n);
  }
}

TEST_F(KeysTest, F10HidesTheStatusLinesAndClearsLines24And25) {
  Door.StatusLineOn = true;
  pc::Video().At(3, 24).ch = '#';
  pc::Video().At(70, 25).ch = '#';
  pc::Video().At(3, 10).ch = 'T';
  pc::GotoXY(5, 10);
  pc::QueueKeysForTests(Extended(0x44) + "a");
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_FALSE(Door.StatusLineOn);
  EXPECT_EQ(Door.StatusPage, 10);
  EXPECT_EQ(ScreenText(24), "");
  EXPECT_EQ(ScreenText(25), "");
  EXPECT_EQ(pc::Video().At(3, 10).ch, 'T');
  EXPECT_EQ(pc::WhereX(), 5);
  EXPECT_EQ(pc::WhereY(), 10);

  pc::QueueKeysForTests(Extended(0x3D) + "b");  // F3 shows them again
  EXPECT_EQ(GetKey(), 'b');
  EXPECT_TRUE(Door.StatusLineOn);
  EXPECT_EQ(Door.StatusPage, 3);
}

// F10 after caller output on a grey background (the viewer's footer): lines
// 24 and 25 are cleared in the console's own colour, black, as on the PC,
// not in the colour the caller's text left on the local channel.
TEST_F(KeysTest, F10AfterTextOnGreyClearsLines24And25Black) {
  Door.AnsiGraphics = true;
  Door.StatusLineOn = true;
  pc::GotoXY(1, 24);
  Print(7, 0, 0, std::string(79, '='));  // black on grey, as the footer bars
  EXPECT_EQ(pc::Video().At(1, 24).attr, 0x70);
  pc::GotoXY(1, 10);
  pc::QueueKeysForTests(Extended(0x44) + "a");
  EXPECT_EQ(GetKey(), 'a');
  for (int line : {24, 25}) {
    EXPECT_EQ(ScreenText(line), "") << line;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(pc::Video().At(column, line).attr, 0x07) << column << "," << line;
    }
  }
  // The caller's colour on the local channel is as it was.
  Print(7, 0, 0, "x");
  EXPECT_EQ(pc::Video().At(1, 10).attr, 0x70);
}

TEST_F(KeysTest, AltDTogglesSnoopForACallerAndForcesItOnLocally) {
  const struct {
    bool local_mode, snoop_before, snoop_after;
  } cases[] = {{false, true, false}, {false, false, true}, {true, true, true}, {true, false, true}};
  for (const auto& c : cases) {
    Door.LocalMode = c.local_mode;
    Door.SnoopOn = c.snoop_before;
    pc::QueueKeysForTests(Extended(0x20) + "z");
    EXPECT_EQ(GetKey(), 'z');
    EXPECT_EQ(Door.SnoopOn, c.snoop_after) << c.local_mode << c.snoop_before;
  }
}

TEST_F(KeysTest, UnknownExtendedKeysAreSwallowed) {
  pc::QueueKeysForTests(Extended(0x48) + Extended(0x50) + "q");  // arrows
  EXPECT_EQ(GetKey(), 'q');
  EXPECT_FALSE(Door.ExtendedKey);
}

int g_sysop_actions = 0;
int g_user_actions = 0;

TEST_F(KeysTest, KeyTablesRunTheirActionsAndConsumeTheKey) {
  g_sysop_actions = g_user_actions = 0;
  SysopKeyTable[20] = {"x", [] { ++g_sysop_actions; }};
  SysopKeyTable[3] = {Extended(0x2D), [] { ++g_sysop_actions; }};  // Alt-X
  UserKeyTable[20] = {"x", [] { ++g_user_actions; }};
  Door.SysopKeysOn = true;
  Door.UserKeysOn = true;

  driver->Type("xr");  // from the caller: only the user table applies
  EXPECT_EQ(GetKey(), 'r');
  EXPECT_EQ(g_sysop_actions, 0);
  EXPECT_EQ(g_user_actions, 1);

  pc::QueueKeysForTests("xl");  // from the keyboard: both tables, the sysop's first
  EXPECT_EQ(GetKey(), 'l');
  EXPECT_EQ(g_sysop_actions, 1);
  EXPECT_EQ(g_user_actions, 2);

  pc::QueueKeysForTests(Extended(0x2D) + "e");
  EXPECT_EQ(GetKey(), 'e');
  EXPECT_EQ(g_sysop_actions, 2);
  EXPECT_FALSE(Door.ExtendedKey);

  Door.UserKeysOn = false;
  Door.SysopKeysOn = false;
  driver->Type("x");
  EXPECT_EQ(GetKey(), 'x');
  EXPECT_EQ(g_user_actions, 2);
}

TEST_F(KeysTest, IsUserKeyLooksAtEntries1To20) {
  UserKeyTable[20] = {"q", nullptr};
  UserKeyTable[0] = {"w", nullptr};  // not an entry
  EXPECT_TRUE(IsUserKey('q'));
  EXPECT_FALSE(IsUserKey('w'));
  EXPECT_FALSE(IsUserKey(0));
}

TEST_F(KeysTest, ReadRawKeyReturnsTheScanCodeOfAnExtendedKey) {
  pc::QueueKeysForTests(Extended(0x3B));
  EXPECT_EQ(ReadRawKey(), 0x3B);
  EXPECT_TRUE(Door.ExtendedKey);
}

TEST_F(KeysTest, KeysArrivingTogetherDuringAWaitAreBothKept) {
  clock.After(10000, [this] {
    driver->Type("r");
    pc::QueueKeysForTests("l");
  });
  EXPECT_EQ(ReadRawKey(), 'r');  // the caller's key comes first
  EXPECT_EQ(ReadRawKey(), 'l');  // the sysop's is not lost
}

TEST_F(KeysTest, LocalModeNeverReadsTheCallerLine) {
  // Bytes waiting on the line of a local session must neither be read nor
  // wake the wait over and over: it still sleeps to the next five-second
  // slot, through both key reads.
  const std::pair<const char*, uint8_t (*)()> reads[] = {{"GetKey", GetKey},
                                                         {"ReadRawKey", ReadRawKey}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.first);
    Door.LocalMode = true;
    driver->incoming.clear();
    driver->Type("r");
    driver->calls.clear();
    clock.After(60000, [] { pc::QueueKeysForTests("l"); });
    EXPECT_EQ(read.second(), 'l');
    EXPECT_EQ(driver->incoming.size(), 1u);
    long status_calls = 0;
    for (uint8_t f : driver->Functions()) status_calls += f == 0x03;
    // A minute holds 12 slots, so about a dozen passes; a wait woken by the
    // line every 10 ms would make thousands.
    EXPECT_LT(status_calls, 40) << "the wait woke for the caller's line";
  }
}

TEST_F(KeysTest, CallerNulComesBackAsZero) {
  driver->Type(std::string(1, '\0'));
  EXPECT_EQ(GetKey(), 0);
  EXPECT_FALSE(Door.ExtendedKey);
}

TEST_F(KeysTest, StopKeyStatesAroundEnableAndDisable) {
  Door.StackedKey = 'S';
  KeySet keys;
  keys.set('S');
  EnableStopKeys(true, keys);
  EXPECT_TRUE(Door.StopKeysOn);
  EXPECT_FALSE(Door.DropStopKey);
  EXPECT_EQ(Door.StopKeys, keys);
  EnableStopKeys(false, keys);
  EXPECT_TRUE(Door.DropStopKey);
  Door.OutputStopped = true;
  DisableStopKeys();
  EXPECT_FALSE(Door.StopKeysOn);
  EXPECT_FALSE(Door.OutputStopped);
  EXPECT_FALSE(Door.DropStopKey);
  EXPECT_EQ(Door.StopKeys, KeySet().set(0));
  EXPECT_EQ(Door.StackedKey, 'S');  // neither touches the stacked key

  // With stop keys off a stacked key is not handed out.
  driver->Type("c");
  EXPECT_EQ(ReadRawKey(), 'c');
}

}  // namespace
}  // namespace terminal_test
