// Whole calls through the built door with the drop files today's Linux BBSes
// write: DOOR.SYS in a per-node directory, DORINFOn.DEF with EXITINFO.BBS on
// node n, DORINFO1.DEF alone, DOOR32.SYS of a local call, and a stale
// DOOR32.SYS beside a fresh DOOR.SYS. Each ends with exit code 0 after the
// viewer header showed the caller's name and the minutes the file gave (or
// one less, when a clock minute turned during the call).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// GAP/PCBoard DOOR.SYS: port, node, speed, name, city, security, minutes,
// graphics, page length.
std::string DoorSys(const std::string& name, const std::string& minutes,
                    const std::string& port = "COM1:") {
  std::vector<std::string> l(21);
  l[0] = port;
  l[3] = "2";
  l[4] = "38400";
  l[9] = name;
  l[10] = "Leeds";
  l[14] = "50";
  l[18] = minutes;
  l[19] = "GR";
  l[20] = "24";
  return CrLfLines(l);
}

// DOOR32.SYS with LF line ends, as Synchronet writes it for native doors.
std::string Door32(const std::string& comm_type, const std::string& alias,
                   const std::string& minutes) {
  std::string s;
  for (const std::string& l :
       {comm_type, std::string("-1"), std::string("57600"), std::string("Harbour Lights"),
        std::string("5"), std::string("Real Name"), alias, std::string("20"), minutes,
        std::string("1"), std::string("1")})
    s += l + "\n";
  return s;
}

// Sets a file's modification time an hour back.
void MakeStale(const std::string& path) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A standard library with no drop file in bbs/ yet.
void WriteLibrary(const BbsFixture& bbs) {
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("bbs/DORINFO1.DEF");
  bbs.Remove("bbs/EXITINFO.BBS");
}


TEST(DropFileCalls, DoorSysInAPerNodeDirectoryNamedWithDropfile) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  bbs.MakeDir("node2");
  bbs.Write("node2/door.sys", DoorSys("MARY JONES", "33"));
  DoorOptions options;
  options.args = {"--dropfile=" + bbs.Path("node2")};
  Door door(bbs, options);
  const std::string header = TypicalCallHeader(door);
  EXPECT_TRUE(HeaderShows(header, "Mary Jones from Leeds at 38400 baud", {33, 32}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_TRUE(door.caller().screen().Contains("Returning to BBS"));
  EXPECT_EQ(bbs.List("node2"), std::vector<std::string>{"door.sys"});
}

// A host's "unlimited" minutes: the call goes on, and the header's three
// columns show 999.
TEST(DropFileCalls, UnlimitedMinutesInEveryDropFile) {
  for (const char* minutes : {"65535", "99999"}) {
    for (const char* format : {"DORINFO1.DEF", "DOOR.SYS", "DOOR32.SYS"}) {
      SCOPED_TRACE(std::string(format) + " " + minutes);
      BbsFixture bbs;
      WriteLibrary(bbs);
      DoorOptions options;
      const std::string f = format;
      if (f == "DORINFO1.DEF") {
        DorinfoFile dorinfo;
        dorinfo.minutes = minutes;
        bbs.WriteDorinfo(dorinfo);
        bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1));
      } else {
        bbs.Write("bbs/" + f, f == "DOOR.SYS" ? DoorSys("MARY JONES", minutes)
                                              : Door32("2", "Mary Jones", minutes));
        options.args = {"--dropfile=" + bbs.Path("bbs/" + f)};
      }
      Door door(bbs, options);
      const std::string header = TypicalCallHeader(door);
      EXPECT_TRUE(header.compare(0, 10, "Mary Jones") == 0 ||
                  header.compare(0, 10, "John Smith") == 0)
          << header << door.Describe();
      EXPECT_NE(header.find("Time: 999"), std::string::npos) << header << door.Describe();
      EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
    }
  }
}

TEST(DropFileCalls, DorinfoOfNodeThreeWithExitInfo) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  DorinfoFile dorinfo;
  dorinfo.caller_first = "NODE";
  dorinfo.caller_last = "THREE";
  bbs.Write("bbs/DORINFO1.DEF", DorinfoFile().Text());  // another node's file
  bbs.Write("bbs/DORINFO3.DEF", dorinfo.Text());
  const std::string record = ExitInfoBytes(kExitInfoRa004, 24, 3);
  bbs.WriteExitInfo(record);
  DoorOptions options;
  options.args = {"--node=3"};
  Door door(bbs, options);
  const std::string header = TypicalCallHeader(door);
  EXPECT_TRUE(HeaderShows(header, "Node Three from Springfield at 38400 baud", {45, 44}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  // The pair is converted and put back as without the options.
  EXPECT_TRUE(HasText(door.out(), "\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format"));
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS"), Ra004AfterRoundTrip(record));
  EXPECT_EQ(bbs.List("bbs"),
            (std::vector<std::string>{"DORINFO1.DEF", "DORINFO3.DEF", "EXITINFO.BBS"}));
}

TEST(DropFileCalls, DorinfoAloneCreatesNoExitInfo) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  bbs.WriteDorinfo(DorinfoFile());
  DoorOptions options;
  options.env = {{"VX_DROPFILE", bbs.BbsDir()}};
  Door door(bbs, options);
  const std::string header = TypicalCallHeader(door);
  EXPECT_TRUE(HeaderShows(header, "John Smith from Springfield at 38400 baud", {45, 44}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_EQ(bbs.List("bbs"), std::vector<std::string>{"DORINFO1.DEF"});
}

TEST(DropFileCalls, Door32OfALocalCallOnTheLocalConsole) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  bbs.Write("bbs/door32.sys", Door32("0", "SYSOP TESTER", "52"));
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.args = {"-d", bbs.Path("bbs/door32.sys")};
  Door door(bbs, options);
  // The same call, typed on the local keyboard and read on the console.
  std::string header;
  ASSERT_TRUE(LocalTypicalCall(door, &header));
  EXPECT_TRUE(HeaderShows(header, "Sysop Tester at 57600 baud", {52, 51})) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_TRUE(HasText(door.out(), "Harbour Lights")) << door.Describe();  // "Returning to" it
}

TEST(DropFileCalls, AStaleDoor32BesideAFreshDoorSysLoses) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  bbs.Write("bbs/DOOR32.SYS", Door32("2", "OLD CALLER", "9"));
  MakeStale(bbs.Path("bbs/DOOR32.SYS"));
  bbs.Write("bbs/DOOR.SYS", DoorSys("NEW CALLER", "40"));
  DoorOptions options;
  options.args = {"--dropfile", bbs.BbsDir()};
  Door door(bbs, options);
  const std::string header = TypicalCallHeader(door);
  EXPECT_TRUE(HeaderShows(header, "New Caller from Leeds at 38400 baud", {40, 39}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

TEST(DropFileCalls, WithoutOptionsAStaleLowerCaseSpellingLosesToTheFreshFile) {
  // An old set-up's dorinfo1.def and exitinfo.bbs beside the BBS's fresh
  // DORINFO1.DEF and RemoteAccess 0.04 EXITINFO.BBS: the fresh pair is read,
  // converted and put back; the stale files are not touched.
  BbsFixture bbs;
  WriteLibrary(bbs);
  DorinfoFile stale;
  stale.bbs_name = "STALE OLD BBS";
  bbs.Write("bbs/dorinfo1.def", stale.Text());
  const std::string stale_record = ExitInfoBytes(kExitInfoRa004, 24, 9);
  bbs.Write("bbs/exitinfo.bbs", stale_record);
  MakeStale(bbs.Path("bbs/dorinfo1.def"));
  MakeStale(bbs.Path("bbs/exitinfo.bbs"));
  bbs.WriteDorinfo(DorinfoFile());
  const std::string record = ExitInfoBytes(kExitInfoRa004, 24, 4);
  bbs.WriteExitInfo(record);
  Door door(bbs);
  EXPECT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_TRUE(door.caller().screen().Contains("Returning to HARBOUR LIGHTS BBS"))
      << door.caller().screen().Dump();
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS"), Ra004AfterRoundTrip(record));
  EXPECT_EQ(bbs.Read("bbs/exitinfo.bbs"), stale_record);
  EXPECT_EQ(bbs.List("bbs"), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS",
                                                       "dorinfo1.def", "exitinfo.bbs"}));
}

// A drop-file directory the door's user may enter but not list (mode 0711,
// the BBS's own node directory): a file spelled as the door asks for it is
// read all the same, as the path layer opens such a name without a listing.
// Without options the pair as the kit spells it; with --dropfile the named
// DOOR32.SYS. The door runs as nobody, as a BBS's door user is not root.
TEST(DropFileCalls, AnUnlistableDirectoryStillGivesTheExactlySpelledFile) {
  const struct {
    const char* what;
    bool named;
  } cases[] = {{"dorinfo1.def and exitinfo.bbs, no options", false},
               {"DOOR32.SYS named with --dropfile", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BbsFixture bbs;
    WriteLibrary(bbs);
    DoorOptions options;
    if (c.named) {
      bbs.Write("bbs/DOOR32.SYS", Door32("2", "HIDDEN CALLER", "30"));
      options.args = {"--dropfile=" + bbs.Path("bbs/DOOR32.SYS")};
    } else {
      bbs.Write("bbs/dorinfo1.def", DorinfoFile().Text());
      bbs.Write("bbs/exitinfo.bbs", ExitInfoBytes(kExitInfoRa1));
    }
    ASSERT_EQ(chmod(bbs.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(bbs.HelpDir().c_str(), 0755), 0);
    if (geteuid() == 0) {
      options.run_as = 65534;
      // The BBS's files are the door user's (EXITINFO.BBS is opened for
      // writing); the directory stays root's.
      for (const std::string& name : bbs.List("bbs")) {
        ASSERT_EQ(chown(bbs.Path("bbs/" + name).c_str(), 65534, 65534), 0) << name;
      }
    }
    ASSERT_EQ(chmod(bbs.BbsDir().c_str(), 0711), 0);
    Door door(bbs, options);
    const std::string header = TypicalCallHeader(door);
    chmod(bbs.BbsDir().c_str(), 0755);
    if (c.named) {
      EXPECT_TRUE(HeaderShows(header, "Hidden Caller at 57600 baud", {30, 29})) << door.Describe();
    } else {
      EXPECT_TRUE(HeaderShows(header, "John Smith from Springfield at 38400 baud", {45, 44}))
          << door.Describe();
    }
    EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  }
}

TEST(DropFileCalls, AMissingNamedDropFileEndsWithCodeFourAndItsPath) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  DoorOptions options;
  options.args = {"-d", bbs.Path("bbs/DOOR32.SYS")};
  Door door(bbs, options);
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 4, 4));
  EXPECT_TRUE(HasText(door.out(), "\xFE Dorinfo1.Def file not found\r\n\xFE Drop file not found: " +
                                      bbs.Path("bbs/DOOR32.SYS") + " (DOOR32.SYS)\r\n"))
      << door.Describe();
}

}  // namespace
}  // namespace e2e
