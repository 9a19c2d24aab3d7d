// Every way out of the program passes the back-conversion: the exit codes,
// run-time errors (also one raised inside the drop-file reader at any file
// operation), other exceptions, and SIGTERM or SIGHUP from the BBS.
#include <signal.h>

#include <stdexcept>

#include "bbs_fixture.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/shutdown.h"
#include "platform/dos/signals.h"

namespace {

const char kDorinfo[] =
    "BBS\r\nJANE\r\nDOE\r\nCOM0\r\n2400 BAUD\r\n\r\nJOHN\r\nSMITH\r\nTown\r\n1\r\n10\r\n30\r\n";

// How the run ends, after the drop files were read.
std::function<void()> g_ending;

void Body() {
  GetDorinfo("1", "");
  g_ending();
}

class ExitPathsTest : public BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    dos::ResetExitStateForTests();
    dos::InstallSignalHandlers();
    dos::ClearPendingTerminationForTests();
    dir.Write("DORINFO1.DEF", kDorinfo);
  }
  void TearDown() override {
    dos::ClearPendingTerminationForTests();
    dos::ResetExitStateForTests();
    BbsFilesTest::TearDown();
  }
  // Runs the program on the BBS's record; fault_at > 0 fails that file
  // operation from the start of the run.
  int Run(const Bytes& bbs, std::function<void()> ending, int fault_at = 0) {
    for (const std::string& n : Names()) {
      if (n != "DORINFO1.DEF") unlink(dir.File(n).c_str());
    }
    WriteBytes("EXITINFO.BBS", bbs);
    Door = DoorState();
    Door.ShowSysopInfo = false;
    g_ending = std::move(ending);
    dos::SetExitProc(KitExitHandler);
    dos::InjectFileFault(fault_at, 101);
    const int code = dos::RunProgram(Body);
    dos::InjectFileFault(0, 0);
    return code;
  }
};

// A QuickBBS record with every text field within its capacity, so that the
// round trip gives back the very bytes.
Bytes Qbbs() {
  Bytes b = Pattern(kQbbsSize, 9);
  for (size_t t : {241, 277, 303, 319, 332, 345, 351, 420, 426}) b[t] = 1;
  return b;
}

// A RemoteAccess 0.04 record holding nothing where the round trip writes
// zeros (bytes 453-474, the bytes after the login time and date texts), so
// that it too comes back as the very bytes.
Bytes Ra004() {
  Bytes b = Pattern(kRa004Size, 4);
  std::fill(b.begin() + 453, b.begin() + 475, 0);
  b[420] = b[426] = 0;
  std::fill(b.begin() + 421, b.begin() + 435, 0);
  return b;
}

TEST_F(ExitPathsTest, EveryWayOutGivesTheBbsItsOwnLayoutBack) {
  struct Case {
    const char* what;
    std::function<void()> ending;
    int code;
  } cases[] = {
      {"normal end", [] {}, 0},
      {"carrier lost", [] { dos::Halt(1); }, 1},
      {"time limit", [] { dos::Halt(2); }, 2},
      {"inactivity", [] { dos::Halt(3); }, 3},
      {"RAXIT", [] { dos::Halt(8); }, 8},
      {"run-time error", [] { DOS_RUN_ERROR(101); }, 101},
      {"other exception", [] { throw std::runtime_error("x"); }, 204},
      {"SIGTERM",
       [] {
         raise(SIGTERM);
         LocalPrintLn(0, 7, 0, "x");
       },
       1},
      {"SIGHUP",
       [] {
         raise(SIGHUP);
         LocalPrintLn(0, 7, 0, "x");
       },
       1},
  };
  for (const Bytes& bbs : {Qbbs(), Ra004()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(bbs.size()) + " bytes");
      dos::ClearPendingTerminationForTests();
      EXPECT_EQ(Run(bbs, c.ending), c.code);
      EXPECT_EQ(ReadBytes("EXITINFO.BBS"), bbs);
      EXPECT_EQ(Names(), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
    }
  }
}

TEST_F(ExitPathsTest, ACallerLineThatTakesNothingStillGetsTheFileBack) {
  // A remote ANSI call whose line takes no more output (here: no FOSSIL
  // driver at all): the colour of the exit-time notice cannot be sent, which
  // ends the exit procedure with the transmit time-out, after the conversion.
  dir.Write("DORINFO1.DEF",
            "BBS\r\nJANE\r\nDOE\r\nCOM1\r\n2400 BAUD\r\n\r\nJOHN\r\nSMITH\r\nTown\r\n1\r\n"
            "10\r\n30\r\n");
  for (const Bytes& bbs : {Qbbs(), Ra004()}) {
    SCOPED_TRACE(bbs.size());
    EXPECT_EQ(Run(bbs, [] { dos::Halt(7); }), 7);
    EXPECT_FALSE(Door.LocalMode);
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), bbs);
    EXPECT_EQ(Names(), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
  }
}

TEST_F(ExitPathsTest, AFailureAtAnyFileOperationOfTheReaderIsUndoneAtExit) {
  // A run-time error anywhere in GetDorinfo, also right after the conversion,
  // still ends with the BBS's own file in place.
  for (const Bytes& bbs : {Qbbs(), Ra004()}) {
    int reader_operations = 0;
    dos::InjectFileFault(0, 0);
    ASSERT_EQ(Run(bbs, [&] { reader_operations = dos::FileOperationCount(); }), 0);
    ASSERT_GT(reader_operations, 0);
    for (int n = 1; n <= reader_operations; ++n) {
      SCOPED_TRACE("failing operation " + std::to_string(n) + ", " + std::to_string(bbs.size()) +
                   " bytes");
      EXPECT_EQ(Run(
                    bbs, [] {}, n),
                101);
      EXPECT_EQ(ReadBytes("EXITINFO.BBS"), bbs);
      EXPECT_EQ(Names(), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
    }
  }
}

}  // namespace
