// The caller's character set and screen size end to end. Debian's telnet
// client runs in a private tmux pane (a UTF-8 terminal) against the door on
// telnet:3: with VX_CHARSET=utf8 and auto the menu, the viewer's help line
// and the sample library's ANSI topic look right, a plain-text call too,
// and the client's window size is the screen length when the drop file
// gives none. With the libvterm caller (a CP437 BBS terminal): auto picks
// cp437 from its answer, and against a caller that never answers the door
// goes on as cp437 and a late answer never reaches the menu; --charset wins
// over VX_CHARSET, and an unknown value is cp437; a pty's size is the screen
// length when the drop file gives none.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/telnet_client.h"
#include "e2e/tmux_pane.h"
#include "e2e/transport_support.h"

namespace e2e {
namespace {

const std::string kLibrary = std::string(TAVLIN_SOURCE_DIR) + "/examples/help/";

// The text centred in 79 columns as the door centres it, without the blanks
// after it (tmux gives rows without them).
std::string Centred(const std::string& text) {
  size_t columns = 0;  // UTF-8: every code point is one column here
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  return std::string((79 - columns) / 2, ' ') + text;
}

// Row r (from 1) of the pane, or "" past its end.
std::string RowOf(const std::vector<std::string>& rows, size_t r) {
  return r <= rows.size() ? rows[r - 1] : std::string();
}

// The sample library, an ANSI or plain caller, and the screen length the
// EXITINFO.BBS gives (0: none).
void WriteSampleSet(BbsFixture& bbs, bool ansi, int screen_length) {
  ConfigFile config = bbs.DefaultConfig();
  config.catalogue_prefix = kLibrary;
  config.topic_prefix = kLibrary + "topics/";
  config.menu_header = "\xFE Lantern Help \xFE";
  bbs.WriteConfig(config);
  DorinfoFile dorinfo;
  dorinfo.graphics = ansi ? "1" : "0";
  bbs.WriteDorinfo(dorinfo);
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1, screen_length));
}

DoorOptions OnTelnetLine(int fd, const std::string& charset) {
  DoorOptions options;
  options.line = DoorOptions::Line::kTelnet;
  options.line_fd = fd;
  options.env = {{"VX_CHARSET", charset}, {"VX_DEBUG", "ON"}};
  return options;
}

class UnderTelnetClient : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!HaveTmux() || !HaveTelnet())
      GTEST_SKIP() << "tmux or telnet missing (make test installs them)";
  }
};

TEST_P(UnderTelnetClient, AnsiCallLooksRight) {
  BbsFixture bbs;
  WriteSampleSet(bbs, true, 24);
  TelnetClient client;
  ASSERT_TRUE(client.Connect(25)) << client.error();
  Door door(bbs, OnTelnetLine(client.line(), GetParam()));
  Tmux& pane = client.pane();

  // The menu: header on row 1, its underline on row 2, entries from row 4,
  // the prompts centred on rows 22 and 23 of the 24-line screen.
  ASSERT_TRUE(pane.WaitFor("[M] for more choices")) << pane.Dump() << door.Describe();
  std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(RowOf(rows, 1), Centred("■ Lantern Help ■")) << pane.Dump();
  EXPECT_EQ(RowOf(rows, 2), Centred("----------------")) << pane.Dump();
  EXPECT_EQ(RowOf(rows, 3), "");
  EXPECT_EQ(RowOf(rows, 4), "  1. Welcome to the Lantern help library") << pane.Dump();
  EXPECT_EQ(RowOf(rows, 16), " 13. ANSI graphics and your terminal") << pane.Dump();
  EXPECT_EQ(RowOf(rows, 22), Centred("Enter your choice, or [E] to exit")) << pane.Dump();
  EXPECT_EQ(RowOf(rows, 23),
            Centred("[T] will take you to the top of the list, [M] for more choices"))
      << pane.Dump();
  // Nothing of the probe is left on the screen.
  EXPECT_EQ(pane.Dump().find("é"), std::string::npos) << pane.Dump();

  // The ANSI topic: its box and block glyphs, and the viewer's help line.
  pane.Keys("13");
  ASSERT_TRUE(pane.WaitFor("Press T for the topics")) << pane.Dump();
  ASSERT_TRUE(pane.WaitFor("(8,↑)Up, (2,↓)Down")) << pane.Dump();
  const std::string shown = pane.Dump();
  EXPECT_NE(shown.find("░▒▓ ANSI graphics ▓▒░"), std::string::npos) << shown;
  EXPECT_NE(shown.find("───────────"), std::string::npos) << shown;
  EXPECT_NE(shown.find("████████"), std::string::npos) << shown;
  EXPECT_NE(shown.find("█▓▒░ ░▒▓█"), std::string::npos) << shown;
  EXPECT_NE(shown.find("» Press T for the topics, S to leave »"), std::string::npos) << shown;
  rows = pane.Capture();
  EXPECT_EQ(RowOf(rows, 23).find("(8,↑)Up, (2,↓)Down, (9)PgUp"), 7u) << shown;

  pane.Keys("T");
  ASSERT_TRUE(pane.WaitFor("[M] for more choices")) << pane.Dump();
  EXPECT_EQ(RowOf(pane.Capture(), 1), Centred("■ Lantern Help ■")) << pane.Dump();
  pane.Keys("E");
  ASSERT_TRUE(pane.WaitFor("Are you sure")) << pane.Dump();
  pane.Keys("Y");
  const ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << door.Describe();
  EXPECT_NE(bbs.Read("VX_Debug.Log").find("Caller character set: utf8"), std::string::npos)
      << bbs.Read("VX_Debug.Log");
}

// A plain-text caller: no probe under auto (cp437 then), the menu typed.
TEST_P(UnderTelnetClient, PlainTextCall) {
  const bool automatic = std::string(GetParam()) == "auto";
  BbsFixture bbs;
  WriteSampleSet(bbs, false, 24);
  TelnetClient client;
  ASSERT_TRUE(client.Connect(25)) << client.error();
  Door door(bbs, OnTelnetLine(client.line(), GetParam()));
  Tmux& pane = client.pane();
  ASSERT_TRUE(pane.WaitFor("[M] for more, [E] to exit:")) << pane.Dump() << door.Describe();
  if (!automatic) EXPECT_TRUE(pane.WaitFor("■ Lantern Help ■")) << pane.Dump();
  pane.Keys("13\r");
  ASSERT_TRUE(pane.WaitFor("Press (Enter) to continue")) << pane.Dump();
  EXPECT_TRUE(pane.WaitFor("ANSI GRAPHICS")) << pane.Dump();
  pane.Keys("\r");
  ASSERT_TRUE(pane.WaitFor("[M] for more, [E] to exit:")) << pane.Dump();
  pane.Keys("E\r");
  ASSERT_TRUE(pane.WaitFor("Are you sure")) << pane.Dump();
  pane.Keys("Y");
  const ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << door.Describe();
  const std::string log = bbs.Read("VX_Debug.Log");
  EXPECT_NE(log.find(automatic ? "Caller character set: cp437 (auto: no ANSI, not asked)"
                               : "Caller character set: utf8 (as set)"),
            std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(Charset, UnderTelnetClient, ::testing::Values("utf8", "auto"));

// No screen length in the drop file: the telnet client's window (20 rows)
// lays the menu out; the prompts go to rows 18 and 19. (Under auto the
// client's window report has come before the first page, as it comes before
// the terminal's answer to the probe.)
TEST(TelnetWindowSize, MenuFitsTheClientsWindow) {
  if (!HaveTmux() || !HaveTelnet()) GTEST_SKIP() << "tmux or telnet missing";
  BbsFixture bbs;
  WriteSampleSet(bbs, true, 0);
  TelnetClient client;
  ASSERT_TRUE(client.Connect(20)) << client.error();
  Door door(bbs, OnTelnetLine(client.line(), "auto"));
  Tmux& pane = client.pane();
  ASSERT_TRUE(pane.WaitFor("[M] for more choices")) << pane.Dump() << door.Describe();
  const std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(RowOf(rows, 1), Centred("■ Lantern Help ■")) << pane.Dump();
  EXPECT_EQ(RowOf(rows, 18), Centred("Enter your choice, or [E] to exit")) << pane.Dump();
  EXPECT_EQ(RowOf(rows, 17), "") << pane.Dump();
  EXPECT_EQ(RowOf(rows, 16), " 13. ANSI graphics and your terminal") << pane.Dump();
  pane.Keys("E");
  ASSERT_TRUE(pane.WaitFor("Are you sure")) << pane.Dump();
  pane.Keys("Y");
  EXPECT_EQ(door.WaitExit().code, 0) << door.Describe();
}

// ---------------------------------------------------------------------------
// auto with the libvterm caller, a CP437 BBS terminal.

DoorOptions AutoOnSocket(bool answers) {
  DoorOptions options;
  options.env = {{"VX_CHARSET", "auto"}, {"VX_DEBUG", "ON"}};
  options.answer_queries = answers;
  return options;
}

TEST(AutoCharset, CP437TerminalAnswerPicksCp437) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  Door door(bbs, AutoOnSocket(true));
  ASSERT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
  EXPECT_EQ(door.WaitExit().code, 0) << door.Describe();
  const std::string log = bbs.Read("VX_Debug.Log");
  EXPECT_NE(log.find("Caller character set: cp437 (auto: cursor in column 3 after"),
            std::string::npos)
      << log;
  // The probe: CR, e-acute in UTF-8, the cursor request, then the wipe,
  // all before the first clear, and only colours before it.
  const std::string& got = door.caller().received();
  const size_t probe = got.find("\r\xC3\xA9\x1B[6n\r\x1B[K");
  ASSERT_NE(probe, std::string::npos) << door.Describe();
  EXPECT_LT(probe, got.find("\x1B[2J"));
  EXPECT_EQ(got.substr(0, probe).find_first_not_of("\x1B[0123456789;m"), std::string::npos)
      << ::testing::PrintToString(got.substr(0, probe));
}

// A caller that never answers: the door goes on as cp437 after the bound,
// and the answer that comes late is taken off the keys, so the menu sees
// only the E after it.
TEST(AutoCharset, SilentCallerAndALateAnswer) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  Door door(bbs, AutoOnSocket(false));
  ASSERT_TRUE(door.caller().WaitForText("[M] for more choices")) << door.Describe();
  door.caller().Send("\x1B[1;2RE");
  ASSERT_TRUE(door.caller().WaitForText("Are you sure")) << door.Describe();
  door.caller().Send("Y");
  EXPECT_EQ(door.WaitExit().code, 0) << door.Describe();
  EXPECT_EQ(door.caller().received().find("Enter File Number"), std::string::npos)
      << door.Describe();
  EXPECT_EQ(door.caller().received().find("Error in user input"), std::string::npos);
  const std::string log = bbs.Read("VX_Debug.Log");
  EXPECT_NE(log.find("Caller character set: cp437 (auto: no answer within 1000 ms)"),
            std::string::npos)
      << log;
}

// The command line wins over VX_CHARSET; a value the door does not know is
// noted and taken as cp437.
TEST(CharsetChoice, CommandLineOverEnvironmentAndABadValue) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
    const char* logged;
    bool glyphs;  // the menu's "\xFE" arrives as U+25A0
  } cases[] = {
      {{"--charset=utf8"}, "cp437", "Caller character set: utf8 (as set)", true},
      {{"--charset=cp437"}, "utf8", "Caller character set: cp437 (as set)", false},
      {{}, "latin1", "Caller character set: cp437 (unknown character set 'latin1')", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    ConfigFile config = bbs.DefaultConfig();
    config.menu_header = "\xFE Help \xFE";
    bbs.WriteConfig(config);
    DoorOptions options;
    options.args = c.args;
    options.env = {{"VX_CHARSET", c.env}, {"VX_DEBUG", "ON"}};
    Door door(bbs, options);
    ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices")) << door.Describe();
    const std::string& got = door.caller().received();
    EXPECT_EQ(got.find("\xE2\x96\xA0 Help \xE2\x96\xA0") != std::string::npos, c.glyphs);
    EXPECT_EQ(got.find("\xFE Help \xFE") != std::string::npos, !c.glyphs);
    door.caller().Send("E");
    ASSERT_TRUE(door.caller().WaitForBytes("Are you sure")) << door.Describe();
    door.caller().Send("Y");
    EXPECT_EQ(door.WaitExit().code, 0) << door.Describe();
    EXPECT_NE(bbs.Read("VX_Debug.Log").find(c.logged), std::string::npos)
        << bbs.Read("VX_Debug.Log");
  }
}

// The codec sits below every way the caller's line arrives: a connect-back
// (raw bytes), the socket --socket names and a DOOR32.SYS socket handle (both
// telnet) all carry the menu's and the viewer's glyphs in UTF-8.
TEST(CharsetChoice, EveryTransportCarriesTheGlyphs) {
  struct Case {
    const char* what;
    DoorOptions::Line line;
    int fd;
    const char* comm_type;
    const char* handle;
    std::vector<std::string> args;
  } cases[] = {
      {"connect-back",
       DoorOptions::Line::kListen,
       3,
       "0",
       "-1",
       {"--dropfile=bbs/DOOR32.SYS", "--connect={port}", "--charset=utf8"}},
      {"--socket",
       DoorOptions::Line::kInherited,
       5,
       "0",
       "-1",
       {"--dropfile=bbs/DOOR32.SYS", "--socket=5", "--charset=utf8"}},
      {"DOOR32.SYS handle",
       DoorOptions::Line::kInherited,
       3,
       "2",
       "3",
       {"--dropfile=bbs/DOOR32.SYS", "--charset=utf8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    bbs.Remove("bbs/DORINFO1.DEF");
    bbs.Remove("bbs/EXITINFO.BBS");
    Door32File door32;
    door32.comm_type = c.comm_type;
    door32.handle = c.handle;
    bbs.Write("bbs/DOOR32.SYS", door32.Text());
    ConfigFile config = bbs.DefaultConfig();
    config.menu_header = "\xFE Help \xFE";
    bbs.WriteConfig(config);
    DoorOptions options;
    options.line = c.line;
    options.inherited_fd = c.fd;
    options.local = "";
    options.args = c.args;
    Door door(bbs, options);
    ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices")) << door.Describe();
    EXPECT_NE(door.caller().received().find("\xE2\x96\xA0 Help \xE2\x96\xA0"), std::string::npos)
        << door.Describe();
    EXPECT_EQ(door.caller().received().find("\xFE Help \xFE"), std::string::npos);
    door.caller().Send("2\r");  // the bar down to topic 2, and open it
    ASSERT_TRUE(door.caller().WaitForBytes("[T] for Topics")) << door.Describe();
    EXPECT_NE(door.caller().received().find("(8,\xE2\x86\x91)Up, (2,\xE2\x86\x93)Down"),
              std::string::npos)
        << door.Describe();
    ASSERT_TRUE(door.RunSteps({{"", "T"}, {"[M] for more choices", "E"}, {"Are you sure", "Y"}}))
        << door.Describe();
    EXPECT_EQ(door.WaitExit().code, 0) << door.Describe();
  }
}

// A pty caller: the pty's size is the screen length when the drop file
// gives none.
TEST(PtyWindowSize, MenuFitsThePty) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1, 0));
  DoorOptions options;
  options.line = DoorOptions::Line::kPty;
  options.rows = 20;
  Door door(bbs, options);
  ASSERT_TRUE(door.caller().WaitForText("[M] for more choices")) << door.Describe();
  EXPECT_EQ(door.caller().screen().FindRow("Enter your choice, or [E] to exit"), 18)
      << door.Describe();
  door.caller().Send("E");
  ASSERT_TRUE(door.caller().WaitForText("Are you sure")) << door.Describe();
  door.caller().Send("Y");
  EXPECT_EQ(door.WaitExit().code, 0) << door.Describe();
}

}  // namespace
}  // namespace e2e
