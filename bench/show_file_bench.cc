// ShowFile throughput: a 1 MB plain display file shown with paging off to a
// caller on a socket (snoop on, the local screen kept in its buffer only),
// in caller bytes per second, next to `cat` of the same file into the same
// kind of socket in the same run. The caller's side checks that it received
// the file's bytes.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "bench/kit_side.h"
#include "kit/console/show_file.h"
#include "kit/terminal/keys.h"

namespace {

constexpr size_t kFileBytes = 1 << 20;

// A plain text of about kFileBytes: lines of 20 to 79 printable characters
// ending in CR LF.
std::string PlainText() {
  std::string text;
  unsigned seed = 12345;
  while (text.size() < kFileBytes) {
    seed = seed * 1103515245u + 12345u;
    const int length = 20 + static_cast<int>((seed >> 16) % 60);
    for (int k = 0; k < length; ++k) text += static_cast<char>(' ' + 1 + (seed + k * 7) % 94);
    text += "\r\n";
  }
  return text;
}

// The door's side: ShowFile of the file to the socket caller, then end.
// With stop keys on (as the help door shows a file) every character is
// followed by a poll of both keyboards.
[[noreturn]] void KitSide(int fd, const std::string& dir, bool stop_keys) {
  bench::ResetRemoteDoor();
  Door.SnoopOn = true;
  Door.ReadExitInfo = false;
  bench::RunKitSide(fd, [&] {
    if (stop_keys) EnableStopKeys(false, KeySet().set('S'));
    ShowFile(7, 0, 7, "bench", dir);
  });
}

// One FIGURE row: `run`'s caller bytes per second next to cat's.
void RateFigure(const std::string& what, const bench::CallerRun& run, double cat_rate) {
  const double rate = bench::Rate(run.bytes, run.ms);
  bench::Figure(what, bench::Fmt(rate, "bytes/s"), bench::Fmt(cat_rate, "bytes/s (cat)"),
                bench::Fmt(rate / cat_rate, ""));
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const std::string dir = bench::MakeTempDir("show_file_bench");
  if (dir.empty()) {
    std::printf("cannot make a directory for the file\n");
    return 0;
  }
  const std::string path = dir + "/BENCH.ASC";
  const std::string text = PlainText();
  bench::WriteFile(path, text);

  bench::CallerRun kit = bench::RunWithCaller([&](int fd) { KitSide(fd, dir, false); });
  bench::CallerRun stopping = bench::RunWithCaller([&](int fd) { KitSide(fd, dir, true); });
  bench::CallerRun cat = bench::RunWithCaller([&](int fd) { bench::ExecCat(fd, path); });
  bench::RemoveDir(dir);

  std::printf(
      "%zu file bytes; ShowFile: %zu caller bytes in %.1f ms (exit %d); cat: %zu bytes in %.1f "
      "ms\n",
      text.size(), kit.received.size(), kit.ms, bench::ExitCode(kit.status), cat.received.size(),
      cat.ms);
  if (kit.received != text) std::printf("ShowFile's caller did not receive the file as it is\n");
  if (stopping.received != text) {
    std::printf("with stop keys on, ShowFile's caller did not receive the file as it is\n");
  }
  if (kit.ms > 0 && cat.ms > 0) {
    const double cat_rate = bench::Rate(cat.bytes, cat.ms);
    RateFigure("ShowFile of a 1 MB plain file to a socket caller, paging off", kit, cat_rate);
    if (stopping.ms > 0) {
      RateFigure("ShowFile of a 1 MB plain file to a socket caller, paging off, stop keys on",
                 stopping, cat_rate);
    }
  }
  return 0;
}
