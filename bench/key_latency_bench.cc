// Key latency: the time from a caller's byte written to the socket until
// InputLine's echo of it can be read back by the caller, over 1000 keys (the
// first argument changes the count). The kit runs in a child process on the
// socket driver; the goal is a 99th percentile under 1 ms.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/line_input.h"
#include "platform/dos/exit.h"
#include "platform/fossil/int14.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

namespace {

constexpr double kGoalP99Ms = 1.0;
constexpr int kKeysPerLine = 100;

double WallMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// The door's side: read lines until the caller hangs up.
[[noreturn]] void KitSide(int fd) {
  Door = DoorState();
  Door.LocalMode = false;
  Door.TimeLeft = 100;
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  pc::OpenKeyboard(pc::KeySource::kNone, -1);
  const std::string spec = "socket:" + std::to_string(fd);
  setenv("VX_FOSSIL", spec.c_str(), 1);
  fossil::LoadDriverFromEnvironment();
  try {
    if (!OpenPort()) _exit(3);
    for (;;) InputLine("", 0, 254);
  } catch (const dos::HaltRequest& h) {
    fossil::FlushDriver();
    _exit(h.code == 1 ? 0 : 10 + h.code);
  } catch (...) {
    _exit(4);
  }
}

// Reads exactly n bytes (or fails after 5 s of silence).
bool ReadBytes(int fd, size_t n, std::string* got) {
  got->clear();
  while (got->size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
    char buf[64];
    ssize_t r = read(fd, buf, std::min(sizeof buf, n - got->size()));
    if (r <= 0) return false;
    got->append(buf, static_cast<size_t>(r));
  }
  return true;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  int keys = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (keys < 1) keys = 1;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) {
    std::printf("socketpair failed\n");
    return 0;
  }
  pid_t kit = fork();
  if (kit == 0) {
    close(sv[1]);
    KitSide(sv[0]);
  }
  close(sv[0]);
  const int caller = sv[1];

  std::vector<double> latencies;
  std::string got;
  bool failed = false;
  for (int i = 0; i < keys && !failed; ++i) {
    const char key = static_cast<char>('a' + i % 26);
    const double t0 = WallMs();
    if (write(caller, &key, 1) != 1 || !ReadBytes(caller, 1, &got) || got[0] != key) {
      std::printf("key %d: no echo (got %zu bytes)\n", i, got.size());
      failed = true;
      break;
    }
    latencies.push_back(WallMs() - t0);
    if ((i + 1) % kKeysPerLine == 0) {
      // End the line (not timed): InputLine answers with CR LF.
      if (write(caller, "\r", 1) != 1 || !ReadBytes(caller, 2, &got)) failed = true;
    }
  }
  close(caller);
  int status = 0;
  waitpid(kit, &status, 0);

  if (!latencies.empty()) {
    const double median = Percentile(latencies, 0.5);
    const double p99 = Percentile(latencies, 0.99);
    std::printf("FIGURE\tkey echo latency, median, %zu keys\t%.3f ms\t-\t-\n", latencies.size(),
                median);
    std::printf("FIGURE\tkey echo latency, 99th percentile\t%.3f ms\t%.1f ms\t%.3f\n", p99,
                kGoalP99Ms, p99 / kGoalP99Ms);
    std::printf("slowest key: %.3f ms\n", *std::max_element(latencies.begin(), latencies.end()));
  }
  if (failed) std::printf("the run did not complete\n");
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::printf("kit side ended with status %d\n", WEXITSTATUS(status));
  }
  return 0;
}
