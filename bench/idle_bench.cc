// Idle: the CPU time the kit uses while GetKey waits for a key that comes
// only after a long pause (10 s by default; the first argument changes it),
// once with the local keyboard only and once with a caller on a socket.
// A waiting door should block in the kernel: the goal is under 10 ms.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/keys.h"
#include "platform/dos/exit.h"
#include "platform/fossil/int14.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

namespace {

constexpr double kGoalMs = 10.0;

double CpuMs() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
         (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

double WallMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// A helper process that writes one byte to fd after the pause.
pid_t SendLater(int fd, int seconds, char byte) {
  pid_t pid = fork();
  if (pid == 0) {
    sleep(static_cast<unsigned>(seconds));
    ssize_t r = write(fd, &byte, 1);
    (void)r;
    _exit(0);
  }
  return pid;
}

struct Result {
  bool ok = false;
  double cpu_ms = 0, wall_ms = 0;
  int key = -1;
  std::string error;
};

// Runs one GetKey while the helper sends its key to fd after the pause.
Result WaitOnce(int key_fd, int seconds) {
  Result result;
  CheckTime();  // the first check after start-up does its minute's work here
  pid_t helper = SendLater(key_fd, seconds, 'k');
  const double cpu0 = CpuMs();
  const double wall0 = WallMs();
  try {
    result.key = GetKey();
    result.ok = true;
  } catch (const dos::HaltRequest& h) {
    result.error = "ended with exit code " + std::to_string(h.code);
  } catch (const dos::RunTimeFault& f) {
    result.error = "run-time error " + std::to_string(f.number);
  }
  result.cpu_ms = CpuMs() - cpu0;
  result.wall_ms = WallMs() - wall0;
  waitpid(helper, nullptr, 0);
  return result;
}

void Report(const char* what, const Result& r, int seconds) {
  if (!r.ok) {
    std::printf("%s: %s\n", what, r.error.c_str());
    return;
  }
  std::printf("FIGURE\tidle CPU, %s, %d s wait\t%.2f ms\t%.0f ms\t%.3f\n", what, seconds, r.cpu_ms,
              kGoalMs, r.cpu_ms / kGoalMs);
  std::printf("%s: key %d after %.0f ms of wall time\n", what, r.key, r.wall_ms);
}

void ResetDoor(bool local_mode) {
  Door = DoorState();
  Door.LocalMode = local_mode;
  Door.TimeLeft = 100;
}

Result LocalOnly(int seconds) {
  int keys[2];
  if (pipe(keys) != 0) return Result{false, 0, 0, -1, "pipe failed"};
  ResetDoor(true);
  fossil::LoadDriver(nullptr);
  pc::OpenKeyboard(pc::KeySource::kStream, keys[0]);
  Result r = WaitOnce(keys[1], seconds);
  pc::CloseKeyboard();
  close(keys[0]);
  close(keys[1]);
  return r;
}

Result SocketCaller(int seconds) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return Result{false, 0, 0, -1, "socketpair"};
  ResetDoor(false);
  pc::OpenKeyboard(pc::KeySource::kNone, -1);
  const std::string spec = "socket:" + std::to_string(sv[0]);
  setenv("VX_FOSSIL", spec.c_str(), 1);
  fossil::LoadDriverFromEnvironment();
  Result r;
  try {
    if (!OpenPort()) {
      r.error = "the socket driver did not answer";
    } else {
      r = WaitOnce(sv[1], seconds);
    }
  } catch (const dos::HaltRequest& h) {
    r.error = "ended with exit code " + std::to_string(h.code);
  }
  fossil::LoadDriver(nullptr);
  unsetenv("VX_FOSSIL");
  close(sv[0]);
  close(sv[1]);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds < 1) seconds = 1;
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  std::printf("GetKey waits %d s for one key; CPU time is user + system of this process\n",
              seconds);
  Report("local keyboard, no driver", LocalOnly(seconds), seconds);
  Report("socket caller", SocketCaller(seconds), seconds);
  return 0;
}
