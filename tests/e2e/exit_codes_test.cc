// Every way out of the built door, as a BBS runs it: a caller on a socket,
// drop files in a temporary BBS directory, the local channel on standard
// output. Each case checks the exit status, the local message, what the
// caller saw and that EXITINFO.BBS is back in the BBS's own layout.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

std::string ExitInfoOfSize(size_t size) { return ExitInfoBytes(size, 24, static_cast<unsigned>(size)); }

// ---------------------------------------------------------------------------
// 0: the normal end, for each layout the BBS may write and for drop files
// written in lower case.

struct NormalEndCase {
  const char* what;
  size_t layout;
  const char* dorinfo_name;
  const char* exitinfo_name;
  const char* notice_in;   // local notice of the conversion at start, or ""
  const char* notice_out;  // and at the end
  DoorOptions::Line line = DoorOptions::Line::kSocket;
};

class NormalEnd : public ::testing::TestWithParam<NormalEndCase> {};

TEST_P(NormalEnd, TypicalCallEndsWithCodeZeroAndTheRecordInItsLayout) {
  const NormalEndCase& c = GetParam();
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("bbs/DORINFO1.DEF");
  bbs.Remove("bbs/EXITINFO.BBS");
  bbs.Write(std::string("bbs/") + c.dorinfo_name, DorinfoFile().Text());
  std::string original = ExitInfoOfSize(c.layout);
  bbs.Write(std::string("bbs/") + c.exitinfo_name, original);

  DoorOptions options;
  options.line = c.line;
  // With the caller on standard input and output the local channel shows
  // nothing and the exit report goes to standard error.
  if (c.line == DoorOptions::Line::kPty) options.local = "none";
  Door door(bbs, options);
  EXPECT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(EndedWith(door, status, 0, 0));
  EXPECT_TRUE(door.caller().screen().Contains("Returning to HARBOUR LIGHTS BBS"))
      << door.caller().screen().Dump();
  EXPECT_TRUE(BbsRecordRestored(bbs, original, c.exitinfo_name));
  if (c.line != DoorOptions::Line::kPty) {
    EXPECT_TRUE(HasText(door.out(), c.notice_in)) << door.Describe();
    EXPECT_TRUE(HasText(door.out(), c.notice_out)) << door.Describe();
  }
  // The conversion notices are the sysop's: the caller never sees them.
  EXPECT_FALSE(HasText(door.caller().received(), "Converting")) << door.Describe();
  EXPECT_FALSE(HasText(door.caller().received(), "Normal Termination"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NormalEnd,
    ::testing::Values(
        NormalEndCase{"Ra1", kExitInfoRa1, "DORINFO1.DEF", "EXITINFO.BBS", "", ""},
        NormalEndCase{"Ra004", kExitInfoRa004, "DORINFO1.DEF", "EXITINFO.BBS",
                      "\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format",
                      "\xFE Converting RA 1.xx EXITINFO.BBS back to RA 0.04 format"},
        NormalEndCase{"Qbbs", kExitInfoQbbs, "DORINFO1.DEF", "EXITINFO.BBS",
                      "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00",
                      " \xFE Converting RA V1.xx ExitInfo.Bbs back to QBBS V2.75"},
        // A BBS on Linux may write its files in lower case; they are found,
        // and the BBS gets its file back under the name it wrote.
        NormalEndCase{"LowerCaseQbbs", kExitInfoQbbs, "dorinfo1.def", "exitinfo.bbs",
                      "\xFE Converting QBBS", "back to QBBS V2.75"},
        NormalEndCase{"LowerCaseRa004", kExitInfoRa004, "dorinfo1.def", "exitinfo.bbs",
                      "\xFE Converting RA 0.04", "back to RA 0.04 format"},
        // The other lines a BBS may hand over: a raw socket whose telnet the
        // door speaks, and the caller on a pty as standard input and output.
        NormalEndCase{"QbbsOverTelnet", kExitInfoQbbs, "DORINFO1.DEF", "EXITINFO.BBS",
                      "\xFE Converting QBBS", "back to QBBS V2.75", DoorOptions::Line::kTelnet},
        NormalEndCase{"QbbsOnPty", kExitInfoQbbs, "DORINFO1.DEF", "EXITINFO.BBS", "", "",
                      DoorOptions::Line::kPty}),
    [](const ::testing::TestParamInfo<NormalEndCase>& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------
// 1: the caller hangs up.

struct HangupCase {
  const char* what;
  bool ansi;
  std::vector<std::string> args;
  // Runs the call up to the hang-up.
  void (*before)(Door& door);
  // What the caller must (not) have seen.
  void (*check)(const Door& door);
  // The screen length EXITINFO.BBS gives: a long page for the hang-up in
  // the middle of one, more than the line and the door's buffer hold.
  int screen_length = 24;
};

void HangUpInMenu(Door& door) {
  ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices")) << door.Describe();
  door.caller().Hangup();
}

void HangUpInViewer(Door& door) {
  ASSERT_TRUE(door.RunSteps({{"[M] for more choices", "\r"}, {"[T] for Topics", ""}}))
      << door.Describe();
  door.caller().Hangup();
}

void HangUpDuringLineInput(Door& door) {
  ASSERT_TRUE(door.caller().WaitForBytes("Enter your choice, [M] for more, [E] to exit: "))
      << door.Describe();
  door.caller().Send("1");
  ASSERT_TRUE(door.caller().WaitForBytes("1")) << door.Describe();
  door.caller().Hangup();
}

// The caller reads a little of a long page, then drops the line while the
// door, held back by a small socket buffer, is still sending that page.
void HangUpMidPage(Door& door) {
  // Read in small steps, so the door stays held back behind the line.
  Caller& caller = door.caller();
  while (!HasText(caller.received(), "Long line 1 ") && !door.exited()) {
    caller.SetReadCap(caller.received().size() + 100);
    ASSERT_TRUE(door.Pump([&] { return caller.AtReadCap() || door.exited(); }, kDefaultTimeoutMs))
        << door.Describe();
  }
  door.caller().SetReadCap(door.caller().received().size() + 200);
  door.Pump([&] { return door.caller().AtReadCap(); }, kDefaultTimeoutMs);
  door.caller().Hangup();
}

void SawMenu(const Door& door) { EXPECT_TRUE(door.caller().screen().Contains("Topic number 1")); }
void SawViewer(const Door& door) {
  EXPECT_TRUE(door.caller().screen().Contains("Topic 1 line 21"));
  EXPECT_TRUE(door.caller().screen().Contains("[T] for Topics"));
}
void SawPartOfPage(const Door& door) {
  EXPECT_TRUE(HasText(door.caller().received(), "Long line 1 "));
  EXPECT_FALSE(HasText(door.caller().received(), "Long line 77 "))
      << "the whole page had been sent already: the hang-up was not in the middle of it";
}

// Each place on each layout the BBS may write: the back conversion of every
// foreign layout runs on the hang-up path too.
class CarrierLost : public ::testing::TestWithParam<std::tuple<HangupCase, size_t>> {};

TEST_P(CarrierLost, EndsWithCodeOneAndRestoresTheRecord) {
  const HangupCase& c = std::get<0>(GetParam());
  const size_t layout = std::get<1>(GetParam());
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.graphics = c.ansi ? "1" : "0";
  bbs.WriteStandardSet(dorinfo);
  bbs.WriteTopic("LONG", LongLines("Long", 100));
  std::string original = ExitInfoBytes(layout, c.screen_length, 5);
  bbs.WriteExitInfo(original);

  DoorOptions options;
  options.args = c.args;
  options.door_send_buffer = 1;  // the smallest the system allows
  Door door(bbs, options);
  c.before(door);
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(EndedWith(door, status, 1, 1));
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
  c.check(door);
  EXPECT_FALSE(HasText(door.caller().received(), "Returning to"));
}

INSTANTIATE_TEST_SUITE_P(
    Places, CarrierLost,
    ::testing::Combine(
        ::testing::Values(HangupCase{"InMenu", true, {}, HangUpInMenu, SawMenu},
                          HangupCase{"InViewer", true, {}, HangUpInViewer, SawViewer},
                          HangupCase{"DuringLineInput", false, {}, HangUpDuringLineInput, SawMenu},
                          HangupCase{"MidPage", true, {"LONG"}, HangUpMidPage, SawPartOfPage, 80}),
        ::testing::Values(kExitInfoRa1, kExitInfoRa004, kExitInfoQbbs)),
    [](const ::testing::TestParamInfo<std::tuple<HangupCase, size_t>>& info) {
      return std::string(std::get<0>(info.param).what) + "_" +
             std::to_string(std::get<1>(info.param));
    });

// ---------------------------------------------------------------------------
// 2 and 3: the clock. The door runs with a clock sixty times faster, so a
// minute passes in a second.

constexpr int kSpedUpTimeoutMs = 40000;

TEST(Clock, TimeUsedUpEndsWithCodeTwo) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  // More time than the inactivity limit: idle, the caller would be dropped
  // with code 3 at the fifth minute change; busy, the time runs out at the
  // seventh.
  dorinfo.minutes = "7";
  bbs.WriteStandardSet(dorinfo);
  std::string original = ExitInfoOfSize(kExitInfoQbbs);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.prefix = SpedUpClock(120);
  Door door(bbs, options);
  // The caller keeps busy moving the highlight: running out of time is not
  ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices", kSpedUpTimeoutMs)) << door.Describe();
  // inactivity. Each key waits for the redraw it causes, so the keys keep
  // pace with the door.
  for (int i = 0; !door.exited(); ++i) {
    size_t seen = door.caller().received().size();
    door.caller().Send(i % 2 ? "8" : "2");
    ASSERT_TRUE(door.Pump([&] { return door.caller().received().size() > seen || door.exited(); },
                          kSpedUpTimeoutMs))
        << door.Describe();
  }
  ExitStatus status = door.WaitExit(kSpedUpTimeoutMs);
  EXPECT_TRUE(EndedWith(door, status, 2, 2));
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
  EXPECT_FALSE(HasText(door.caller().received(), "\x07")) << "no inactivity bell";
  EXPECT_FALSE(HasText(door.caller().received(), "Returning to")) << door.Describe();
  EXPECT_FALSE(HasText(door.caller().received(), "Time Limit")) << "the message is the sysop's";
}

TEST(Clock, InactivityRingsAtTheFourthMinuteAndDropsAtTheFifth) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  std::string original = ExitInfoOfSize(kExitInfoQbbs);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.prefix = SpedUpClock(60);
  Door door(bbs, options);
  ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices", kSpedUpTimeoutMs)) << door.Describe();
  size_t menu_end = door.caller().received().size();
  // One bell first, a minute of the door's clock before the drop.
  ASSERT_TRUE(door.caller().WaitForBytes("\x07", kSpedUpTimeoutMs)) << door.Describe();
  std::string at_bell = door.caller().received().substr(menu_end);
  EXPECT_EQ(std::count(at_bell.begin(), at_bell.end(), '\x07'), 1);
  EXPECT_FALSE(door.exited()) << "the drop came with the first bell";
  ExitStatus status = door.WaitExit(kSpedUpTimeoutMs);
  EXPECT_TRUE(EndedWith(door, status, 3, 3));
  std::string after_menu = door.caller().received().substr(menu_end);
  EXPECT_EQ(std::count(after_menu.begin(), after_menu.end(), '\x07'), 4)
      << "one bell at the fourth minute change, three at the fifth";
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
}

// Native paths longer than the DOS cuts: a BBS tree whose catalogue path
// passes 50 characters and a RASEM directory that passes 45. The typical call
// runs and ends with 0.
TEST(LongPaths, ACallInADeepTreeWithALongSemaphoreDirectoryEndsWithCodeZero) {
  char tmpl[] = "/tmp/tavlin-e2e-long-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string base = std::string(tmpl) + "/" + std::string(60, 'd');
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  {
    BbsFixture bbs(base);
    bbs.WriteStandardSet(DorinfoFile());
    ASSERT_GT(bbs.HelpDir().size() + std::string("TAVLIN.DAT").size(), 50u);
    const std::string sem = "semaphores-of-the-bbs-" + std::string(30, 's');
    bbs.MakeDir(sem);
    ASSERT_GT(bbs.Path(sem + "/").size(), 45u);
    std::string original = ExitInfoOfSize(kExitInfoRa1);
    bbs.WriteExitInfo(original);
    DoorOptions options;
    options.env = {{"RASEM", bbs.Path(sem + "/")}};
    Door door(bbs, options);
    EXPECT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
    ExitStatus status = door.WaitExit();
    EXPECT_TRUE(EndedWith(door, status, 0, 0));
    EXPECT_TRUE(BbsRecordRestored(bbs, original));
  }
  rmdir(base.c_str());
  rmdir(tmpl);
}

// ---------------------------------------------------------------------------
// 4, 5, 6 and 8 at start-up: the door ends before it opens the port, so the
// caller sees nothing, and the BBS's files are as it wrote them.

struct StartupCase {
  const char* what;
  void (*spoil)(const BbsFixture& bbs);
  int process_code;
  int message_code;
  const char* also_local;  // a further local line, or ""
};

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, EndsWithItsCodeBeforeTheCallerSeesAnything) {
  const StartupCase& c = GetParam();
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  std::string original = ExitInfoOfSize(kExitInfoQbbs);
  bbs.WriteExitInfo(original);
  c.spoil(bbs);
  std::vector<std::string> before = bbs.List("bbs");
  std::string exitinfo_before = bbs.Read("bbs/EXITINFO.BBS");

  Door door(bbs);
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(EndedWith(door, status, c.process_code, c.message_code));
  EXPECT_TRUE(HasText(door.out(), c.also_local)) << door.Describe();
  EXPECT_EQ(door.caller().received(), "") << door.Describe();
  EXPECT_EQ(bbs.List("bbs"), before);
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS"), exitinfo_before);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StartupFailure,
    ::testing::Values(
        StartupCase{"NoDorinfo", [](const BbsFixture& b) { b.Remove("bbs/DORINFO1.DEF"); }, 4, 4, ""},
        StartupCase{"NoExitinfo", [](const BbsFixture& b) { b.Remove("bbs/EXITINFO.BBS"); }, 5, 5, ""},
        StartupCase{"DorinfoDirectoryMissing",
                    [](const BbsFixture& b) {
                      ConfigFile c = b.DefaultConfig();
                      c.dorinfo_path = b.Path("nowhere/");
                      b.WriteConfig(c);
                    },
                    6, 6, "A Directory Change error has occured trying to locate"},
        StartupCase{"DorinfoDirectoryIsAFile",
                    [](const BbsFixture& b) {
                      ConfigFile c = b.DefaultConfig();
                      c.dorinfo_path = b.Path("bbs/DORINFO1.DEF");
                      b.WriteConfig(c);
                    },
                    6, 6, "A Directory Change error has occured trying to locate"},
        // Exit code 8 ends the process with 0 once its message is written.
        StartupCase{"ConfigurationLineTwoEmpty",
                    [](const BbsFixture& b) {
                      ConfigFile c = b.DefaultConfig();
                      c.catalogue_prefix = "";
                      b.WriteConfig(c);
                    },
                    0, 8, "\xFE Getting Configuration"},
        StartupCase{"ConfigurationLineThreeEmpty",
                    [](const BbsFixture& b) {
                      ConfigFile c = b.DefaultConfig();
                      c.topic_prefix = "";
                      b.WriteConfig(c);
                    },
                    0, 8, ""}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.what); });

// A DORINFO directory the door's user may not enter: the BBS's door user is
// not root, so a root test runs the door as nobody.
TEST(DorinfoDirectory, UnreadableEndsWithCodeSix) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  std::string original = ExitInfoOfSize(kExitInfoQbbs);
  bbs.WriteExitInfo(original);
  ASSERT_EQ(chmod(bbs.root().c_str(), 0755), 0);
  ASSERT_EQ(chmod(bbs.HelpDir().c_str(), 0755), 0);
  ASSERT_EQ(chmod(bbs.BbsDir().c_str(), 0), 0);
  DoorOptions options;
  if (geteuid() == 0) options.run_as = 65534;
  Door door(bbs, options);
  ExitStatus status = door.WaitExit();
  chmod(bbs.BbsDir().c_str(), 0755);
  EXPECT_TRUE(EndedWith(door, status, 6, 6));
  EXPECT_TRUE(HasText(door.out(), "A Directory Change error has occured trying to locate"))
      << door.Describe();
  EXPECT_EQ(door.caller().received(), "") << door.Describe();
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS"), original);
  EXPECT_EQ(bbs.List("bbs"), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
}

// A RASEM directory that is not there, with the caller on stdio (so the
// local console is not shown): the sysop finds the directory message on
// standard error; the caller sees nothing. The kit checks RASEM before the
// door installs its exit report, so no exit message follows.
TEST(SemaphoreDirectory, MissingEndsWithCodeSixAndIsNamedOnStandardError) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  std::string original = ExitInfoOfSize(kExitInfoRa1);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.line = DoorOptions::Line::kPty;
  options.local = "none";
  options.env = {{"RASEM", bbs.Path("nosem/")}};
  Door door(bbs, options);
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 6) << status.Describe();
  EXPECT_EQ(door.err(), "A Directory Change error has occured trying to locate\n" +
                            bbs.Path("nosem") + "\n")
      << door.Describe();
  EXPECT_EQ(door.caller().received(), "") << door.Describe();
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS"), original);
}

// The directory lines of exit code 6 come before the local display is
// chosen (RASEM at kit start-up, the DORINFO directory before the caller's
// line): where the display turns out to be shown (raw here) they are on it
// once and standard error stays empty; where it is not (none) they are on
// standard error once.
TEST(SemaphoreDirectory, TheDirectoryLinesShowOnceWhereverTheLocalDisplayIs) {
  for (const char* local : {"raw", "none"}) {
    for (bool rasem : {true, false}) {
      SCOPED_TRACE(std::string(local) + (rasem ? " RASEM" : " DORINFO directory"));
      BbsFixture bbs;
      bbs.WriteStandardSet(DorinfoFile());
      DoorOptions options;
      options.local = local;
      std::string missing = bbs.Path("nosem");
      if (rasem) {
        options.env = {{"RASEM", missing + "/"}};
      } else {
        missing = bbs.Path("nodir");
        ConfigFile config = bbs.DefaultConfig();
        config.dorinfo_path = missing;
        bbs.WriteConfig(config);
      }
      Door door(bbs, options);
      ExitStatus status = door.WaitExit();
      EXPECT_TRUE(status.exited && status.code == 6) << status.Describe();
      // CR LF on the local channel, LF on standard error (a log).
      const std::string lines =
          "A Directory Change error has occured trying to locate\r\n" + missing + "\r\n";
      const std::string logged =
          "A Directory Change error has occured trying to locate\n" + missing + "\n";
      if (std::string(local) == "raw") {
        EXPECT_TRUE(HasText(door.out(), lines)) << door.Describe();
        EXPECT_EQ(door.err().find("Directory Change"), std::string::npos) << door.Describe();
      } else {
        EXPECT_EQ(door.err().find(logged), 0u) << door.Describe();
        EXPECT_EQ(door.err().find("Directory Change", logged.size()), std::string::npos)
            << door.Describe();
      }
    }
  }
}

// A remote ANSI call (COM1) with VX_FOSSIL unset: no driver at all. The
// message and the line naming the variable show, nothing is sent to the
// port that never opened (no "CTS Timeout"), the exit code is 0, and the
// record converted at start is put back.
TEST(NoFossilDriver, ARemoteCallShowsFossilNotFoundAndEndsWithCodeZero) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  std::string original = ExitInfoOfSize(kExitInfoQbbs);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  Door door(bbs, options);
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(EndedWith(door, status, 0, 0));
  EXPECT_TRUE(HasText(door.out(), "\xFE Fossil not Found Error\r\n")) << door.Describe();
  EXPECT_TRUE(HasText(
      door.out(),
      "  Set VX_FOSSIL to the line: stdio, socket:N, telnet:N, serial or tcp:ADDR"))
      << door.Describe();
  EXPECT_FALSE(HasText(door.out(), "CTS Timeout")) << door.Describe();
  EXPECT_FALSE(HasText(door.out(), "Tavlin v1.3")) << door.Describe();
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
}

// ---------------------------------------------------------------------------
// 7: a caller that stops reading. The door's transmit bound is a minute of
// its clock, a second here.

class CtsTimeout : public ::testing::TestWithParam<size_t> {};

// Every layout: the back conversion runs after the line has died, and its
// notices must not wait out the bound a second time.
TEST_P(CtsTimeout, ACallerThatStopsReadingEndsTheDoorAtTheBound) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.WriteTopic("LONG", LongLines("Long", 100));
  // A screen of 80 lines: one page is some 20 kB, more than the line holds.
  std::string original = ExitInfoBytes(GetParam(), 80, 6);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.args = {"LONG"};
  options.door_send_buffer = 1;
  options.prefix = SpedUpClock(60);
  Door door(bbs, options);
  door.caller().SetReadCap(0);
  ExitStatus status = door.WaitExit(kSpedUpTimeoutMs);
  // Code 7 ends the process with 0 once its message is written.
  EXPECT_TRUE(EndedWith(door, status, 0, 7));
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
  // What was stuck in the line is still there for the caller to read.
  door.caller().SetReadCap(static_cast<size_t>(-1));
  door.Pump([&] { return !door.caller().connected(); }, kDefaultTimeoutMs);
  EXPECT_TRUE(HasText(door.caller().received(), "Tavlin v1.3")) << door.Describe();
  EXPECT_FALSE(HasText(door.caller().received(), "Long line 77 "));
}

INSTANTIATE_TEST_SUITE_P(Layouts, CtsTimeout,
                         ::testing::Values(kExitInfoRa1, kExitInfoRa004, kExitInfoQbbs));

// The bound is a bound, not a hair trigger: a caller that stops reading for
// a quarter of it (15 s of the door's clock, which runs ten times faster
// here) and then reads on gets the whole page and the rest of the call.
TEST(CtsTimeout, APauseShorterThanTheBoundIsNoTimeout) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.WriteTopic("LONG", LongLines("Long", 100));
  std::string original = ExitInfoBytes(kExitInfoQbbs, 80, 6);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.args = {"LONG"};
  options.door_send_buffer = 1;
  options.prefix = SpedUpClock(10);
  Door door(bbs, options);
  door.caller().SetReadCap(0);
  EXPECT_FALSE(door.Pump([&] { return door.exited(); }, 1500)) << door.Describe();
  door.caller().SetReadCap(static_cast<size_t>(-1));
  ASSERT_TRUE(door.RunSteps({{"Long line 77 ", ""},
                             {"[T] for Topics", "T"},
                             // All 18 topics fit the 80-line screen.
                             {"or [E] to exit", "E"},
                             {"Are you sure", "Y"},
                             {"Returning to ", ""}},
                            kSpedUpTimeoutMs))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(kSpedUpTimeoutMs), 0, 0));
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
}

// ---------------------------------------------------------------------------
// 8: the RAXIT semaphore, in a door on the kit with the multi-node watch on.

TEST(Raxit, TheSemaphoreEndsTheCallWithCodeEight) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.MakeDir("sem");
  // RAXIT is RemoteAccess 1.xx's signal: a converted foreign record turns
  // the watch off, so the BBS here writes the 1.xx layout.
  std::string original = ExitInfoOfSize(kExitInfoRa1);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.binary = KIT_DOOR_BINARY;
  options.args = {bbs.BbsDir()};
  options.env = {{"RASEM", bbs.Path("sem/")}};
  options.prefix = SpedUpClock(10);  // a five-second slot in half a second
  Door door(bbs, options);
  ASSERT_TRUE(door.caller().WaitForBytes("Kit door ready", kSpedUpTimeoutMs)) << door.Describe();
  // A semaphore for another line changes nothing; this line's, with any
  // extension, ends the call.
  bbs.Write("sem/RAXIT2.BBS", "");
  EXPECT_FALSE(door.Pump([&] { return door.exited(); }, 1500)) << door.Describe();
  bbs.Write("sem/RAXIT1.NOW", "");
  ExitStatus status = door.WaitExit(kSpedUpTimeoutMs);
  EXPECT_TRUE(EndedWith(door, status, 0, 8));
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
  EXPECT_FALSE(HasText(door.caller().received(), "Bye"));
}

// ---------------------------------------------------------------------------
// Fatal run-time errors: the seven-line report on the local channel and in
// PROG_ERR.LOG, the error number as the exit code.

std::vector<std::string> CrLfSplit(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  return lines;
}

TEST(RunTimeError, MissingConfigurationIsReportedAndLoggedOnEveryRun) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("TAVLIN.CFG");
  for (int run = 1; run <= 2; ++run) {
    Door door(bbs);
    ExitStatus status = door.WaitExit();
    ASSERT_TRUE(status.exited) << door.Describe();
    EXPECT_EQ(status.code, 2);
    EXPECT_TRUE(HasText(door.out(), "\xFE Getting Configuration")) << door.Describe();
    EXPECT_TRUE(HasText(door.out(), "Run-time error occurred\r\nExitcode = 2\r\n"
                                    "DOS ERROR      :File not found\r\nAddress of error:\r\n"))
        << door.Describe();
    std::vector<std::string> log = CrLfSplit(bbs.Read("PROG_ERR.LOG"));
    ASSERT_EQ(log.size(), 7u * run) << bbs.Read("PROG_ERR.LOG");
    const std::string& last_date = log[7 * (run - 1)];
    EXPECT_EQ(last_date.rfind("Date : ", 0), 0u) << last_date;
    EXPECT_EQ(log[7 * (run - 1) + 2], "Exitcode = 2");
    EXPECT_EQ(door.caller().received(), "");
  }
}

// A directory under the name of DORINFO1.DEF or EXITINFO.BBS is there and
// cannot be read: the run-time error's report, not the missing file's code.
TEST(RunTimeError, ADirectoryWithADropFilesNameGivesTheReport) {
  for (const char* name : {"bbs/DORINFO1.DEF", "bbs/EXITINFO.BBS"}) {
    SCOPED_TRACE(name);
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    bbs.Remove(name);
    bbs.MakeDir(name);
    Door door(bbs);
    ExitStatus status = door.WaitExit();
    ASSERT_TRUE(status.exited) << door.Describe();
    EXPECT_EQ(status.code, 5) << door.Describe();
    EXPECT_TRUE(HasText(door.out(), "Run-time error occurred\r\nExitcode = 5\r\n"
                                    "DOS ERROR      :File access denied\r\n"))
        << door.Describe();
    EXPECT_EQ(CrLfSplit(bbs.Read("PROG_ERR.LOG")).size(), 7u);
  }
}

TEST(RunTimeError, AfterTheConversionTheRecordIsStillPutBack) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("help/TAVLIN.DAT");
  std::string original = ExitInfoOfSize(kExitInfoQbbs);
  bbs.WriteExitInfo(original);
  Door door(bbs);
  ExitStatus status = door.WaitExit();
  ASSERT_TRUE(status.exited) << door.Describe();
  EXPECT_EQ(status.code, 2) << door.Describe();
  EXPECT_TRUE(HasText(door.out(), "\xFE Getting Help file info")) << door.Describe();
  EXPECT_TRUE(HasText(door.out(), "DOS ERROR      :File not found")) << door.Describe();
  EXPECT_TRUE(BbsRecordRestored(bbs, original));
  EXPECT_EQ(CrLfSplit(bbs.Read("PROG_ERR.LOG")).size(), 7u);
  // The report is the sysop's alone.
  EXPECT_FALSE(HasText(door.caller().received(), "Run-time error"));
}

// A disk that fills during the call: the back conversion to the 0.04 layout
// cannot be written (a file-size limit set on the running door, whose
// SIGXFSZ is ignored, makes the write fail as a full disk does: run-time
// error 101). The status is that error; its report goes where the exit
// message would have gone and to PROG_ERR.LOG (small enough to fit), and the
// saved copy of the BBS's record stays for the sysop to put back.
TEST(RunTimeError, AFaultInTheExitProcedureIsReportedAndTheSavedCopyStays) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  const std::string original = ExitInfoOfSize(kExitInfoRa004);
  bbs.WriteExitInfo(original);
  DoorOptions options;
  options.prefix = {"/bin/sh", "-c", "trap '' XFSZ; exec \"$0\" \"$@\""};
  Door door(bbs, options);
  ASSERT_TRUE(door.caller().WaitForText("or [E] to exit")) << door.Describe();
  ASSERT_EQ(bbs.Read("bbs/EXITINFO.BBS").size(), kExitInfoRa1);
  // Smaller than the 476-byte record, larger than the report.
  const struct rlimit limit = {300, 300};
  ASSERT_EQ(prlimit(door.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  door.caller().Send("EY");
  ExitStatus status = door.WaitExit();
  ASSERT_TRUE(status.exited) << door.Describe();
  EXPECT_EQ(status.code, 101) << door.Describe();
  EXPECT_TRUE(HasText(door.out(), "Run-time error occurred\r\nExitcode = 101\r\n"
                                  "I/O ERROR      :Disk write error\r\n"))
      << door.Describe();
  const std::vector<std::string> log = CrLfSplit(bbs.Read("PROG_ERR.LOG"));
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[2], "Exitcode = 101");
  EXPECT_EQ(log[3], "I/O ERROR      :Disk write error");
  // The record is still in the 1.xx layout; the BBS's own bytes are in the
  // saved copy, which the sysop renames back.
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS").size(), kExitInfoRa1);
  ASSERT_TRUE(bbs.Exists("bbs/EXITINFO.RA0")) << ::testing::PrintToString(bbs.List("bbs"));
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.RA0"), original);
  EXPECT_FALSE(HasText(door.caller().received(), "Run-time error"));
}

}  // namespace
}  // namespace e2e
