// Start-up and a whole typical call of the built door with a socket caller,
// next to `cat` of the same menu bytes into the same kind of socket; the
// peak memory of the call; start-up with VX_CHARSET=auto against a caller
// whose terminal answers the probe at once (as a UTF-8 terminal); and
// start-up with DOOR32.SYS beside the DORINFO pair.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>

#include "bench/door_run.h"

namespace {

struct CallFigures {
  double first_menu_ms = -1, total_ms = -1, cpu_ms = 0;
  long rss_kb = 0;
  bool ok = false;
  std::string menu_bytes;
};

CallFigures OneCall(const std::string& dir, const std::vector<std::string>& args = {}) {
  CallFigures f;
  bench::DoorProcess p = bench::StartDoor(dir, TAVLIN_BINARY, args);
  bool ok = bench::WaitFor(p, "Help Topics");
  f.first_menu_ms = bench::NowMs() - p.started_ms;
  ok = ok && bench::RunSteps(p, bench::TypicalCall());
  size_t menu_end = p.received.find("[M] for more choices");
  if (menu_end != std::string::npos) f.menu_bytes = p.received.substr(0, menu_end + 20);
  bench::Finished fin = bench::WaitDoor(p);
  f.total_ms = bench::NowMs() - p.started_ms;
  f.cpu_ms = fin.cpu_ms;
  f.rss_kb = fin.peak_rss_kb;
  f.ok = ok && fin.status == 0;
  return f;
}

// Exec to the first menu byte with VX_CHARSET=auto, the caller answering
// the cursor request as soon as it arrives; -1 when the call failed.
double AutoStartUp(const std::string& dir) {
  bench::DoorProcess p = bench::StartDoor(dir, TAVLIN_BINARY, {}, {"VX_CHARSET=auto"});
  bool ok = bench::WaitFor(p, "\x1B[6n");
  if (ok) bench::Send(p, "\x1B[1;2R");
  ok = ok && bench::WaitFor(p, "Help Topics");
  const double ms = bench::NowMs() - p.started_ms;
  ok = ok && bench::RunSteps(p, bench::TypicalCall());
  ok = ok && bench::WaitDoor(p).status == 0;
  return ok ? ms : -1;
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
    bench::WriteFile(dir + "/bbs/EXITINFO.BBS", bench::BbsExitInfo());
    CallFigures f = OneCall(dir);
    if (!f.ok) ++failures;
    first.push_back(f.first_menu_ms);
    total.push_back(f.total_ms);
    rss = std::max(rss, f.rss_kb);
    if (menu_bytes.empty()) menu_bytes = f.menu_bytes;
  }
  const std::string menu_file = dir + "/menu.bytes";
  bench::WriteFile(menu_file, menu_bytes);
  for (int i = 0; i < kRuns; ++i) {
    bench::CallerRun cat =
        bench::RunWithCaller([&](int fd) { bench::ExecCat(fd, menu_file); }, false);
    cat_first.push_back(cat.first_byte_ms);
    cat_total.push_back(cat.ms);
  }
  double mf = bench::Median(first), mt = bench::Median(total);
  double cf = bench::Median(cat_first), ct = bench::Median(cat_total);
  std::printf("start-up: %d calls, %d failed; menu is %zu bytes\n", kRuns, failures,
              menu_bytes.size());
  if (rss == 0) std::printf("start-up: the door's peak memory could not be read\n");
  bench::Figure("start-up: exec to first menu byte (median)", bench::Fmt(mf, "ms"),
                bench::Fmt(cf, "ms (cat, first byte)"), bench::Fmt(mf / cf, "x"));
  bench::Figure("typical call, scripted (median)", bench::Fmt(mt, "ms"),
                bench::Fmt(ct, "ms (cat of the menu)"), bench::Fmt(mt / ct, "x"));
  bench::Figure("peak RSS of a typical call", bench::Fmt(rss / 1024.0, "MB"), "4 MB (goal)",
                bench::Fmt(rss / 1024.0 / 4.0, "x"));

  std::vector<double> automatic;
  int auto_failures = 0;
  for (int i = 0; i < kRuns; ++i) {
    bench::WriteFile(dir + "/bbs/EXITINFO.BBS", bench::BbsExitInfo());
    const double ms = AutoStartUp(dir);
    if (ms < 0) {
      ++auto_failures;
    } else {
      automatic.push_back(ms);
    }
  }
  if (auto_failures > 0) std::printf("start-up with auto: %d calls failed\n", auto_failures);
  if (!automatic.empty()) {
    const double ma = bench::Median(automatic);
    bench::Figure("start-up with VX_CHARSET=auto, answering caller: exec to first menu byte",
                  bench::Fmt(ma, "ms"), bench::Fmt(mf, "ms (cp437)"), bench::Fmt(ma / mf, "x"));
  }

  // The same calls with DOOR32.SYS written beside DORINFO1.DEF + EXITINFO.BBS
  // and the directory named with --dropfile: the search of the directory and
  // the choice of the newest format.
  // DORINFO1.DEF from an hour back, so DOOR32.SYS is the newest and is read.
  timespec old[2];
  clock_gettime(CLOCK_REALTIME, &old[0]);
  old[0].tv_sec -= 3600;
  old[1] = old[0];
  utimensat(AT_FDCWD, (dir + "/bbs/DORINFO1.DEF").c_str(), old, 0);
  std::vector<double> door32_first;
  int door32_failures = 0;
  for (int i = 0; i < kRuns; ++i) {
    bench::WriteFile(dir + "/bbs/EXITINFO.BBS", bench::BbsExitInfo());
    bench::WriteFile(
        dir + "/bbs/DOOR32.SYS",
        "2\r\n3\r\n38400\r\nBENCH BBS\r\n1\r\nJohn Smith\r\n\r\n100\r\n45\r\n1\r\n1\r\n");
    CallFigures f = OneCall(dir, {"--dropfile=" + dir + "/bbs"});
    if (!f.ok) ++door32_failures;
    door32_first.push_back(f.first_menu_ms);
  }
  const double d32 = bench::Median(door32_first);
  std::printf("start-up with DOOR32.SYS: %d calls, %d failed\n", kRuns, door32_failures);
  bench::Figure("start-up: DOOR32.SYS beside DORINFO1.DEF + EXITINFO.BBS (median)",
                bench::Fmt(d32, "ms"), bench::Fmt(mf, "ms (DORINFO1.DEF + EXITINFO.BBS)"),
                bench::Fmt(d32 / mf, "x"));
  bench::RemoveDir(dir);
  return 0;
}
