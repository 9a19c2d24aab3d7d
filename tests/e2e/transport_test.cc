// The caller's line as today's Linux BBSes hand it over, end to end through
// the built door: a DOOR32.SYS socket handle, --socket, --connect (and
// VX_FOSSIL=tcp:), the caller on descriptors 0, 1 and 2 as inetd gives it;
// a hang-up on each; a handle that cannot be taken; a refused connect-back;
// local output nobody reads; and --help / --version touching nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"
#include "e2e/transport_support.h"

namespace e2e {
namespace {

// ---------------------------------------------------------------------------
// A full call on each transport: exit code 0, the caller's name and time
// left from the drop file in the viewer header, and nothing of the sysop's
// screen or the exit message on the caller's line.

struct CallCase {
  const char* what;
  DoorOptions::Line line;
  int line_fd;        // kInherited: where the caller's socket is
  Door32File door32;  // written as bbs/<file>
  const char* file;   // its name
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
  // What the sysop sees without VX_LOCAL: true when the local display
  // defaults to none (standard output a pipe, the line from an option or a
  // drop-file handle), so nothing comes on standard output.
  bool quiet_local;
};

Door32File Door32(int comm_type, int handle) {
  Door32File f;
  f.comm_type = std::to_string(comm_type);
  f.handle = std::to_string(handle);
  return f;
}

class FullCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(FullCall, EndsWithCodeZeroAfterTheViewerShowedTheDropFilesCaller) {
  const CallCase& c = GetParam();
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("bbs/DORINFO1.DEF");
  bbs.Remove("bbs/EXITINFO.BBS");
  bbs.Write(std::string("bbs/") + c.file, c.door32.Text());

  DoorOptions options;
  options.line = c.line;
  options.inherited_fd = c.line_fd;
  options.local = "";  // the defaults
  options.args = c.args;
  options.env = c.env;
  Door door(bbs, options);
  EXPECT_TRUE(RunViewerCall(door, "Night Owl", c.door32.minutes)) << door.Describe();
  ExitStatus status = door.WaitExit();
  ASSERT_TRUE(status.exited && status.code == 0) << status.Describe() << "\n" << door.Describe();
  // The caller sees neither the sysop's lines nor the exit message.
  EXPECT_FALSE(HasText(door.caller().received(), "Normal Termination")) << door.Describe();
  EXPECT_FALSE(HasText(door.caller().received(), "Vexmar")) << door.Describe();
  if (c.line != DoorOptions::Line::kInetd) {
    // On the local channel with CR LF, or on standard error (a log) with LF.
    EXPECT_TRUE(HasText(door.out(), std::string(kExitMessages[0]) + "\r\n") ||
                HasText(door.err(), std::string(kExitMessages[0]) + "\n"))
        << door.Describe();
  }
  if (c.quiet_local) {
    EXPECT_EQ(door.out(), "") << door.Describe();
  }
  // Nothing is written back beside a DOOR32.SYS.
  EXPECT_EQ(bbs.List("bbs"), std::vector<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(Transports, FullCall,
                         ::testing::Values(
                             // The host put the caller's socket in DOOR32.SYS and set nothing
                             // else: the door speaks telnet on that handle.
                             CallCase{"Door32SocketHandle",
                                      DoorOptions::Line::kInherited,
                                      3,
                                      Door32(2, 3),
                                      "door32.sys",
                                      {"--dropfile=bbs/door32.sys"},
                                      {},
                                      true},
                             // A host that says "local" in the drop file but passes the socket on
                             // the command line: a remote call on that socket.
                             CallCase{"Door32LocalWithSocketOption",
                                      DoorOptions::Line::kInherited,
                                      5,
                                      Door32(0, -1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS", "--socket=5"},
                                      {},
                                      true},
                             // A transport given to the door wins over the drop file's handle.
                             CallCase{"SocketOptionWinsOverHandle",
                                      DoorOptions::Line::kInherited,
                                      4,
                                      Door32(2, 9),
                                      "DOOR32.SYS",
                                      {"-d", "bbs/DOOR32.SYS", "-s", "4"},
                                      {},
                                      true},
                             // A connect-back to the port the host listens on; raw bytes.
                             CallCase{"ConnectBack",
                                      DoorOptions::Line::kListen,
                                      3,
                                      Door32(0, -1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS", "--connect={port}"},
                                      {},
                                      true},
                             CallCase{"ConnectBackByAddress",
                                      DoorOptions::Line::kListen,
                                      3,
                                      Door32(2, -1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS", "--connect=127.0.0.1:{port}"},
                                      {},
                                      true},
                             CallCase{"ConnectBackByName",
                                      DoorOptions::Line::kListen,
                                      3,
                                      Door32(0, -1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS", "--connect=localhost:{port}"},
                                      {},
                                      true},
                             // The same through the environment: a sysop's choice, so standard
                             // output that is a pipe still gets the raw local channel... unless
                             // it is a connect-back, which is as quiet as --connect.
                             CallCase{"ConnectBackFromEnvironment",
                                      DoorOptions::Line::kListen,
                                      3,
                                      Door32(0, -1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS"},
                                      {{"VX_FOSSIL", "tcp:{port}"}},
                                      true},
                             CallCase{"TelnetFromEnvironment",
                                      DoorOptions::Line::kInherited,
                                      3,
                                      Door32(0, -1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS"},
                                      {{"VX_FOSSIL", "telnet:3"}},
                                      false},
                             // inetd: the caller's socket on 0, 1 and 2, named by --socket=0 or
                             // by the drop file's handle.
                             CallCase{"InetdSocketOption",
                                      DoorOptions::Line::kInetd,
                                      0,
                                      Door32(0, -1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS", "--socket=0"},
                                      {},
                                      true},
                             CallCase{"InetdDoor32HandleZero",
                                      DoorOptions::Line::kInetd,
                                      0,
                                      Door32(2, 0),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS"},
                                      {},
                                      true},
                             CallCase{"InetdDoor32HandleOne",
                                      DoorOptions::Line::kInetd,
                                      0,
                                      Door32(2, 1),
                                      "DOOR32.SYS",
                                      {"--dropfile=bbs/DOOR32.SYS"},
                                      {},
                                      true}),
                         [](const ::testing::TestParamInfo<CallCase>& info) {
                           return std::string(info.param.what);
                         });

// ---------------------------------------------------------------------------
// A hang-up on each transport is a lost carrier: exit code 1 through the
// exit handler.

class HangUp : public ::testing::TestWithParam<CallCase> {};

TEST_P(HangUp, InTheMenuEndsWithCodeOne) {
  const CallCase& c = GetParam();
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("bbs/DORINFO1.DEF");
  bbs.Remove("bbs/EXITINFO.BBS");
  bbs.Write(std::string("bbs/") + c.file, c.door32.Text());
  DoorOptions options;
  options.line = c.line;
  options.inherited_fd = c.line_fd;
  options.local = c.line == DoorOptions::Line::kInetd ? "" : "raw";
  options.args = c.args;
  options.env = c.env;
  Door door(bbs, options);
  ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices")) << door.Describe();
  door.caller().Hangup();
  ExitStatus status = door.WaitExit();
  if (c.line == DoorOptions::Line::kInetd) {
    EXPECT_TRUE(status.exited && status.code == 1) << status.Describe() << door.Describe();
  } else {
    EXPECT_TRUE(EndedWith(door, status, 1, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Transports, HangUp,
    ::testing::Values(CallCase{"Door32SocketHandle",
                               DoorOptions::Line::kInherited,
                               3,
                               Door32(2, 3),
                               "DOOR32.SYS",
                               {"--dropfile=bbs/DOOR32.SYS"},
                               {},
                               true},
                      CallCase{"SocketOption",
                               DoorOptions::Line::kInherited,
                               6,
                               Door32(0, -1),
                               "DOOR32.SYS",
                               {"--dropfile=bbs/DOOR32.SYS", "--socket=6"},
                               {},
                               true},
                      CallCase{"ConnectBack",
                               DoorOptions::Line::kListen,
                               3,
                               Door32(0, -1),
                               "DOOR32.SYS",
                               {"--dropfile=bbs/DOOR32.SYS", "--connect={port}"},
                               {},
                               true},
                      CallCase{"Inetd",
                               DoorOptions::Line::kInetd,
                               0,
                               Door32(0, -1),
                               "DOOR32.SYS",
                               {"--dropfile=bbs/DOOR32.SYS", "--socket=0"},
                               {},
                               true}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------
// A line that cannot be had: never a local call, never standard input.

struct NoLineCase {
  const char* what;
  Door32File door32;
  std::vector<std::string> args;
  std::vector<std::string> local_lines;  // shown before "Fossil not Found Error"
  std::string advice;                    // the line under it: what to change
};

const char kHandleAdvice[] =
    "  Have the BBS write the caller's socket in the drop file, or give --socket=N";

class NoLine : public ::testing::TestWithParam<NoLineCase> {};

TEST_P(NoLine, EndsOnFossilNotFoundWithALineNamingTheHandle) {
  const NoLineCase& c = GetParam();
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Write("bbs/DOOR32.SYS", c.door32.Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.args = c.args;
  options.local_keys = "1\r";  // standard input is a pipe: it must not become the line
  Door door(bbs, options);
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(EndedWith(door, status, 0, 0));
  size_t at = 0;
  for (const std::string& line : c.local_lines) {
    at = door.out().find(line + "\r\n", at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << door.Describe();
  }
  const size_t not_found = door.out().find("\xFE Fossil not Found Error\r\n", at);
  EXPECT_NE(not_found, std::string::npos) << door.Describe();
  EXPECT_NE(door.out().find(c.advice + "\r\n", not_found), std::string::npos) << door.Describe();
  // VX_FOSSIL cannot help a line given by an option or a handle.
  EXPECT_FALSE(HasText(door.out(), "Set VX_FOSSIL to the line")) << door.Describe();
  EXPECT_FALSE(HasText(door.out(), "Online help")) << door.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Handles, NoLine,
    ::testing::Values(
        // One widely used host wrote comm type 2 with handle -1 whatever it
        // passed the door.
        NoLineCase{"NoHandle",
                   Door32(2, -1),
                   {"--dropfile=bbs/DOOR32.SYS"},
                   {"\xFE Drop file: comm type 2, handle -1 is not a connected socket",
                    "\xFE Set --socket=N, --connect=ADDRESS or VX_FOSSIL for the caller's line"},
                   kHandleAdvice},
        NoLineCase{"ClosedHandle",
                   Door32(2, 7),
                   {"--dropfile=bbs/DOOR32.SYS"},
                   {"\xFE Drop file: comm type 2, handle 7 is not a connected socket"},
                   kHandleAdvice},
        // Standard input is a pipe, not a socket: not taken either.
        NoLineCase{"PipeHandle",
                   Door32(2, 0),
                   {"--dropfile=bbs/DOOR32.SYS"},
                   {"\xFE Drop file: comm type 2, handle 0 is not a connected socket"},
                   kHandleAdvice},
        NoLineCase{"SerialHandleThatIsNoLine",
                   Door32(1, 0),
                   {"--dropfile=bbs/DOOR32.SYS"},
                   {"\xFE Drop file: comm type 1, handle 0 is not an open serial line",
                    "\xFE Set VX_FOSSIL=serial, --socket=N or --connect=ADDRESS"},
                   "  Have the BBS write the caller's open serial line in the drop file"},
        NoLineCase{"SocketOptionOnAPipe",
                   Door32(0, -1),
                   {"--dropfile=bbs/DOOR32.SYS", "--socket=0"},
                   {"\xFE --socket=0 is not a connected socket"},
                   "  Change --socket=0 to the descriptor of the caller's connected socket"}),
    [](const ::testing::TestParamInfo<NoLineCase>& info) { return std::string(info.param.what); });

// With VX_LOCAL unset and standard output a pipe, a line from an option or
// a drop-file handle leaves the local display at none: what the sysop must
// read of a line that could not be had goes to standard error before the
// exit message, where it is the only thing the sysop sees.
TEST(LineNotes, WithNoLocalDisplayGoToStandardErrorBeforeTheExitMessage) {
  struct Case {
    const char* what;
    Door32File door32;
    std::vector<std::string> args;
    int code;
    std::vector<std::string> lines;  // before the exit message, in this order
  };
  const int port = UnusedPort();
  const Case cases[] = {
      {"HandleThatIsNoSocket",
       Door32(2, 7),
       {"--dropfile=bbs/DOOR32.SYS"},
       0,
       {"\xFE Drop file: comm type 2, handle 7 is not a connected socket",
        "\xFE Set --socket=N, --connect=ADDRESS or VX_FOSSIL for the caller's line",
        "\xFE Fossil not Found Error", kHandleAdvice}},
      {"SocketOptionOnAPipe",
       Door32(0, -1),
       {"--dropfile=bbs/DOOR32.SYS", "--socket=0"},
       0,
       {"\xFE --socket=0 is not a connected socket",
        "\xFE Give the descriptor the BBS passes the caller's socket on",
        "\xFE Fossil not Found Error",
        "  Change --socket=0 to the descriptor of the caller's connected socket"}},
      {"RefusedConnectBack",
       Door32(0, -1),
       {"--dropfile=bbs/DOOR32.SYS", "--connect=" + std::to_string(port)},
       1,
       {"\xFE No connection to 127.0.0.1:" + std::to_string(port) + ": Connection refused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    bbs.Write("bbs/DOOR32.SYS", c.door32.Text());
    DoorOptions options;
    options.line = DoorOptions::Line::kNone;
    options.local = "";
    options.args = c.args;
    Door door(bbs, options);
    EXPECT_TRUE(EndedWith(door, door.WaitExit(), c.code, c.code));
    EXPECT_EQ(door.out(), "") << door.Describe();
    // Standard error is a log: LF line ends.
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    expected += std::string(kExitMessages[c.code]) + "\n";
    EXPECT_EQ(door.err(), expected) << door.Describe();
  }
}

// A connect-back that finds nobody listening is a lost carrier, with the
// reason on the local console.
TEST(ConnectBack, RefusedEndsWithCodeOneThroughTheExitHandler) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Write("bbs/DOOR32.SYS", Door32(0, -1).Text());
  const int port = UnusedPort();
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.args = {"--dropfile=bbs/DOOR32.SYS", "--connect=" + std::to_string(port)};
  Door door(bbs, options);
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(EndedWith(door, status, 1, 1));
  EXPECT_TRUE(HasText(door.out(), "\xFE Fossil Initialized!\r\n")) << door.Describe();
  EXPECT_TRUE(HasText(door.out(), "\xFE No connection to 127.0.0.1:" + std::to_string(port) +
                                      ": Connection refused\r\n"))
      << door.Describe();
}

// ---------------------------------------------------------------------------
// The local display chosen after the line: the early lines still show, and
// a local output nobody reads never stalls the call.

TEST(LocalDisplay, ShowsTheLinesWrittenBeforeTheLineWasChosen) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Write("bbs/DOOR32.SYS", Door32(2, 3).Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kInherited;
  options.local = "raw";
  options.args = {"--dropfile=bbs/DOOR32.SYS"};
  Door door(bbs, options);
  EXPECT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  size_t banner = door.out().find("\xFE Compiled Using Vexmar Version 3.2/b1\r\n");
  size_t config = door.out().find("\xFE Getting Configuration");
  size_t fossil = door.out().find("\xFE Fossil Initialized!\r\n");
  EXPECT_NE(banner, std::string::npos) << door.Describe();
  EXPECT_NE(config, std::string::npos) << door.Describe();
  EXPECT_LT(banner, config);
  EXPECT_LT(config, fossil);
}

TEST(LocalDisplay, OutputNobodyReadsNeverStallsTheCall) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile(), 18, 400);
  bbs.Write("bbs/DOOR32.SYS", Door32(2, 3).Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kInherited;
  options.local = "raw";
  options.stall_local_out = true;
  options.args = {"--dropfile=bbs/DOOR32.SYS"};
  Door door(bbs, options);
  // Far more than a page of pipe: page through a long topic.
  std::vector<Step> steps = {{"[M] for more choices", "2"}, {"Topic number 2 ", "\r"}};
  for (int page = 1; page <= 8; ++page) {
    steps.push_back({"Topic 2 line " + std::to_string(21 * page) + "\r\n", "3"});  // PgDn
  }
  steps.push_back({"Topic 2 line 189\r\n", "T"});
  steps.push_back({"[M] for more choices", "E"});
  steps.push_back({"Are you sure", "Y"});
  steps.push_back({"Returning to ", ""});
  EXPECT_TRUE(door.RunSteps(steps)) << door.Describe();
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << door.Describe();
}

// A way out before the line is chosen (no TAVLIN.CFG) with the caller on
// 0, 1 and 2: the error report goes nowhere near the caller.
TEST(LocalDisplay, EarlyExitWithTheCallerOnStandardFilesTellsTheCallerNothing) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("TAVLIN.CFG");
  bbs.Write("bbs/DOOR32.SYS", Door32(0, -1).Text());
  DoorOptions options;
  options.line = DoorOptions::Line::kInetd;
  options.local = "";
  options.args = {"--dropfile=bbs/DOOR32.SYS", "--socket=0"};
  Door door(bbs, options);
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 2) << status.Describe() << door.Describe();
  EXPECT_EQ(door.caller().received(), "") << door.Describe();
  EXPECT_TRUE(bbs.Exists("PROG_ERR.LOG"));
}

// ---------------------------------------------------------------------------
// --help and --version answer before anything runs: the directory is left
// exactly as it was (no PROG_ERR.LOG, no debug log, nothing converted).

TEST(SysopAnswers, HelpAndVersionLeaveTheDirectoryAsItWas) {
  for (const char* arg : {"--help", "-h", "--version", "-V"}) {
    SCOPED_TRACE(arg);
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa004));  // would be converted by a call
    const std::vector<std::string> before = TreeWithContents(bbs);
    DoorOptions options;
    options.line = DoorOptions::Line::kNone;
    options.local = "";
    options.args = {arg};
    options.env = {{"VX_DEBUG", "ON"}};
    Door door(bbs, options);
    ExitStatus status = door.WaitExit();
    EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << door.Describe();
    EXPECT_TRUE(HasText(door.out(), arg[1] == 'V' || arg[2] == 'v' ? "tavlin " : "Usage: tavlin"))
        << door.Describe();
    EXPECT_EQ(door.err(), "");
    EXPECT_EQ(TreeWithContents(bbs), before);
  }
}

// A bad command line (an unknown option, a bad value, also in VX_NODE, two
// transports at once) ends with 64 and one line naming it plus the pointer
// to --help on standard error, before anything runs: nothing on standard
// output, the directory exactly as it was.
TEST(SysopAnswers, ABadCommandLineEndsWith64AndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string line;
  } cases[] = {
      {{"--bogus"}, {}, "unknown option '--bogus'"},
      {{"-x"}, {}, "unknown option '-x'"},
      {{"--node=1000"}, {}, "bad value '1000' for option '--node'"},
      {{"--connect", "[::1]"}, {}, "bad value '[::1]' for option '--connect'"},
      {{"--socket=3", "--connect=2323"},
       {},
       "options '--socket' and '--connect' name two transports at once"},
      {{"--version=2"}, {}, "option '--version' takes no value"},
      {{"-d"}, {}, "option '-d' needs a value"},
      {{}, {{"VX_NODE", "node3"}}, "bad value 'node3' in VX_NODE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa004));  // would be converted by a call
    const std::vector<std::string> before = TreeWithContents(bbs);
    DoorOptions options;
    options.line = DoorOptions::Line::kNone;
    options.local = "";
    options.args = c.args;
    options.env = c.env;
    options.env.push_back({"VX_DEBUG", "ON"});
    Door door(bbs, options);
    ExitStatus status = door.WaitExit();
    EXPECT_TRUE(status.exited && status.code == 64) << status.Describe() << door.Describe();
    EXPECT_EQ(door.out(), "");
    EXPECT_EQ(door.err(), "tavlin: " + c.line + "\nTry 'tavlin --help' for more information.\n");
    EXPECT_EQ(TreeWithContents(bbs), before);
  }
}

}  // namespace
}  // namespace e2e
