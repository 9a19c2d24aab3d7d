// The caller's character set: a 1 MB display file (text with box, block and
// accented CP437 characters) shown by ShowFile with paging off to a socket
// caller in utf8, next to the same file in cp437, in file characters per
// second (goal: utf8 at least half the cp437 rate). The caller's side checks
// that it received the file's glyphs.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/kit_side.h"
#include "kit/console/show_file.h"
#include "platform/fossil/charset.h"

namespace {

constexpr size_t kFileBytes = 1 << 20;
constexpr double kGoalRatio = 0.5;
constexpr int kRuns = 5;

// About kFileBytes of display text: lines of 20 to 79 characters ending in
// CR LF, a quarter of them above 127 (frames, blocks, accented letters).
std::string DisplayText() {
  std::string text;
  unsigned seed = 4711;
  while (text.size() < kFileBytes) {
    seed = seed * 1103515245u + 12345u;
    const int length = 20 + static_cast<int>((seed >> 16) % 60);
    for (int k = 0; k < length; ++k) {
      const unsigned r = (seed >> 8) + k * 13;
      text += (r % 4 == 0) ? static_cast<char>(0xB0 + r % 0x30) : static_cast<char>('!' + r % 94);
    }
    text += "\r\n";
  }
  return text;
}

[[noreturn]] void KitSide(int fd, const std::string& dir, fossil::Charset charset) {
  bench::ResetRemoteDoor();
  Door.SnoopOn = true;
  Door.ReadExitInfo = false;
  bench::RunKitSide(fd, [&] {
    fossil::SetCallerCharset(charset);
    ShowFile(7, 0, 7, "bench", dir);
  });
}

// The fastest of kRuns runs (the least disturbed by the other work on the
// machine), and whether every run delivered `expected`.
bench::CallerRun Best(const std::string& dir, fossil::Charset charset, const std::string& expected,
                      bool* ok) {
  bench::CallerRun best;
  for (int i = 0; i < kRuns; ++i) {
    bench::CallerRun run = bench::RunWithCaller([&](int fd) { KitSide(fd, dir, charset); });
    if (run.received != expected) *ok = false;
    if (best.ms <= 0 || run.ms < best.ms) best = run;
  }
  return best;
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const std::string dir = bench::MakeTempDir("charset_bench");
  if (dir.empty()) {
    std::printf("cannot make a directory for the file\n");
    return 0;
  }
  const std::string text = DisplayText();
  bench::WriteFile(dir + "/BENCH.ASC", text);
  std::string glyphs;
  for (char c : text) glyphs += fossil::Utf8ForCaller(static_cast<uint8_t>(c));

  bool cp437_ok = true, utf8_ok = true;
  const bench::CallerRun cp437 = Best(dir, fossil::Charset::kCp437, text, &cp437_ok);
  const bench::CallerRun utf8 = Best(dir, fossil::Charset::kUtf8, glyphs, &utf8_ok);
  bench::RemoveDir(dir);

  std::printf("%zu file characters; cp437: %zu caller bytes in %.1f ms; utf8: %zu in %.1f ms\n",
              text.size(), cp437.bytes, cp437.ms, utf8.bytes, utf8.ms);
  if (!cp437_ok) std::printf("cp437: the caller did not receive the file as it is\n");
  if (!utf8_ok) std::printf("utf8: the caller did not receive the file's glyphs\n");
  if (cp437.ms > 0 && utf8.ms > 0) {
    const double cp437_rate = bench::Rate(text.size(), cp437.ms);
    const double utf8_rate = bench::Rate(text.size(), utf8.ms);
    bench::Figure("ShowFile of a 1 MB display file to a socket caller, cp437",
                  bench::Fmt(cp437_rate, "chars/s"), "-", "-");
    bench::Figure("ShowFile of a 1 MB display file to a socket caller, utf8",
                  bench::Fmt(utf8_rate, "chars/s"), bench::Fmt(cp437_rate, "chars/s (cp437)"),
                  bench::Fmt(utf8_rate / cp437_rate, ""));
    bench::Figure("utf8 rate over cp437 rate (goal at least 0.5)",
                  bench::Fixed(utf8_rate / cp437_rate, 3), bench::Fixed(kGoalRatio, 1),
                  bench::Fixed((utf8_rate / cp437_rate) / kGoalRatio, 3));
  }
  return 0;
}
