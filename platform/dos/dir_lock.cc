// Directory locks held for the life of the process, with a timed wait for a
// lock another process holds.
#include "platform/dos/dir_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/paths.h"
#include "platform/dos/signals.h"

namespace dos {
namespace {

// The directories locked, one open descriptor each, kept open until the
// process ends (closing it would let the lock go).
std::vector<int> g_locked;
int g_injected_error = 0;

bool SameDirectory(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int TryLock(int fd) {
  if (g_injected_error != 0) {
    errno = g_injected_error;
    g_injected_error = 0;
    return -1;
  }
  return flock(fd, LOCK_EX | LOCK_NB);
}

// Waits up to timeout_ms for the lock on fd: a child blocks in flock on the
// same open file description (a lock it gets is the parent's too) and tells
// through a pipe; the parent blocks in the clock's poll on that pipe and on
// the signal wake-up pipe. A hang-up or SIGTERM ends the wait at once,
// without the lock, so the door ends touching nothing.
bool WaitForLock(int fd, int timeout_ms) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) < 0) return false;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(p[0]);
    close(p[1]);
    return false;
  }
  if (child == 0) {
    // The helper ends with the door, however the door ends: left behind it
    // would keep the caller's line open and take a lock nobody uses.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    close(p[0]);
    int r;
    do {
      r = flock(fd, LOCK_EX);
    } while (r < 0 && errno == EINTR);
    if (r == 0) {
      const char got = 'L';
      if (write(p[1], &got, 1) < 0) _exit(1);
    }
    _exit(0);
  }
  close(p[1]);
  Clock& clock = CurrentClock();
  const int64_t deadline = clock.MonotonicMs() + timeout_ms;
  bool locked = false;
  bool ended = false;  // by a terminating signal
  bool watch_signals = SignalWakeFd() >= 0;
  for (;;) {
    if (PendingTermination()) {
      ended = true;
      break;
    }
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) break;
    pollfd pfd[2] = {{p[0], POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int r = clock.Poll(pfd, watch_signals ? 2 : 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (pfd[0].revents != 0) {
      char got = 0;
      locked = read(p[0], &got, 1) == 1 && got == 'L';
      break;
    }
    // A wake-up with no signal to act on is not waited on again (no spin).
    if (watch_signals && pfd[1].revents != 0 && !PendingTermination()) watch_signals = false;
  }
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(p[0]);
  if (ended) return false;
  // A lock the helper got just before it was stopped is held all the same.
  return locked || flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

DirLockResult LockDirectory(const std::string& directory, int timeout_ms, std::string* why,
                            bool* already_held) {
  if (already_held) *already_held = false;
  std::string host;
  int error = 0;
  if (!ResolvePath(directory, &host, &error)) {
    if (why) *why = "the directory cannot be found";
    return DirLockResult::kUnavailable;
  }
  if (host.empty()) host = ".";
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return DirLockResult::kUnavailable;
  }
  for (int held : g_locked) {
    if (SameDirectory(held, fd)) {
      close(fd);
      if (already_held) *already_held = true;
      return DirLockResult::kLocked;
    }
  }
  if (TryLock(fd) == 0) {
    g_locked.push_back(fd);
    return DirLockResult::kLocked;
  }
  if (errno != EWOULDBLOCK) {
    if (why) *why = std::strerror(errno);
    close(fd);
    return DirLockResult::kUnavailable;
  }
  if (WaitForLock(fd, timeout_ms)) {
    g_locked.push_back(fd);
    return DirLockResult::kLocked;
  }
  close(fd);
  return DirLockResult::kBusy;
}

void ReleaseDirectoryLocksForTests() {
  for (int fd : g_locked) close(fd);
  g_locked.clear();
  g_injected_error = 0;
}

void InjectDirectoryLockErrorForTests(int err) {
  g_injected_error = err;
}

}  // namespace dos
