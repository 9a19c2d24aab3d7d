// Signal handling: the handlers only record the signal and write one byte to
// a self-pipe, which every blocking wait polls, so the wait wakes at once.
#include "platform/dos/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/wait.h"

namespace dos {
namespace {

volatile sig_atomic_t g_pending = 0;
bool g_exiting = false;
int g_pipe[2] = {-1, -1};

void OnSignal(int sig) {
  int saved = errno;
  if (g_pending == 0) g_pending = sig;
  if (g_pipe[1] >= 0) {
    char b = 1;
    ssize_t r = write(g_pipe[1], &b, 1);
    (void)r;
  }
  errno = saved;
}

}  // namespace

void InstallSignalHandlers() {
  if (g_pipe[0] < 0) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    if (g_pipe[0] >= 0) AddWaitSource({g_pipe[0], [] { return g_pending != 0 && !g_exiting; }});
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking call returns EINTR and the wait looks again
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGPIPE, &ign, nullptr);
}

int PendingTermination() { return g_exiting ? 0 : static_cast<int>(g_pending); }

void ClearPendingTerminationForTests() {
  g_pending = 0;
  if (g_pipe[0] >= 0) {
    char buf[64];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
  }
}

int SignalWakeFd() { return g_pipe[0]; }

void SetExiting(bool exiting) {
  g_exiting = exiting;
  // The closing work may still wait (a notice pause); a signal already seen
  // must not keep waking those waits.
  if (exiting && g_pipe[0] >= 0) {
    char buf[64];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
  }
}

}  // namespace dos
