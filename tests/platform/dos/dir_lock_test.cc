// Directory locks: held by the process once taken, a lock another holds
// waited for on the clock (the whole timeout on a fake clock, no helper left
// behind), taken when the other lets go during the wait, and what counts as
// no lock at all.
#include "platform/dos/dir_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"
#include "support/temp_dir.h"

namespace {

// Whether some other open file description may lock the directory now.
bool OthersMayLock(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// A process of its own (not this one) holding the lock on dir until it is
// killed, or for hold_ms; answers its pid once it holds the lock.
pid_t HoldElsewhere(const std::string& dir, int hold_ms) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    if (hold_ms < 0) pause();
    usleep(static_cast<useconds_t>(hold_ms) * 1000);
    _exit(0);
  }
  char c;
  close(ready[1]);
  const bool held = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  return held ? pid : -1;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class DirLockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    dos::ReleaseDirectoryLocksForTests();
    dos::SetClock(nullptr);
  }
  TempDir dir{false};
  std::string why;
};

TEST_F(DirLockTest, AFreeDirectoryIsLockedAtOnceAndStaysLocked) {
  dos::FakeClock clock({1992, 2, 6}, {14, 5, 9, 0});
  dos::SetClock(&clock);
  EXPECT_EQ(dos::LockDirectory(dir.path(), 10000, &why), dos::DirLockResult::kLocked);
  EXPECT_FALSE(OthersMayLock(dir.path()));
  // Asked again, by any text for the same directory: nothing to wait for.
  EXPECT_EQ(dos::LockDirectory(dir.path() + "/", 10000, &why), dos::DirLockResult::kLocked);
  EXPECT_EQ(clock.polls_with_timeout(), 0);
  EXPECT_EQ(clock.MonotonicMs(), 0);
  // No lock file: the directory is as empty as it was.
  struct stat st;
  ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(access(dir.File("LOCK").c_str(), F_OK), -1);
}

// The caller learns whether the lock was held already, so work done once
// under it (the sweep of a killed door's files) is not done again.
TEST_F(DirLockTest, ALockAskedForAgainSaysItWasHeld) {
  bool held = true;
  EXPECT_EQ(dos::LockDirectory(dir.path(), 10000, &why, &held), dos::DirLockResult::kLocked);
  EXPECT_FALSE(held);
  EXPECT_EQ(dos::LockDirectory(dir.path() + "/.", 10000, &why, &held),
            dos::DirLockResult::kLocked);
  EXPECT_TRUE(held);
}

TEST_F(DirLockTest, ALockHeldElsewhereIsWaitedForTheWholeTimeoutAndNoLonger) {
  const pid_t holder = HoldElsewhere(dir.path(), -1);
  ASSERT_GT(holder, 0);
  dos::FakeClock clock({1992, 2, 6}, {14, 5, 9, 0});
  dos::SetClock(&clock);
  EXPECT_EQ(dos::LockDirectory(dir.path(), 10000, &why), dos::DirLockResult::kBusy);
  EXPECT_EQ(clock.MonotonicMs(), 10000);  // blocked in the clock's poll, not spinning
  EXPECT_GE(clock.polls_with_timeout(), 1);
  EXPECT_LE(clock.polls_with_timeout(), 2);
  // The helper that waited in flock is gone: only the holder is left, running.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), 0);
  Stop(holder);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // Once the other lets go the lock is free for whoever asks.
  EXPECT_TRUE(OthersMayLock(dir.path()));
}

TEST_F(DirLockTest, ALockLetGoDuringTheWaitIsTaken) {
  const pid_t holder = HoldElsewhere(dir.path(), 300);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(dos::LockDirectory(dir.path(), 10000, &why), dos::DirLockResult::kLocked);
  waitpid(holder, nullptr, 0);
  // The lock the helper took is this process's, helper gone or not.
  EXPECT_FALSE(OthersMayLock(dir.path()));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(DirLockTest, AHangUpOrSigtermEndsTheWaitAtOnceWithoutTheLock) {
  const pid_t holder = HoldElsewhere(dir.path(), -1);
  ASSERT_GT(holder, 0);
  dos::FakeClock clock({1992, 2, 6}, {14, 5, 9, 0});
  dos::SetClock(&clock);
  dos::InstallSignalHandlers();
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    raise(sig);
    const int64_t start = clock.MonotonicMs();
    EXPECT_EQ(dos::LockDirectory(dir.path(), 10000, &why), dos::DirLockResult::kBusy);
    EXPECT_EQ(dos::PendingTermination(), sig);
    EXPECT_EQ(clock.MonotonicMs(), start);  // not the rest of the ten seconds
    dos::ClearPendingTerminationForTests();
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), 0);  // no helper left, the holder runs
  Stop(holder);
  EXPECT_TRUE(OthersMayLock(dir.path()));  // never taken
}

TEST_F(DirLockTest, AWaitingProcessKilledLeavesNoHelperBehind) {
  // Every process of the waiting one holds the write end of this pipe (as
  // a helper left behind would hold the caller's line): its end of file
  // says they are all gone.
  const pid_t holder = HoldElsewhere(dir.path(), -1);
  ASSERT_GT(holder, 0);
  int alive[2];
  ASSERT_EQ(pipe(alive), 0);
  fflush(nullptr);
  const pid_t waiting = fork();
  if (waiting == 0) {
    close(alive[0]);
    dos::LockDirectory(dir.path(), 60000, nullptr);
    _exit(0);
  }
  close(alive[1]);
  // Killed once its helper waits in flock.
  const std::string children =
      "/proc/" + std::to_string(waiting) + "/task/" + std::to_string(waiting) + "/children";
  std::string helper;
  for (int i = 0; i < 200 && helper.empty(); ++i) {
    std::ifstream in(children);
    if (!in) break;
    in >> helper;
    if (helper.empty()) usleep(10 * 1000);
  }
  kill(waiting, SIGKILL);
  waitpid(waiting, nullptr, 0);
  if (helper.empty()) {
    close(alive[0]);
    Stop(holder);
    GTEST_SKIP() << "the kernel does not list a process's children";
  }
  pollfd pfd{alive[0], POLLIN, 0};
  const bool all_gone = poll(&pfd, 1, 5000) == 1;
  EXPECT_TRUE(all_gone) << "helper " << helper << " outlived the process";
  if (!all_gone) kill(static_cast<pid_t>(std::stol(helper)), SIGKILL);
  char c;
  if (all_gone) {
    EXPECT_EQ(read(alive[0], &c, 1), 0);
  }
  close(alive[0]);
  Stop(holder);
}

TEST_F(DirLockTest, NoLockAtAll) {
  struct Case {
    const char* what;
    std::string path;
    int error;  // injected into flock
  } cases[] = {
      {"file system without locks", dir.path(), ENOLCK},
      {"locks not supported", dir.path(), EOPNOTSUPP},
      {"missing directory", dir.File("gone"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dos::InjectDirectoryLockErrorForTests(c.error);
    why.clear();
    EXPECT_EQ(dos::LockDirectory(c.path, 10000, &why), dos::DirLockResult::kUnavailable);
    EXPECT_FALSE(why.empty());
    dos::InjectDirectoryLockErrorForTests(0);
  }
  EXPECT_TRUE(OthersMayLock(dir.path()));
}

}  // namespace
