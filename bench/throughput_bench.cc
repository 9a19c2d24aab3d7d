// Throughput: caller bytes per second of long PrintLn runs (snoop on) to a
// socket caller whose reader drains it, next to `cat` of the same bytes into
// the same kind of socket in the same run; and the system calls the kit
// makes per 4 KB sent, counted by running its side under `strace -c -f`
// (a run with the text minus a run without it): the writes to the line
// (goal: at most 2 per 4 KB) and all calls together.
#include <signal.h>
#include <sys/wait.h>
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

#include "bench/bench_support.h"
#include "bench/kit_side.h"
#include "kit/terminal/output.h"

namespace {

constexpr double kGoalCallsPer4K = 2.0;
constexpr int kLineLength = 79;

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
  bench::ResetRemoteDoor();
  Door.SnoopOn = true;
  bench::RunKitSide(fd, [&] {
    for (int i = 0; i < lines; ++i) PrintLn(0, 15, 0, Line(i));
  });
}

// One row of a `strace -c -f` summary: a system call and how often it was
// made ("total" for the total row).
struct StraceRow {
  std::string name;
  long calls = 0;
};

// The rows of a `strace -c` summary; empty when it cannot be read.
std::vector<StraceRow> StraceRows(const std::string& path) {
  std::vector<StraceRow> rows;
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
      rows.push_back({"total", std::atol(w[3].c_str())});
    } else if (w.size() >= 5 && std::isdigit(static_cast<unsigned char>(w[0][0]))) {
      rows.push_back({w.back(), std::atol(w[3].c_str())});
    }
  }
  return rows;
}

// The call counts of a `strace -c -f` summary by system call name, with the
// total under "total".
std::map<std::string, long> StraceCounts(const std::vector<StraceRow>& rows) {
  std::map<std::string, long> counts;
  for (const StraceRow& row : rows) counts[row.name] = row.calls;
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

// Runs this program's kit side under strace and returns its summary rows.
std::vector<StraceRow> CountCalls(const char* self, int lines, const std::string& summary) {
  bench::CallerRun run = bench::RunWithCaller(
      [&](int fd) {
        const std::string fd_text = std::to_string(fd);
        const std::string lines_text = std::to_string(lines);
        execlp("strace", "strace", "-f", "-c", "-o", summary.c_str(), "--", self, "--kit-side",
               fd_text.c_str(), lines_text.c_str(), static_cast<char*>(nullptr));
      },
      false);
  if (bench::ExitCode(run.status) != 0) return {};
  return StraceRows(summary);
}

void PrintBusiestCalls(const std::vector<StraceRow>& rows) {
  for (const StraceRow& row : rows) {
    if (row.name != "total" && row.calls >= 20)
      std::printf("  %s: %ld calls\n", row.name.c_str(), row.calls);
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
  if (tmp < 0 ||
      write(tmp, expected.data(), expected.size()) != static_cast<ssize_t>(expected.size())) {
    std::printf("cannot write the reference file\n");
    return 0;
  }
  close(tmp);

  const bench::CallerRun kit = bench::RunWithCaller([&](int fd) { KitSide(fd, lines); }, false);
  const bench::CallerRun cat =
      bench::RunWithCaller([&](int fd) { bench::ExecCat(fd, path); }, false);
  unlink(path);

  std::printf("%d lines of %d characters, %zu caller bytes expected\n", lines, kLineLength,
              expected.size());
  if (kit.bytes != expected.size() || bench::ExitCode(kit.status) != 0) {
    std::printf("kit run: %zu bytes received, exit status %d\n", kit.bytes,
                bench::ExitCode(kit.status));
  }
  if (kit.ms > 0 && cat.ms > 0) {
    const double kit_rate = bench::Rate(kit.bytes, kit.ms);
    const double cat_rate = bench::Rate(cat.bytes, cat.ms);
    bench::Figure("PrintLn throughput to a socket caller, snoop on",
                  bench::Fixed(kit_rate, 0, "bytes/s"), bench::Fixed(cat_rate, 0, "bytes/s (cat)"),
                  bench::Fixed(kit_rate / cat_rate, 3));
  }

  // System calls per 4 KB: a traced run with a smaller text minus an empty one.
  const int traced_lines = std::min(lines, 2000);
  const std::string summary = std::string(path) + ".strace";
  const auto empty = StraceCounts(CountCalls(argv[0], 0, summary));
  const std::vector<StraceRow> full_rows = CountCalls(argv[0], traced_lines, summary);
  const auto full = StraceCounts(full_rows);
  if (!empty.count("total") || !full.count("total")) {
    std::printf("strace could not count the system calls (is it installed?)\n");
  } else {
    const double kb4 = CallerBytes(traced_lines).size() / 4096.0;
    const double writes = (WriteCalls(full) - WriteCalls(empty)) / kb4;
    const double all = (full.at("total") - empty.at("total")) / kb4;
    bench::Figure("write system calls per 4 KB sent", bench::Fixed(writes, 2),
                  bench::Fixed(kGoalCallsPer4K, 0), bench::Fixed(writes / kGoalCallsPer4K, 3));
    bench::Figure("all system calls per 4 KB sent", bench::Fixed(all, 2), "-", "-");
    std::printf("traced: %d lines, %ld calls, %ld without the text; busiest calls:\n", traced_lines,
                full.at("total"), empty.at("total"));
    PrintBusiestCalls(full_rows);
  }
  unlink(summary.c_str());
  return 0;
}
