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
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

// Each test hands a program body to Run, which drives it through dos::RunProgram with ExitReport
// installed as the exit procedure. The results checked are the returned process code, the text
// captured from standard error and, for run-time errors, the PROG_ERR.LOG left in the temporary
// directory. The body, with whatever it captures, waits in g_body because RunProgram is given the
// plain function Body, so g_body must be set before RunProgram starts. The last two tests call
// ErrorText and HexWord directly.
std::function<void()> g_body;
void Body() {
  g_body();
}

struct Outcome {
  int code;
  // What reached standard error: under none the exit message and report,
  // as a log takes them (LF line ends, bytes as they are under LANG=C).
  std::string out;
};

class ExitReportTest : public ::testing::Test {
 protected:
  // A fresh DoorState keeps an ExitNote set by one test out of the next. With no local display the
  // messages go to standard error, where Run can capture them.
  void SetUp() override {
    Door = DoorState();
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    dos::SetClock(&clock);
  }
  // The fake clock is a member of the fixture, so it is detached here before it is destroyed.
  void TearDown() override { dos::SetClock(nullptr); }

  // The exit state is reset first, so one test can run several programs in turn. Capture starts
  // just before the program and ends after its code is stored. PROG_ERR.LOG is not removed between
  // calls, so a later run meets the log of an earlier one.
  Outcome Run(std::function<void()> body) {
    dos::ResetExitStateForTests();
    g_body = std::move(body);
    dos::SetExitProc(ExitReport);
    testing::internal::CaptureStderr();
    int code = dos::RunProgram(Body);
    return {code, testing::internal::GetCapturedStderr()};
  }

  ScopedEnv locale{LocaleOnly("C")};
  TempDir dir;
  // This start time gives the "02-06-92 At 14:05:09" expected in kReport2.
  dos::FakeClock clock{{1992, 2, 6}, {14, 5, 9, 0}};
};

// Codes 7 and 8 have a message but leave process code 0, while 9 and 42 have no message and pass
// through unchanged.
TEST_F(ExitReportTest, EachExitCodeHasItsMessageAndProcessCode) {
  struct Case {
    int code;
    const char* message;
    int process_code;
  } cases[] = {
      {0, "\xFE Normal Termination\n", 0},
      {1, "\xFE Carrier Lost\n", 1},
      {2, "\xFE Time Limit Exceeded\n", 2},
      {3, "\xFE User has fallen asleep at Keyboard\n", 3},
      {4, "\xFE Dorinfo1.Def file not found\n", 4},
      {5, "\xFE Exitinfo.BBS File not found\n", 5},
      {6, "\xFE Directory read/Change error\n", 6},
      {7, "\xFE CTS Timeout\n", 0},
      {8, "\xFE Configuration or Data File Error\n", 0},
      {9, "", 9},
      {42, "", 42},
  };
  for (const Case& c : cases) {
    Outcome o = Run([&] { dos::Halt(c.code); });
    EXPECT_EQ(o.code, c.process_code) << c.code;
    EXPECT_EQ(o.out, c.message) << c.code;
  }
  // One check after the loop covers all the cases, since a log written by any of them would still
  // be there.
  EXPECT_FALSE(dir.Exists("PROG_ERR.LOG"));
}

TEST_F(ExitReportTest, TheKitsNoteFollowsTheMessage) {
  // Run does not reset Door, so a note set here is still in place when the program halts.
  Door.ExitNote = "\xFE Drop file not found: /srv/n1/DOOR32.SYS (DOOR32.SYS)";
  Outcome o = Run([] { dos::Halt(4); });
  EXPECT_EQ(o.code, 4);
  EXPECT_EQ(o.out,
            "\xFE Dorinfo1.Def file not found\n"
            "\xFE Drop file not found: /srv/n1/DOOR32.SYS (DOOR32.SYS)\n");
}

// The first five lines of the report for error 2 at the fixture's start time. Each test appends
// its own Segment and Offset lines, which depend on the address given to RunError.
const char kReport2[] =
    "Date : 02-06-92 At 14:05:09\r\n"
    "Run-time error occurred\r\n"
    "Exitcode = 2\r\n"
    "DOS ERROR      :File not found\r\n"
    "Address of error:\r\n";

// Turns the log's CR LF line ends into the LF expected on standard error, so "a\r\n" becomes
// "a\n". Each pass erases one CR, and a CR with no LF after it stays.
std::string WithLf(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The closing line when no file was being read at the time of the error.
const char kNoFileLine[] = "\xFE Run 'tavlin --check' in the door directory for more\n";

TEST_F(ExitReportTest, ARunTimeErrorWritesSevenLinesToOutputAndLog) {
  Outcome o = Run([] { dos::RunError(2, 0x0003, 0x0A3F); });
  EXPECT_EQ(o.code, 2);
  std::string expected = std::string(kReport2) + "  Segment: 0003\r\n  Offset:  0A3F\r\n";
  // One line more on the console, none in the log.
  EXPECT_EQ(o.out, WithLf(expected) + kNoFileLine);
  EXPECT_EQ(dir.Read("PROG_ERR.LOG"), expected);
}

// The line after the report names the file being read when the error came,
// with the line reached in it where there is one.
TEST_F(ExitReportTest, TheLineAfterTheReportNamesTheFileBeingRead) {
  dir.Write("NOTES.TXT", "one\r\ntwo\r\nthree\r\n");
  dir.Write("RECORD.BIN", "abc");
  const std::string here = dir.path();
  struct Case {
    const char* what;
    std::function<void()> body;
    std::string line;
  } cases[] = {
      {"in the middle of line 3",
       [] {
         auto reader = dos::TextReader::Open("NOTES.TXT");
         reader->ReadLine();
         reader->ReadLine();
         reader->Get();
         dos::RunError(106, 1, 1);
       },
       "\xFE The error came from " + here + "/NOTES.TXT, line 3: run 'tavlin --check' in "
                                             "the door directory for more\n"},
      {"right after line 2 was read",
       [] {
         // Opened in lower case, but the report is expected to give the name as it is on disk.
         auto reader = dos::TextReader::Open("notes.txt");
         reader->ReadLine();
         reader->ReadLine();
         dos::RunError(106, 1, 1);
       },
       "\xFE The error came from " + here + "/NOTES.TXT, line 2: run 'tavlin --check' in "
                                             "the door directory for more\n"},
      {"a file that is missing",
       [] { dos::TextReader::Open("TAVLIN.CFG"); },
       "\xFE The error came from " + here + "/TAVLIN.CFG: run 'tavlin --check' in the door "
                                             "directory for more\n"},
      {"a short record",
       [here] {
         // The file holds 3 bytes and a record is 16, so Read itself raises the error and the body
         // needs no RunError.
         auto file = dos::RecordFile::Open(here + "/RECORD.BIN", 16);
         uint8_t record[16];
         file->Read(record);
       },
       "\xFE The error came from " + here + "/RECORD.BIN: run 'tavlin --check' in the door "
                                             "directory for more\n"},
      {"a file read and closed before the error",
       [] {
         // Closing the reader ends its claim on the report, so the general line is expected.
         dos::TextReader::Open("NOTES.TXT")->Close();
         dos::RunError(201, 1, 1);
       },
       kNoFileLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = Run(c.body);
    // Must come before the substr below: if the output were shorter than the line, the unsigned
    // subtraction would wrap and substr would throw.
    ASSERT_GE(o.out.size(), c.line.size()) << o.out;
    EXPECT_EQ(o.out.substr(o.out.size() - c.line.size()), c.line) << o.out;
    EXPECT_EQ(dir.Read("PROG_ERR.LOG").find("came from"), std::string::npos);
  }
}

TEST_F(ExitReportTest, TwoRunsLeaveTwoReportsOldestFirst) {
  Run([] { dos::RunError(2, 1, 1); });
  // 60,000 ms moves the clock from 14:05:09 to 14:06:09, the time looked for in the second report.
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

// A PROG_ERR.LOG that cannot be written is said so; the exit code stays the
// first error's (a read-only door directory must not turn every error into
// 5, "EXITINFO.BBS not found").
TEST_F(ExitReportTest, ALogThatCannotBeWrittenLeavesTheExitCodeAndSaysSo) {
  // A directory cannot be opened for writing even by root, so this fails whichever user runs the
  // tests, unlike a permission bit.
  mkdir(dir.File("PROG_ERR.LOG").c_str(), 0755);  // a directory of that name
  Outcome o = Run([] { dos::RunError(2, 1, 1); });
  EXPECT_NE(o.out.find("Exitcode = 2\n"), std::string::npos);
  EXPECT_NE(o.out.find("  Offset:  0001\n"), std::string::npos);
  EXPECT_NE(o.out.find("\xFE PROG_ERR.LOG cannot be written in " + dir.path() +
                       " (File access denied): the door directory must be writable by the "
                       "door's user\n"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.code, 2);
}

TEST_F(ExitReportTest, AnyFailureOnTheLogKeepsTheErrorsCodeAfterTheFullReport) {
  // Each operation on PROG_ERR.LOG in turn fails (opening, writing, syncing),
  // for a new log and for one that exists; a disk that is full for real too.
  const std::string full_report =
      WithLf(std::string(kReport2) + "  Segment: 0001\r\n  Offset:  0001\r\n") + kNoFileLine;
  auto failure = [&](const char* description) {
    return "\xFE PROG_ERR.LOG cannot be written in " + dir.path() + " (" + description +
           "): the door directory must be writable by the door's user\n";
  };
  struct Case {
    const char* what;
    bool existing;
    // 1 is the opening of the log, 2 the write and 3 the sync.
    int fault_at;  // file operation that fails, from the report's start
    int error;
    const char* description;
  } cases[] = {
      {"read-only directory, new log", false, 1, 150, "Disk is write-protected"},
      {"write, new log", false, 2, 101, "Disk write error"},
      {"sync, new log", false, 3, 101, "Disk write error"},
      {"read-only directory, old log", true, 1, 150, "Disk is write-protected"},
      {"write, old log", true, 2, 101, "Disk write error"},
      {"access denied", true, 1, 5, "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the previous case left, so that "new log" cases really start without a file.
    unlink(dir.File("PROG_ERR.LOG").c_str());
    if (c.existing) dir.Write("PROG_ERR.LOG", "older report\r\n");
    Outcome o = Run([&] {
      // Armed inside the body, right before the error, so that the count starts with the report's
      // own file operations.
      dos::InjectFileFault(c.fault_at, c.error);
      dos::RunError(2, 1, 1);
    });
    // Disarms the fault before the log is read back and the next case begins.
    dos::InjectFileFault(0, 0);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, full_report + failure(c.description));
    if (c.existing) {
      // "older report" and its CR LF are 14 bytes. Only this prefix is compared: the earlier
      // report must survive the failed append.
      EXPECT_EQ(dir.Read("PROG_ERR.LOG").substr(0, 14), "older report\r\n");
    }
  }

  unlink(dir.File("PROG_ERR.LOG").c_str());
  // /dev/full opens normally but fails every write for lack of space, so this takes the write
  // error path without an injected fault. The unlink above is needed because symlink fails if the
  // name exists.
  ASSERT_EQ(symlink("/dev/full", dir.File("PROG_ERR.LOG").c_str()), 0);
  Outcome o = Run([] { dos::RunError(2, 1, 1); });
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.out, full_report + failure("Disk write error"));
}

// With the report on a shown screen (raw: standard output), a log that
// cannot be written sends the report to standard error too, for the host's
// log.
TEST_F(ExitReportTest, AnUnwritableLogPutsTheReportOnStandardErrorToo) {
  // Nothing reads the pipe until the program has ended, which works because the short report fits
  // in the pipe's buffer.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pc::StartLocalDisplayWith(pc::LocalTarget::kRaw, out[1]);
  mkdir(dir.File("PROG_ERR.LOG").c_str(), 0755);
  Outcome o = Run([] { dos::RunError(2, 1, 1); });
  pc::StopLocalDisplay();
  // The write end must be closed before the loop below, as read returns 0 only once no writer is
  // left; otherwise the test would hang.
  close(out[1]);
  std::string shown;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
  close(out[0]);
  // Puts back the display target chosen in SetUp.
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(shown.find("Exitcode = 2\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("tavlin --check"), std::string::npos) << shown;
  const std::string report =
      WithLf(std::string(kReport2) + "  Segment: 0001\r\n  Offset:  0001\r\n");
  // Only the start is compared, because the message about the log follows the report.
  EXPECT_EQ(o.out.substr(0, report.size()), report) << o.out;
  EXPECT_NE(o.out.find("PROG_ERR.LOG cannot be written"), std::string::npos) << o.out;
}

// 18 falls in the DOS range but has no description, so its number is shown instead. 0, -1 and 250
// belong to no category and also show the bare number.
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

// Small values are padded with zeros on the left, so 0 gives "0000".
TEST(HexWord, FourUpperCaseDigits) {
  EXPECT_EQ(HexWord(0x0A3F), "0A3F");
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(0xFFFF), "FFFF");
}

}  // namespace
