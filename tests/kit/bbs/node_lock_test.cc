// The node's drop-file directory is one call's: GetDorinfo locks it before
// it looks at EXITINFO.BBS (a door still holding it ends this one with its
// own status after ten seconds of the door's clock, touching no file), keeps
// it past the exit handler, goes on without a lock where none can be had,
// and under the lock removes what a killed door's replacements left.
#include "kit/bbs/node_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bbs_fixture.h"
#include "kit/bbs/drop_file_choice.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/shutdown.h"
#include "platform/dos/clock.h"
#include "platform/dos/dir_lock.h"
#include "platform/dos/signals.h"

namespace {

const char kDorinfo[] =
    "BBS\r\nSAM\r\nSYSOP\r\nCOM0\r\n2400\r\n0\r\nJOHN\r\nSMITH\r\nX\r\n1\r\n10\r\n45\r\n";

// Another process holding the lock on dir until Stop.
class OtherDoor {
 public:
  explicit OtherDoor(const std::string& dir) {
    int ready[2];
    if (pipe(ready) != 0) return;
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char c;
    holding_ = read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~OtherDoor() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

// A RemoteAccess 0.04 record whose login texts are valid, so that it comes
// back byte for byte.
Bytes Ra004() {
  Bytes b = Pattern(476, 5);
  SetText(&b, 420, "9:5");
  SetText(&b, 426, "03-04-9");
  return b;
}

bool OthersMayLock(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  return free;
}

class NodeLockTest : public BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    dos::SetClock(&clock);
    dir.Write("DORINFO1.DEF", kDorinfo);
    WriteBytes("EXITINFO.BBS", Ra004());
  }
  void TearDown() override {
    dos::SetClock(nullptr);
    BbsFilesTest::TearDown();
  }
  dos::FakeClock clock{{1992, 2, 6}, {14, 5, 9, 0}};
};

TEST_F(NodeLockTest, ADoorStillHoldingTheNodeEndsThisOneAfterTenSecondsTouchingNothing) {
  // The directory read the way each kind of call reads it.
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> read;
  } cases[] = {
      {"TAVLIN.CFG line 1", [](const std::string& d) { GetDorinfo("1", d); }},
      {"--dropfile naming the directory",
       [](const std::string& d) { ReadDropFile(DropFileRequest{d, 1, false}); }},
      {"--dropfile naming EXITINFO.BBS",
       [](const std::string& d) { ReadDropFile(DropFileRequest{d + "/EXITINFO.BBS", 1, false}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door = DoorState();
    local.clear();
    OtherDoor other(dir.path());
    ASSERT_TRUE(other.holding());
    dir.Write(".EXITINFO.BBS.a1B2c3", "left by a killed door");
    const int64_t start = clock.MonotonicMs();
    EXPECT_EQ(HaltCode([&] { c.read(dir.path()); }), kNodeBusyExitCode);
    EXPECT_EQ(clock.MonotonicMs() - start, kNodeLockWaitMs);
    EXPECT_EQ(LocalText(), "\xFE Another door still holds the node directory " + dir.path() +
                               "/\r\n");
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004());
    EXPECT_EQ(Names(), (std::vector<std::string>{".EXITINFO.BBS.a1B2c3", "DORINFO1.DEF",
                                                 "EXITINFO.BBS"}));
    EXPECT_FALSE(Door.IsRA004);
    KitExitHandler();  // nothing to put back
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004());
    unlink(dir.File(".EXITINFO.BBS.a1B2c3").c_str());
  }
}

TEST_F(NodeLockTest, AHangUpDuringTheWaitEndsTheDoorAtOnceAsALostCarrierTouchingNothing) {
  OtherDoor other(dir.path());
  ASSERT_TRUE(other.holding());
  dos::InstallSignalHandlers();
  raise(SIGHUP);
  EXPECT_EQ(HaltCode([&] { GetDorinfo("1", dir.path()); }), 1);
  dos::ClearPendingTerminationForTests();
  EXPECT_EQ(clock.MonotonicMs(), 0);
  EXPECT_EQ(LocalText(), "");
  EXPECT_FALSE(Door.IsRA004);
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004());
  EXPECT_EQ(Names(), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
}

TEST_F(NodeLockTest, TheLockIsHeldFromTheReadPastTheLastRestore) {
  GetDorinfo("1", dir.path());
  EXPECT_TRUE(Door.IsRA004);
  EXPECT_FALSE(OthersMayLock(dir.path()));
  KitExitHandler();
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004());
  EXPECT_FALSE(OthersMayLock(dir.path()));  // until the process ends
  EXPECT_EQ(Names(), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
  EXPECT_EQ(clock.polls_with_timeout(), 0);  // a free node is not waited for
}

TEST_F(NodeLockTest, ACallWithoutExitInfoTakesNoLock) {
  // A DOOR32.SYS read by every caller's door of a help line: never locked.
  unlink(dir.File("DORINFO1.DEF").c_str());
  unlink(dir.File("EXITINFO.BBS").c_str());
  dir.Write("DOOR32.SYS", "0\n0\n38400\nBBS\n0\nGuest\nGuest\n10\n60\n1\n1\n");
  OtherDoor other(dir.path());
  ASSERT_TRUE(other.holding());
  ReadDropFile(DropFileRequest{dir.path() + "/DOOR32.SYS", 1, false});
  EXPECT_EQ(Door.UserName, "Guest");
  EXPECT_EQ(clock.MonotonicMs(), 0);
}

TEST_F(NodeLockTest, WhereNoLockCanBeHadTheCallGoesOnAndSaysSoInTheLog) {
  Door.DebugLogOn = true;
  dos::InjectDirectoryLockErrorForTests(ENOLCK);
  GetDorinfo("1", dir.path());
  EXPECT_TRUE(Door.IsRA004);
  const std::vector<std::string> log = LogTexts();
  const std::string want = "No lock on " + dir.path() + "/ (No locks available): going on without one";
  EXPECT_NE(std::find(log.begin(), log.end(), want), log.end()) << testing::PrintToString(log);
  KitExitHandler();
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004());
}

TEST_F(NodeLockTest, UnderTheLockWhatAKilledDoorsReplacementsLeftIsRemoved) {
  // Temporary files of the record's replacements in any spelling go; names
  // that only look alike, and a link, stay.
  const char* leftovers[] = {".EXITINFO.BBS.a1B2c3", ".exitinfo.bbs.ZZZZZZ", ".EXITINFO.RA0.000000",
                             ".EXITINFO.qck.Qk9x2a"};
  const char* kept[] = {".EXITINFO.BBS.abcde", ".EXITINFO.BBS.abcdefg", ".EXITINFO.BBS.abc-ef",
                        ".DORINFO1.DEF.a1B2c3", "EXITINFO.BBS.a1B2c3", "notes.txt"};
  for (const char* n : leftovers) dir.Write(n, "half a record");
  for (const char* n : kept) dir.Write(n, "the sysop's");
  ASSERT_EQ(symlink("notes.txt", dir.File(".EXITINFO.RA0.link00").c_str()), 0);
  Door.DebugLogOn = true;
  GetDorinfo("1", dir.path());
  std::vector<std::string> want = {".EXITINFO.RA0.link00", "DORINFO1.DEF", "EXITINFO.BBS",
                                   "EXITINFO.RA0"};
  for (const char* n : kept) want.push_back(n);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(), want);
  const std::vector<std::string> log = LogTexts();
  for (const char* n : leftovers) {
    EXPECT_NE(std::find(log.begin(), log.end(),
                        std::string("Removed ") + n + ", left by a door that was killed"),
              log.end())
        << n;
  }
}

}  // namespace
