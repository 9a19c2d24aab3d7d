// The door's whole run through the real exit path: configuration failures,
// the drop-file directory, the FOSSIL check, the start topic and the ending.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/library/library.h"
#include "kit/terminal/terminal_test_fixture.h"
#include "platform/dos/env.h"
#include "platform/pc/local_display.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

// The sample EXITINFO.BBS of examples/ in the source tree.
std::string SampleExitInfo() {
  std::ifstream in(std::string(TAVLIN_SOURCE_DIR) + "/examples/EXITINFO.BBS", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
  int code;
  std::string report;  // what the exit report wrote
};

class StartUpTest : public terminal_test::TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    exit_info = SampleExitInfo();
    ASSERT_EQ(exit_info.size(), 1493u);
    dir.Write("EXITINFO.BBS", exit_info);
    WriteDorinfo("COM1", "38400 BAUD,N,8,1", true);
    dir.Write("TAVLIN.DAT",
              "INTRO         The first steps\r\n"
              "RULES         House rules\r\n");
    dir.Write("INTRO.ANS", "Intro text\r\n");
    dir.Write("INTRO.ASC", "Plain intro text\r\n");
    WriteConfig(dir.path() + "\r\n" + dir.path() + "/\r\n" + dir.path() + "/\r\n");
  }

  void WriteConfig(const std::string& text) { dir.Write("TAVLIN.CFG", text); }
  void WriteDorinfo(const std::string& port, const std::string& baud, bool ansi) {
    dir.Write("DORINFO1.DEF", "THE LANTERN BBS\r\nMARGIT\r\nOSTERGAARD\r\n" + port + "\r\n" + baud +
                                  "\r\n 0\r\nASTRID\r\nLINDQVIST\r\nNYHAMN\r\n" +
                                  (ansi ? "1" : "0") + "\r\n100\r\n45\r\n");
  }

  Outcome Go(const std::vector<std::string>& params, const std::string& keys) {
    dos::SetCommandLineForTests(params);
    if (driver) driver->Type(keys);  // none when the test unloaded it
    dos::ResetExitStateForTests();
    testing::internal::CaptureStderr();
    const int code = dos::RunProgram(TavlinMain);
    Outcome r{code, testing::internal::GetCapturedStderr()};
    dos::SetCommandLineForTests({});
    return r;
  }

  // Standard error as a log under LANG=C: LF line ends, the bytes as they are.
  ScopedEnv locale{LocaleOnly("C")};
  TempDir dir;
  std::string exit_info;
};

TEST_F(StartUpTest, TypicalCallEndsWithReturningToTheBbs) {
  const Outcome r = Go({}, "\rTEY");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.report.find("\xFE Normal Termination"), std::string::npos);
  const std::string& sent = Sent();
  // Banner, menu, topic, menu again, the ending.
  const size_t banner = sent.find("Tavlin v1.3\r\n");
  const size_t menu = sent.find(" 1. ");
  const size_t topic = sent.find("Intro text");
  const size_t ending = sent.find("Returning to ");
  ASSERT_NE(banner, std::string::npos);
  ASSERT_NE(menu, std::string::npos);
  ASSERT_NE(topic, std::string::npos);
  ASSERT_NE(ending, std::string::npos);
  EXPECT_LT(banner, menu);
  EXPECT_LT(menu, topic);
  EXPECT_LT(topic, ending);
  const std::string tail =
      "\x1B[0;0;37;40m\x1B[2J\x1B[H\x1B[0;0;32;40mReturning to \x1B[0;0;37;40mTHE LANTERN "
      "BBS\r\n\r\n";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
  EXPECT_NE(sent.find("at 38400 baud"), std::string::npos);
  EXPECT_EQ(dir.Read("EXITINFO.BBS"), exit_info);
  EXPECT_NE(local.find("\xFE Fossil Initialized!"), std::string::npos);
  EXPECT_FALSE(Door.SysopKeysOn);
}

TEST_F(StartUpTest, ConfigurationFailures) {
  // After a run-time error's report, the line naming the file and line it
  // came from.
  const std::string cfg = dir.path() + "/TAVLIN.CFG";
  const std::string more = ": run 'tavlin --check' in the door directory for more\n";
  struct Case {
    std::string config;  // empty: no TAVLIN.CFG
    int code;
    std::string report;
  } cases[] = {
      {"", 2, "DOS ERROR      :File not found\n"},
      {"", 2, "\n\xFE The error came from " + cfg + more},
      {"a\r\nb/\r\nc/\r\nd\r\ne\r\n96OO\r\n", 106, "I/O ERROR      :Bad numeric format"},
      {"a\r\nb/\r\nc/\r\nd\r\ne\r\n96OO\r\n", 106,
       "\n\xFE The error came from " + cfg + ", line 6" + more},
      // A colour written as a word, after blank lines: the line it is on.
      {"a\r\nb/\r\nc/\r\nd\r\ne\r\n10\r\n\r\n\r\n7\r\nyellow\r\n", 106,
       "\n\xFE The error came from " + cfg + ", line 10" + more},
      {"a\r\n\r\nc/\r\n", 0, "\xFE Configuration or Data File Error"},
      {"a\r\nb/\r\n", 0, "\xFE Configuration or Data File Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    if (c.config.empty()) {
      ::unlink(dir.File("TAVLIN.CFG").c_str());
    } else {
      WriteConfig(c.config);
    }
    const Outcome r = Go({}, "");
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.report.find(c.report), std::string::npos) << r.report;
    EXPECT_EQ(Sent().find("Tavlin v1.3"), std::string::npos);
  }
}

TEST_F(StartUpTest, DropFileDirectoryFailures) {
  WriteConfig(dir.path() + "/nowhere\r\n" + dir.path() + "/\r\n" + dir.path() + "/\r\n");
  EXPECT_EQ(Go({}, "").code, 6);
  // An empty line 1 is the root directory, where no DORINFO1.DEF lies.
  WriteConfig("\r\n" + dir.path() + "/\r\n" + dir.path() + "/\r\n");
  EXPECT_EQ(Go({}, "").code, 4);
}

TEST_F(StartUpTest, NoFossilDriverEndsTheDoorWithCodeZero) {
  driver->answers_1c = false;
  driver->answers_04 = false;
  const Outcome r = Go({}, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(local.find("\xFE Fossil not Found Error"), std::string::npos);
  EXPECT_EQ(local.find("Tavlin v1.3"), std::string::npos);
  EXPECT_EQ(Sent(), "");  // the port did not open: not even a colour goes to it
}

// No driver loaded at all (VX_FOSSIL unset) for a remote ANSI call: the
// message shows, nothing is sent to the port that never opened (a send
// would end the door as a transmit time-out), and the sysop is told which
// variable to set.
TEST_F(StartUpTest, NoDriverAtAllShowsFossilNotFoundAndEndsWithCodeZero) {
  fossil::LoadDriver(nullptr);
  driver = nullptr;
  const Outcome r = Go({}, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.report.find("\xFE Normal Termination"), std::string::npos) << r.report;
  EXPECT_EQ(r.report.find("CTS Timeout"), std::string::npos) << r.report;
  const size_t message = local.find("\xFE Fossil not Found Error\r\n");
  ASSERT_NE(message, std::string::npos) << local;
  EXPECT_NE(local.find("Set VX_FOSSIL to the line: stdio, socket:N, telnet:N, serial or tcp:ADDR",
                       message),
            std::string::npos)
      << local;
  EXPECT_EQ(local.find("Tavlin v1.3"), std::string::npos);
  EXPECT_EQ(dir.Read("EXITINFO.BBS"), exit_info);
  // The local screen shows the message blinking, the hint under it.
  int row = 0;
  for (int line = 1; line <= 25 && row == 0; ++line) {
    if (ScreenText(line) == "\xFE Fossil not Found Error") row = line;
  }
  ASSERT_NE(row, 0);
  EXPECT_EQ(pc::Video().At(1, row).attr, 0x8F);
  EXPECT_EQ(ScreenText(row + 1),
            "  Set VX_FOSSIL to the line: stdio, socket:N, telnet:N, serial or tcp:ADDR");
}

// Where the local console is not shown (VX_LOCAL=none, as here; always so
// when standard output is the caller's socket) the sysop who forgot
// VX_FOSSIL finds the message and the line naming the variable on standard
// error, before the exit message, as the directory lines of exit code 6.
TEST_F(StartUpTest, UnderNoLocalConsoleFossilNotFoundAndItsHintGoToStandardError) {
  ASSERT_EQ(pc::CurrentLocalTarget(), pc::LocalTarget::kNone);
  fossil::LoadDriver(nullptr);
  driver = nullptr;
  const Outcome r = Go({}, "");
  EXPECT_EQ(r.code, 0);
  const size_t message = r.report.find(
      "\xFE Fossil not Found Error\n"
      "  Set VX_FOSSIL to the line: stdio, socket:N, telnet:N, serial or tcp:ADDR\n");
  ASSERT_NE(message, std::string::npos) << r.report;
  EXPECT_LT(message, r.report.find("\xFE Normal Termination")) << r.report;
}

TEST_F(StartUpTest, StartTopicLeftWithStopSkipsTheMenu) {
  const Outcome r = Go({"INTRO"}, "S");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(Sent().find("Intro text"), std::string::npos);
  EXPECT_EQ(Sent().find(" 1. "), std::string::npos);
  EXPECT_NE(Sent().find("Returning to "), std::string::npos);
}

TEST_F(StartUpTest, StartTopicLeftWithTopicsShowsTheMenu) {
  const Outcome r = Go({"INTRO"}, "TEY");
  EXPECT_EQ(r.code, 0);
  const size_t topic = Sent().find("Intro text");
  ASSERT_NE(topic, std::string::npos);
  EXPECT_NE(Sent().find(" 1. ", topic), std::string::npos);
}

TEST_F(StartUpTest, PlainCallerStartTopicThenMenu) {
  WriteDorinfo("COM1", "2400 BAUD,N,8,1", false);
  // Keys typed during the file's display are dropped: the rest come later.
  clock.After(1000, [this] { driver->Type(" E\rY"); });
  const Outcome r = Go({"INTRO"}, "");
  EXPECT_EQ(r.code, 0);
  const size_t topic = Sent().find("Plain intro text");
  ASSERT_NE(topic, std::string::npos);
  EXPECT_NE(Sent().find("Enter your choice, [E] to exit: ", topic), std::string::npos);
  EXPECT_EQ(Sent().find('\x1B'), std::string::npos);
}

// Step 17: a catalogue that is not there ends the door with the run-time
// error report after the banner and the sysop's message; a named catalogue
// that is missing does not fall back to TAVLIN.DAT.
TEST_F(StartUpTest, MissingCatalogueIsFileNotFound) {
  for (const std::vector<std::string>& params :
       {std::vector<std::string>{}, std::vector<std::string>{"GONE.DAT"}}) {
    SCOPED_TRACE(params.empty() ? "TAVLIN.DAT" : params[0]);
    if (params.empty()) ::unlink(dir.File("TAVLIN.DAT").c_str());
    local.clear();
    const Outcome r = Go(params, "");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.report.find("DOS ERROR      :File not found"), std::string::npos) << r.report;
    const size_t banner = local.find("Tavlin v1.3");
    const size_t message = local.find("\xFE Getting Help file info");
    ASSERT_NE(banner, std::string::npos);
    ASSERT_NE(message, std::string::npos);
    EXPECT_LT(banner, message);
    EXPECT_EQ(Sent().find(" 1. "), std::string::npos);
    EXPECT_EQ(dir.Read("EXITINFO.BBS"), exit_info);
  }
}

// A host that writes DORINFO line 5 without line settings: the viewer's
// header tells the caller's real speed; one beyond 16 bits reads as 65535.
TEST_F(StartUpTest, ASpeedWithoutLineSettingsReachesTheViewerHeader) {
  const struct {
    const char* baud;
    const char* header;
  } cases[] = {
      {"57600", "at 57600 baud"},
      {"19200,N,8,1", "at 19200 baud"},
      {"115200", "at 65535 baud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    WriteDorinfo("COM1", c.baud, true);
    driver->sent.clear();
    EXPECT_EQ(Go({}, "\rTEY").code, 0);
    EXPECT_NE(Sent().find(c.header), std::string::npos);
  }
}

TEST_F(StartUpTest, NamedCatalogueReplacesTavlin) {
  dir.Write("OTHER.DAT", "INTRO         From the other catalogue\r\n");
  EXPECT_EQ(Go({"other.dat"}, "EY").code, 0);
  EXPECT_NE(Sent().find("From the other catalogue"), std::string::npos);
}

TEST(SpeedFromBaudText, NumberUpToTheFirstBlankOrComma) {
  struct Case {
    const char* text;
    uint16_t speed;
  } cases[] = {
      {"300 BAUD", 300},     {"0 BAUD,N,8,1", 0},    {"38400 BAUD,N,8,1", 38400},
      {"57600 BAUD", 57600}, {"9600", 9600},         {"", 0},
      {"57600", 57600},      {"57600,N,8,1", 57600}, {"57600 BAUD,N,8,1", 57600},
      {"115200", 65535},     {"$E100,N,8,1", 57600}, {"LOCAL", 0},
      {"FAST BAUD", 0},      {" 2400 BAUD", 0},      {"115200 BAUD", 65535},
      {"-300 BAUD", 0},      {"$2580 BAUD", 9600},
  };
  for (const Case& c : cases) EXPECT_EQ(SpeedFromBaudText(c.text), c.speed) << c.text;
}

}  // namespace
