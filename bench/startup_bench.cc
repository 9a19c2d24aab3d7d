// Start-up and a whole typical call of the built door with a socket caller,
// next to `cat` of the same menu bytes into the same kind of socket; and the
// peak memory of the call.
#include <cstdio>

#include "bench/door_run.h"

namespace {

struct CallFigures {
  double first_menu_ms = -1, total_ms = -1, cpu_ms = 0;
  long rss_kb = 0;
  bool ok = false;
  std::string menu_bytes;
};

CallFigures OneCall(const std::string& dir) {
  CallFigures f;
  bench::DoorProcess p = bench::StartDoor(dir, TAVLIN_BINARY);
  bool ok = bench::WaitFor(p, "Help Topics");
  f.first_menu_ms = bench::NowMs() - p.started_ms;
  ok = ok && bench::RunSteps(p, bench::TypicalCall());
  size_t menu_end = p.received.find("[M] for more choices");
  if (menu_end != std::string::npos) f.menu_bytes = p.received.substr(0, menu_end + 20);
  bench::Finished fin = bench::WaitDoor(p);
  f.total_ms = bench::NowMs() - p.started_ms;
  f.cpu_ms = fin.cpu_ms;
  f.rss_kb = fin.max_rss_kb;
  f.ok = ok && fin.status == 0;
  return f;
}

// `cat` of a file into a socketpair: exec to first byte, and to the end.
void CatRun(const std::string& file, double* first_ms, double* total_ms) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
  double start = bench::NowMs();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(sv[1], 1);
    execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(sv[1]);
  char buf[65536];
  *first_ms = -1;
  for (;;) {
    ssize_t n = read(sv[0], buf, sizeof buf);
    if (n <= 0) break;
    if (*first_ms < 0) *first_ms = bench::NowMs() - start;
  }
  *total_ms = bench::NowMs() - start;
  waitpid(pid, nullptr, 0);
  close(sv[0]);
}

}  // namespace

int main() {
  const int kRuns = 15;
  std::string dir = bench::MakeBbs();
  std::vector<double> first, total, cat_first, cat_total;
  long rss = 0;
  int failures = 0;
  std::string menu_bytes;
  for (int i = 0; i < kRuns; ++i) {
    // A fresh EXITINFO.BBS each call, as the BBS would write it.
    bench::WriteFile(dir + "/bbs/EXITINFO.BBS", std::string(1493, '\0'));
    CallFigures f = OneCall(dir);
    if (!f.ok) ++failures;
    first.push_back(f.first_menu_ms);
    total.push_back(f.total_ms);
    rss = std::max(rss, f.rss_kb);
    if (menu_bytes.empty()) menu_bytes = f.menu_bytes;
  }
  bench::WriteFile(dir + "/menu.bytes", menu_bytes);
  for (int i = 0; i < kRuns; ++i) {
    double a, b;
    CatRun(dir + "/menu.bytes", &a, &b);
    cat_first.push_back(a);
    cat_total.push_back(b);
  }
  double mf = bench::Median(first), mt = bench::Median(total);
  double cf = bench::Median(cat_first), ct = bench::Median(cat_total);
  std::printf("start-up: %d calls, %d failed; menu is %zu bytes\n", kRuns, failures, menu_bytes.size());
  bench::Figure("start-up: exec to first menu byte (median)", bench::Fmt(mf, "ms"),
                bench::Fmt(cf, "ms (cat, first byte)"), bench::Fmt(mf / cf, "x"));
  bench::Figure("typical call, scripted (median)", bench::Fmt(mt, "ms"),
                bench::Fmt(ct, "ms (cat of the menu)"), bench::Fmt(mt / ct, "x"));
  bench::Figure("peak RSS of a typical call", bench::Fmt(rss / 1024.0, "MB"), "4 MB (goal)",
                bench::Fmt(rss / 1024.0 / 4.0, "x"));
  bench::RemoveDir(dir);
  return 0;
}
