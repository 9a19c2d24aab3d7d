// Whole calls through the built door with the BBSDEV.DRP today's Linux hosts
// write: the caller on stdio under a pty, on a socket the door speaks telnet
// on, and a local call; found through BBSDEV_DRP, by --dropfile and in a
// directory beside an older DOOR32.SYS; the host's character set; the time
// of logoff; and the damaged files that are refused with their line.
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

// A time `seconds` from now as RFC 3339 in UTC.
std::string LogoffIn(int seconds) {
  const time_t t = time(nullptr) + seconds;
  struct tm tm;
  gmtime_r(&t, &tm);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// BBSDEV.DRP, line by line, as the hosts write it (CR LF after each line).
struct BbsdevFile {
  std::string version = "1.0";
  std::string comm = "stdio";
  std::string parameter;
  std::string name = "Night Owl";
  std::string rows = "24";
  std::string ansi = "Y";
  std::string logoff = LogoffIn(10 * 60);
  std::string charset = "IBM437";
  std::string bbs_name = "Harbour Lights";
  std::string display = "N";
  int lines = 19;  // fewer: a damaged file
  std::string Text() const {
    std::vector<std::string> l = {version, comm,    parameter, name,     "42",  "80", rows,
                                  ansi,    "N",     "",        logoff,   charset, "en-US",
                                  "ANetBBS 1.0", bbs_name, "Sam Sysop", "50", "3", display};
    l.resize(static_cast<size_t>(lines));
    return CrLfLines(l);
  }
};

// A library with no drop file in bbs/.
void WriteLibrary(const BbsFixture& bbs) {
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("bbs/DORINFO1.DEF");
  bbs.Remove("bbs/EXITINFO.BBS");
  bbs.MakeDir("node3");
}

// DOOR32.SYS of a telnet call on descriptor 3.
std::string Door32(const std::string& alias) {
  return CrLfLines({"2", "3", "57600", "Old BBS", "5", "Real Name", alias, "20", "40", "1", "3"});
}

// Sets a file's modification time an hour back.
void MakeStale(const std::string& path) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}


// Ten minutes to the logoff: ten, or nine when a clock minute turned since
// the file was written.
const std::vector<int> kTenMinutes = {10, 9};

TEST(BbsdevCalls, StdioUnderAPtyFoundThroughBbsdevDrp) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  // The host's own name for the file, in a directory of its own.
  bbs.MakeDir("session");
  bbs.Write("session/drop-4711", BbsdevFile().Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kPty;
  options.set_fossil = false;
  options.local = "";
  options.env = {{"BBSDEV_DRP", bbs.Path("session/drop-4711")}, {"VX_DEBUG", "ON"}};
  Door door(bbs, options);
  const std::string header = TypicalCallHeader(door);
  EXPECT_TRUE(HeaderShows(header, "Night Owl at 38400 baud", kTenMinutes)) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_TRUE(door.caller().screen().Contains("Returning to Harbour Lights"));
  EXPECT_EQ(bbs.List("session"), std::vector<std::string>{"drop-4711"});
  const std::string log = bbs.Read("VX_Debug.Log");
  EXPECT_NE(log.find("(BBSDEV.DRP)"), std::string::npos) << log;
}

TEST(BbsdevCalls, SocketOnASocketpairWithTelnetNamedByDropfile) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  BbsdevFile drp;
  drp.comm = "socket";
  drp.parameter = "3";
  bbs.Write("node3/bbsdev.drp", drp.Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kTelnet;
  options.set_fossil = false;
  options.local = "";
  options.args = {"--dropfile=" + bbs.Path("node3/BBSDEV.DRP")};
  Door door(bbs, options);
  const std::string header = TypicalCallHeader(door);
  EXPECT_TRUE(HeaderShows(header, "Night Owl at 38400 baud", kTenMinutes)) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

TEST(BbsdevCalls, InADirectoryBesideAnOlderDoor32) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  bbs.Write("node3/DOOR32.SYS", Door32("Earlier Caller"));
  MakeStale(bbs.Path("node3/DOOR32.SYS"));
  BbsdevFile drp;
  drp.comm = "socket";
  drp.parameter = "3";
  drp.name = "Fresh Caller";
  bbs.Write("node3/BBSDEV.DRP", drp.Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kTelnet;
  options.set_fossil = false;
  options.local = "";
  options.args = {"--dropfile=" + bbs.Path("node3")};
  Door door(bbs, options);
  const std::string header = TypicalCallHeader(door);
  EXPECT_TRUE(HeaderShows(header, "Fresh Caller at 38400 baud", kTenMinutes)) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

TEST(BbsdevCalls, ALocalCallAndTheOperatorSideDisplay) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  BbsdevFile drp;
  drp.comm = "local";
  drp.display = "Y";
  drp.logoff = "";  // no time limit
  bbs.Write("node3/BBSDEV.DRP", drp.Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.args = {"-d", bbs.Path("node3/BBSDEV.DRP")};
  Door door(bbs, options);
  std::string header;
  ASSERT_TRUE(LocalTypicalCall(door, &header));
  // An empty time of logoff is no limit: more than the header's 999.
  EXPECT_TRUE(HeaderShows(header, "Night Owl at 38400 baud", {999})) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));

  // Line 19 N: no operator-side display, unless VX_LOCAL names one.
  for (const char* local : {"", "raw"}) {
    SCOPED_TRACE(local);
    drp.display = "N";
    bbs.Write("node3/BBSDEV.DRP", drp.Text());
    options.local = local;
    options.local_keys = "EY";
    Door quiet(bbs, options);
    const ExitStatus status = quiet.WaitExit();
    EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << quiet.Describe();
    EXPECT_EQ(HasText(quiet.out(), "Harbour Lights Help"), std::string(local) == "raw")
        << quiet.Describe();
    EXPECT_TRUE(HasText(std::string(local) == "raw" ? quiet.out() : quiet.err(),
                        "Normal Termination"))
        << quiet.Describe();
  }
}

// Line 12 says what the host expects: no question to the terminal, even
// under --charset=auto; a cp437 or utf8 given to the door comes first.
TEST(BbsdevCalls, TheHostsCharacterSetWithoutAProbe) {
  struct Case {
    const char* charset;
    std::vector<std::string> args;
    const char* chosen;
  } cases[] = {
      {"UTF-8", {"--charset=auto"}, "Caller character set: utf8 (as the drop file says)"},
      {"IBM437", {"--charset=auto"}, "Caller character set: cp437 (as the drop file says)"},
      {"UTF-8", {}, "Caller character set: utf8 (as the drop file says)"},
      {"UTF-8", {"--charset=cp437"}, "Caller character set: cp437 (as set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + (c.args.empty() ? "" : c.args[0]));
    BbsFixture bbs;
    WriteLibrary(bbs);
    BbsdevFile drp;
    drp.charset = c.charset;
    drp.name = "J\xC3\xB6rg";
    bbs.Write("node3/BBSDEV.DRP", drp.Text());
    DoorOptions options;
    options.line = DoorOptions::Line::kPty;
    options.set_fossil = false;
    options.local = "";
    options.answer_queries = false;  // a probe would wait its whole second
    options.args = c.args;
    options.env = {{"BBSDEV_DRP", bbs.Path("node3/BBSDEV.DRP")}, {"VX_DEBUG", "ON"}};
    Door door(bbs, options);
    ASSERT_TRUE(door.RunSteps({{"[M] for more choices", "2"}, {"Topic number 2 ", "\r"},
                               {"[T] for Topics", "T"}, {"[M] for more choices", "E"},
                               {"Are you sure", "Y"}}))
        << door.Describe();
    EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
    EXPECT_EQ(door.caller().received().find("\x1B[6n"), std::string::npos);
    const std::string log = bbs.Read("VX_Debug.Log");
    EXPECT_NE(log.find(c.chosen), std::string::npos) << log;
    // The name decoded to CP437 goes out as the caller's set shows it.
    const bool utf8 = std::string(c.chosen).find("utf8") != std::string::npos;
    EXPECT_NE(door.caller().received().find(utf8 ? "J\xC3\xB6rg" : "J\x94rg"), std::string::npos);
  }
}

TEST(BbsdevCalls, ATimeOfLogoffThatHasPassedIsASpentTimeLimit) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  BbsdevFile drp;
  drp.logoff = LogoffIn(-60);
  bbs.Write("node3/BBSDEV.DRP", drp.Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kPty;
  options.set_fossil = false;
  options.local = "";
  options.env = {{"BBSDEV_DRP", bbs.Path("node3/BBSDEV.DRP")}};
  Door door(bbs, options);
  const ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 2) << status.Describe() << door.Describe();
  EXPECT_TRUE(HasText(door.err(), "Time Limit Exceeded")) << door.Describe();
}

// A damaged file is refused with its line; it falls back only to a drop file
// written together with it, never to an older caller's.
TEST(BbsdevCalls, DamagedFilesAreRefusedWithTheirLine) {
  BbsdevFile nine;
  nine.lines = 9;
  BbsdevFile version;
  version.version = "2.0";
  BbsdevFile unknown;
  unknown.comm = "rlogin";
  struct Case {
    const char* what;
    BbsdevFile drp;
    bool door32_written_with_it;
    int code;
    const char* refusal;
  } cases[] = {
      {"nine lines, named", nine, false, 4, "line 10: missing: the file has 9 lines of 19"},
      {"version 2.0, with a DOOR32.SYS written with it", version, true, 0,
       "line 1: version '2.0' is not 1.x"},
      {"an unknown comm type beside an old DOOR32.SYS", unknown, false, 4,
       "line 2: unknown comm type 'rlogin'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BbsFixture bbs;
    WriteLibrary(bbs);
    bbs.Write("node3/DOOR32.SYS", Door32(c.door32_written_with_it ? "Same Call" : "Old Caller"));
    if (!c.door32_written_with_it) MakeStale(bbs.Path("node3/DOOR32.SYS"));
    bbs.Write("node3/BBSDEV.DRP", c.drp.Text());
    DoorOptions options;
    options.line = DoorOptions::Line::kTelnet;
    options.set_fossil = false;
    options.local = "";
    options.args = {"--dropfile=" + bbs.Path(c.code == 4 && c.drp.lines == 9 ? "node3/BBSDEV.DRP"
                                                                              : "node3")};
    Door door(bbs, options);
    const std::string line = "BBSDEV.DRP refused: " + bbs.Path("node3/BBSDEV.DRP") + " " + c.refusal;
    if (c.code == 0) {
      const std::string header = TypicalCallHeader(door);
      EXPECT_TRUE(HeaderShows(header, "Same Call at 57600 baud", {40, 39})) << door.Describe();
    }
    const ExitStatus status = door.WaitExit();
    EXPECT_TRUE(status.exited && status.code == c.code) << status.Describe() << door.Describe();
    EXPECT_TRUE(HasText(door.err(), line)) << door.Describe();
    EXPECT_FALSE(HasText(door.caller().received(), "Old Caller"));
  }
}

}  // namespace
}  // namespace e2e
