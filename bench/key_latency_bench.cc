// Key latency: the time from a caller's byte written to the socket until
// InputLine's echo of it can be read back by the caller, over 1000 keys (the
// first argument changes the count). The kit runs in a child process on the
// socket driver; the goal is a 99th percentile under 1 ms.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/kit_side.h"
#include "kit/terminal/line_input.h"

namespace {

constexpr double kGoalP99Ms = 1.0;
constexpr int kKeysPerLine = 100;

// The door's side: read lines until the caller hangs up (exit code 1, the
// lost carrier, is the expected end).
[[noreturn]] void KitSide(int fd) {
  bench::ResetRemoteDoor();
  bench::RunKitSide(
      fd,
      [] {
        for (;;) InputLine("", 0, 254);
      },
      1);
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
    const double t0 = bench::NowMs();
    if (write(caller, &key, 1) != 1 || !ReadBytes(caller, 1, &got) || got[0] != key) {
      std::printf("key %d: no echo (got %zu bytes)\n", i, got.size());
      failed = true;
      break;
    }
    latencies.push_back(bench::NowMs() - t0);
    if ((i + 1) % kKeysPerLine == 0) {
      // End the line (not timed): InputLine answers with CR LF.
      if (write(caller, "\r", 1) != 1 || !ReadBytes(caller, 2, &got)) failed = true;
    }
  }
  close(caller);
  int status = 0;
  waitpid(kit, &status, 0);

  if (!latencies.empty()) {
    const double median = bench::Percentile(latencies, 0.5);
    const double p99 = bench::Percentile(latencies, 0.99);
    bench::Figure("key echo latency, median, " + std::to_string(latencies.size()) + " keys",
                  bench::Fixed(median, 3, "ms"), "-", "-");
    bench::Figure("key echo latency, 99th percentile", bench::Fixed(p99, 3, "ms"),
                  bench::Fixed(kGoalP99Ms, 1, "ms"), bench::Fixed(p99 / kGoalP99Ms, 3));
    std::printf("slowest key: %.3f ms\n", *std::max_element(latencies.begin(), latencies.end()));
  }
  if (failed) std::printf("the run did not complete\n");
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::printf("kit side ended with status %d\n", WEXITSTATUS(status));
  }
  return 0;
}
