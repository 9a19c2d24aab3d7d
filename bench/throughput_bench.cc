// Throughput: caller bytes per second of long PrintLn runs (snoop on) to a
// socket caller whose reader drains it, next to `cat` of the same bytes into
// the same kind of socket in the same run; and the system calls the kit
// makes per 4 KB sent, counted by running its side under `strace -c -f`
// (a run with the text minus a run without it): the writes to the line
// (goal: at most 2 per 4 KB) and all calls together.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/output.h"
#include "platform/dos/exit.h"
#include "platform/fossil/int14.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

namespace {

constexpr double kGoalCallsPer4K = 2.0;
constexpr int kLineLength = 79;

double WallMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

std::string Line(int i) {
  std::string s;
  for (int k = 0; k < kLineLength; ++k) s += static_cast<char>(' ' + 1 + (i * 7 + k) % 94);
  return s;
}

// What the caller receives for `lines` lines.
std::string CallerBytes(int lines) {
  std::string all;
  for (int i = 0; i < lines; ++i) all += Line(i) + "\r\n";
  return all;
}

// The door's side: PrintLn every line to the socket caller, then end.
[[noreturn]] void KitSide(int fd, int lines) {
  Door = DoorState();
  Door.LocalMode = false;
  Door.SnoopOn = true;
  Door.TimeLeft = 100;
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  pc::OpenKeyboard(pc::KeySource::kNone, -1);
  const std::string spec = "socket:" + std::to_string(fd);
  setenv("VX_FOSSIL", spec.c_str(), 1);
  fossil::LoadDriverFromEnvironment();
  int code = 0;
  try {
    if (!OpenPort()) _exit(3);
    for (int i = 0; i < lines; ++i) PrintLn(0, 15, 0, Line(i));
  } catch (const dos::HaltRequest& h) {
    code = 10 + h.code;
  } catch (...) {
    code = 4;
  }
  fossil::FlushDriver();
  _exit(code);
}

// Reads the caller's end until EOF; returns the byte count.
size_t Drain(int fd) {
  size_t total = 0;
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t r = read(fd, buf.data(), buf.size());
    if (r <= 0) break;
    total += static_cast<size_t>(r);
  }
  return total;
}

struct Run {
  size_t bytes = 0;
  double ms = 0;
  int status = 0;
};

// Starts `child` with the door's end of a fresh socket pair and drains the
// caller's end until the child is done.
template <typename F>
Run RunWithCaller(F child) {
  Run run;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return run;
  const double t0 = WallMs();
  pid_t pid = fork();
  if (pid == 0) {
    close(sv[1]);
    child(sv[0]);
    _exit(5);
  }
  close(sv[0]);
  run.bytes = Drain(sv[1]);
  run.ms = WallMs() - t0;
  close(sv[1]);
  waitpid(pid, &run.status, 0);
  return run;
}

// The call counts of a `strace -c -f` summary by system call name, with the
// total under "total"; empty when the summary cannot be read.
std::map<std::string, long> StraceCounts(const std::string& path) {
  std::map<std::string, long> counts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    // "% time seconds usecs/call calls [errors] syscall"; the total row has
    // no usecs/call column.
    if (w.size() >= 5 && w.back() == "total") {
      counts["total"] = std::atol(w[3].c_str());
    } else if (w.size() >= 5 && std::isdigit(static_cast<unsigned char>(w[0][0]))) {
      counts[w.back()] = std::atol(w[3].c_str());
    }
  }
  return counts;
}

// The calls that put bytes on the caller's line.
long WriteCalls(const std::map<std::string, long>& counts) {
  long n = 0;
  for (const char* name : {"write", "writev", "send", "sendto", "sendmsg", "pwrite64"}) {
    auto it = counts.find(name);
    if (it != counts.end()) n += it->second;
  }
  return n;
}

// Runs this program's kit side under strace and returns its call counts.
std::map<std::string, long> CountCalls(const char* self, int lines, const std::string& summary) {
  Run run = RunWithCaller([&](int fd) {
    const std::string fd_text = std::to_string(fd);
    const std::string lines_text = std::to_string(lines);
    execlp("strace", "strace", "-f", "-c", "-o", summary.c_str(), "--", self, "--kit-side",
           fd_text.c_str(), lines_text.c_str(), static_cast<char*>(nullptr));
  });
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) return {};
  return StraceCounts(summary);
}

void PrintBusiestCalls(const std::string& summary) {
  std::ifstream in(summary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    if (w.size() >= 5 && w.back() != "total" && std::atol(w[3].c_str()) >= 20) {
      std::printf("  %s: %s calls\n", w.back().c_str(), w[3].c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  if (argc == 4 && std::string(argv[1]) == "--kit-side") {
    KitSide(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (lines < 1) lines = 1;
  const std::string expected = CallerBytes(lines);

  // The same bytes through cat, into the same kind of socket.
  char path[] = "/tmp/throughput_benchXXXXXX";
  int tmp = mkstemp(path);
  if (tmp < 0 || write(tmp, expected.data(), expected.size()) != static_cast<ssize_t>(expected.size())) {
    std::printf("cannot write the reference file\n");
    return 0;
  }
  close(tmp);

  Run kit = RunWithCaller([&](int fd) { KitSide(fd, lines); });
  Run cat = RunWithCaller([&](int fd) {
    dup2(fd, 1);
    execlp("cat", "cat", path, static_cast<char*>(nullptr));
  });
  unlink(path);

  std::printf("%d lines of %d characters, %zu caller bytes expected\n", lines, kLineLength,
              expected.size());
  if (kit.bytes != expected.size() || !WIFEXITED(kit.status) || WEXITSTATUS(kit.status) != 0) {
    std::printf("kit run: %zu bytes received, exit status %d\n", kit.bytes,
                WIFEXITED(kit.status) ? WEXITSTATUS(kit.status) : -1);
  }
  if (kit.ms > 0 && cat.ms > 0) {
    const double kit_rate = kit.bytes / (kit.ms / 1000.0);
    const double cat_rate = cat.bytes / (cat.ms / 1000.0);
    std::printf("FIGURE\tPrintLn throughput to a socket caller, snoop on\t%.0f bytes/s\t%.0f "
                "bytes/s (cat)\t%.3f\n",
                kit_rate, cat_rate, kit_rate / cat_rate);
  }

  // System calls per 4 KB: a traced run with a smaller text minus an empty one.
  const int traced_lines = std::min(lines, 2000);
  const std::string summary = std::string(path) + ".strace";
  const auto empty = CountCalls(argv[0], 0, summary);
  const auto full = CountCalls(argv[0], traced_lines, summary);
  if (!empty.count("total") || !full.count("total")) {
    std::printf("strace could not count the system calls (is it installed?)\n");
  } else {
    const double kb4 = CallerBytes(traced_lines).size() / 4096.0;
    const double writes = (WriteCalls(full) - WriteCalls(empty)) / kb4;
    const double all = (full.at("total") - empty.at("total")) / kb4;
    std::printf("FIGURE\twrite system calls per 4 KB sent\t%.2f\t%.0f\t%.3f\n", writes,
                kGoalCallsPer4K, writes / kGoalCallsPer4K);
    std::printf("FIGURE\tall system calls per 4 KB sent\t%.2f\t-\t-\n", all);
    std::printf("traced: %d lines, %ld calls, %ld without the text; busiest calls:\n",
                traced_lines, full.at("total"), empty.at("total"));
    PrintBusiestCalls(summary);
  }
  unlink(summary.c_str());
  return 0;
}
