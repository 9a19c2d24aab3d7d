// Idle: the CPU time the kit uses while GetKey waits for a key that comes
// only after a long pause (10 s by default; the first argument changes it),
// once with the local keyboard only and once with a caller on a socket.
// A waiting door should block in the kernel: the goal is under 10 ms.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "bench/kit_side.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/keys.h"
#include "platform/dos/exit.h"
#include "platform/fossil/int14.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

namespace {

constexpr double kGoalMs = 10.0;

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
  const double cpu0 = bench::SelfCpuMs();
  const double wall0 = bench::NowMs();
  try {
    result.key = GetKey();
    result.ok = true;
  } catch (const dos::HaltRequest& h) {
    result.error = "ended with exit code " + std::to_string(h.code);
  } catch (const dos::RunTimeFault& f) {
    result.error = "run-time error " + std::to_string(f.number);
  }
  result.cpu_ms = bench::SelfCpuMs() - cpu0;
  result.wall_ms = bench::NowMs() - wall0;
  waitpid(helper, nullptr, 0);
  return result;
}

void Report(const char* what, const Result& r, int seconds) {
  if (!r.ok) {
    std::printf("%s: %s\n", what, r.error.c_str());
    return;
  }
  bench::Figure("idle CPU, " + std::string(what) + ", " + std::to_string(seconds) + " s wait",
                bench::Fixed(r.cpu_ms, 2, "ms"), bench::Fixed(kGoalMs, 0, "ms"),
                bench::Fixed(r.cpu_ms / kGoalMs, 3));
  std::printf("%s: key %d after %.0f ms of wall time\n", what, r.key, r.wall_ms);
}

Result LocalOnly(int seconds) {
  int keys[2];
  if (pipe(keys) != 0) return Result{false, 0, 0, -1, "pipe failed"};
  bench::ResetRemoteDoor();
  Door.LocalMode = true;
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
  bench::ResetRemoteDoor();
  bench::UseSocketCaller(sv[0]);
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
