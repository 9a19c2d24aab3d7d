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
// Read by the handler: while the exit procedure runs a signal is neither
// recorded nor written to the pipe, so it cannot keep waking the closing
// work's waits (the pipe would stay readable and every poll return at once).
volatile sig_atomic_t g_exiting = 0;
int g_pipe[2] = {-1, -1};

void OnSignal(int sig) {
  if (g_exiting) return;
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
    if (g_pipe[0] >= 0) {
      AddWaitSource({g_pipe[0], [] { return g_pending != 0 && !g_exiting; }, nullptr, nullptr,
                     nullptr});
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking call returns EINTR and the wait looks again
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // An interrupt from the terminal the door runs in (raw or none display,
  // where the keyboard is not in raw mode) ends the door like SIGTERM, through
  // the exit handler, instead of killing it with the BBS's files unrestored.
  sigaction(SIGINT, &sa, nullptr);
  IgnoreBrokenPipe();
}

void IgnoreBrokenPipe() {
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGPIPE, &ign, nullptr);
}

int PendingTermination() {
  return g_exiting ? 0 : static_cast<int>(g_pending);
}

void ClearPendingTerminationForTests() {
  g_pending = 0;
  if (g_pipe[0] >= 0) {
    char buf[64];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
  }
}

int SignalWakeFd() {
  return g_pipe[0];
}

void SetExiting(bool exiting) {
  g_exiting = exiting ? 1 : 0;
  // The closing work may still wait (a notice pause); a signal already seen
  // must not keep waking those waits.
  if (exiting && g_pipe[0] >= 0) {
    char buf[64];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
  }
}

}  // namespace dos
