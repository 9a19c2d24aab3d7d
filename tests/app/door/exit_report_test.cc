// Exit messages and the run-time error report, through the real exit path.
#include "app/door/exit_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "kit/bbs/door_state.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/pc/local_display.h"
#include "support/temp_dir.h"

namespace {

std::function<void()> g_body;
void Body() {
  g_body();
}

struct Outcome {
  int code;
  std::string out;  // what reached standard output (standard error under none)
};

class ExitReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Door = DoorState();
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    dos::SetClock(&clock);
  }
  void TearDown() override { dos::SetClock(nullptr); }

  Outcome Run(std::function<void()> body) {
    dos::ResetExitStateForTests();
    g_body = std::move(body);
    dos::SetExitProc(ExitReport);
    testing::internal::CaptureStderr();
    int code = dos::RunProgram(Body);
    return {code, testing::internal::GetCapturedStderr()};
  }

  TempDir dir;
  dos::FakeClock clock{{1992, 2, 6}, {14, 5, 9, 0}};
};

TEST_F(ExitReportTest, EachExitCodeHasItsMessageAndProcessCode) {
  struct Case {
    int code;
    const char* message;
    int process_code;
  } cases[] = {
      {0, "\xFE Normal Termination\r\n", 0},
      {1, "\xFE Carrier Lost\r\n", 1},
      {2, "\xFE Time Limit Exceeded\r\n", 2},
      {3, "\xFE User has fallen asleep at Keyboard\r\n", 3},
      {4, "\xFE Dorinfo1.Def file not found\r\n", 4},
      {5, "\xFE Exitinfo.BBS File not found\r\n", 5},
      {6, "\xFE Directory read/Change error\r\n", 6},
      {7, "\xFE CTS Timeout\r\n", 0},
      {8, "\xFE Configuration or Data File Error\r\n", 0},
      {9, "", 9},
      {42, "", 42},
  };
  for (const Case& c : cases) {
    Outcome o = Run([&] { dos::Halt(c.code); });
    EXPECT_EQ(o.code, c.process_code) << c.code;
    EXPECT_EQ(o.out, c.message) << c.code;
  }
  EXPECT_FALSE(dir.Exists("PROG_ERR.LOG"));
}

TEST_F(ExitReportTest, TheKitsNoteFollowsTheMessage) {
  Door.ExitNote = "\xFE Drop file not found: /srv/n1/DOOR32.SYS (DOOR32.SYS)";
  Outcome o = Run([] { dos::Halt(4); });
  EXPECT_EQ(o.code, 4);
  EXPECT_EQ(o.out,
            "\xFE Dorinfo1.Def file not found\r\n"
            "\xFE Drop file not found: /srv/n1/DOOR32.SYS (DOOR32.SYS)\r\n");
}

const char kReport2[] =
    "Date : 02-06-92 At 14:05:09\r\n"
    "Run-time error occurred\r\n"
    "Exitcode = 2\r\n"
    "DOS ERROR      :File not found\r\n"
    "Address of error:\r\n";

TEST_F(ExitReportTest, ARunTimeErrorWritesSevenLinesToOutputAndLog) {
  Outcome o = Run([] { dos::RunError(2, 0x0003, 0x0A3F); });
  EXPECT_EQ(o.code, 2);
  std::string expected = std::string(kReport2) + "  Segment: 0003\r\n  Offset:  0A3F\r\n";
  EXPECT_EQ(o.out, expected);
  EXPECT_EQ(dir.Read("PROG_ERR.LOG"), expected);
}

TEST_F(ExitReportTest, TwoRunsLeaveTwoReportsOldestFirst) {
  Run([] { dos::RunError(2, 1, 1); });
  clock.Advance(60 * 1000);
  Run([] { dos::RunError(106, 1, 2); });
  std::string log = dir.Read("PROG_ERR.LOG");
  size_t first = log.find("Exitcode = 2\r\n");
  size_t second = log.find("Exitcode = 106\r\nI/O ERROR      :Bad numeric format\r\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(log.find("At 14:06:09"), std::string::npos);
}

TEST_F(ExitReportTest, ALogThatCannotBeWrittenStillLeavesTheReportOnTheConsole) {
  mkdir(dir.File("PROG_ERR.LOG").c_str(), 0755);  // a directory of that name
  Outcome o = Run([] { dos::RunError(2, 1, 1); });
  EXPECT_NE(o.out.find("Exitcode = 2\r\n"), std::string::npos);
  EXPECT_NE(o.out.find("  Offset:  0001\r\n"), std::string::npos);
  EXPECT_EQ(o.code, 2);  // the first error's number, not the log's failure
}

TEST_F(ExitReportTest, AnyFailureOnTheLogEndsWithTheFirstErrorAfterTheFullReportOnTheConsole) {
  // Each operation on PROG_ERR.LOG in turn fails (opening, writing, syncing),
  // for a new log and for one that exists; a disk that is full for real too.
  const std::string full_report = std::string(kReport2) + "  Segment: 0001\r\n  Offset:  0001\r\n";
  struct Case {
    const char* what;
    bool existing;
    int fault_at;  // file operation that fails, from the report's start
    int error;
  } cases[] = {
      {"read-only directory, new log", false, 1, 150},
      {"write, new log", false, 2, 101},
      {"sync, new log", false, 3, 101},
      {"read-only directory, old log", true, 1, 150},
      {"write, old log", true, 2, 101},
      {"access denied", true, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(dir.File("PROG_ERR.LOG").c_str());
    if (c.existing) dir.Write("PROG_ERR.LOG", "older report\r\n");
    Outcome o = Run([&] {
      dos::InjectFileFault(c.fault_at, c.error);
      dos::RunError(2, 1, 1);
    });
    dos::InjectFileFault(0, 0);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, full_report);
    if (c.existing) {
      EXPECT_EQ(dir.Read("PROG_ERR.LOG").substr(0, 14), "older report\r\n");
    }
  }

  unlink(dir.File("PROG_ERR.LOG").c_str());
  ASSERT_EQ(symlink("/dev/full", dir.File("PROG_ERR.LOG").c_str()), 0);
  Outcome o = Run([] { dos::RunError(2, 1, 1); });
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.out, full_report);
}

TEST(ErrorText, CategoriesAndDescriptions) {
  struct Case {
    int number;
    const char* text;
  } cases[] = {
      {2, "DOS ERROR      :File not found"},
      {18, "DOS ERROR      :18"},
      {106, "I/O ERROR      :Bad numeric format"},
      {150, "CRITICAL ERROR :Disk is write-protected"},
      {203, "FATAL ERROR    :Heap overflow (Not enough memory to run)"},
      {0, "UNKNOWN ERROR  :0"},
      {-1, "UNKNOWN ERROR  :-1"},
      {250, "UNKNOWN ERROR  :250"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.number), c.text) << c.number;
}

TEST(HexWord, FourUpperCaseDigits) {
  EXPECT_EQ(HexWord(0x0A3F), "0A3F");
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(0xFFFF), "FFFF");
}

}  // namespace
