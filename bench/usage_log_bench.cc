// The usage log's costs: the door's CPU time for a typical call with a Log
// setting next to the same call without one, and `tavlin --stats` over a
// generated log of 1,000,000 events (wall time and peak memory) next to the
// same report over a tenth of the log with the same topics, words and
// callers: the memory is to grow with those, not with the lines.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/door_run.h"

namespace {

double CallCpuMs(const std::string& dir, bool* ok) {
  bench::WriteFile(dir + "/bbs/EXITINFO.BBS", bench::BbsExitInfo());
  bench::DoorProcess p = bench::StartDoor(dir, TAVLIN_BINARY);
  bool good = bench::RunSteps(p, bench::TypicalCall());
  bench::Finished f = bench::WaitDoor(p);
  *ok = good && f.status == 0;
  return f.cpu_ms;
}

// A log of `events` events: calls of six events each (start, a search, a
// topic opened and left, another search, the end) over 300 topics, 2,000
// callers, 400 words never found, 90 days, 8 nodes.
void WriteLog(const std::string& path, long events) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return;
  unsigned x = 12345;
  auto next = [&x](unsigned n) {
    x = x * 1103515245u + 12345u;
    return (x >> 8) % n;
  };
  long written = 0;
  for (long call = 0; written < events; ++call) {
    const int day = static_cast<int>(call * 90 / (events / 6 + 1));
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "2026-%02d-%02dT%02d:%02d:%02d+01:00", 1 + day / 30,
                  1 + day % 28, static_cast<int>(next(24)), static_cast<int>(next(60)),
                  static_cast<int>(next(60)));
    const int node = 1 + static_cast<int>(next(8));
    const long pid = 1000 + call % 30000;
    const unsigned topic = next(300);
    const char* lines[] = {
        "{\"time\":\"%s\",\"node\":%d,\"call\":\"%ld\",\"event\":\"call-start\",\"caller\":"
        "\"Caller number %u\",\"dropfile\":\"DOOR32.SYS\",\"line\":\"telnet\",\"charset\":"
        "\"utf8\",\"rows\":24,\"minutes\":60}\n",
        "{\"time\":\"%s\",\"node\":%d,\"call\":\"%ld\",\"event\":\"search\",\"words\":\"word "
        "%u\",\"found\":0}\n",
        "{\"time\":\"%s\",\"node\":%d,\"call\":\"%ld\",\"event\":\"topic-open\",\"catalogue\":"
        "\"TAVLIN\",\"entry\":3,\"topic\":\"TOPIC%u\",\"description\":\"A topic of the "
        "library\",\"from\":\"menu\"}\n",
        "{\"time\":\"%s\",\"node\":%d,\"call\":\"%ld\",\"event\":\"topic-left\",\"catalogue\":"
        "\"TAVLIN\",\"entry\":3,\"topic\":\"TOPIC%u\",\"seconds\":%u,\"furthest\":21,\"lines\":"
        "60}\n",
        "{\"time\":\"%s\",\"node\":%d,\"call\":\"%ld\",\"event\":\"search\",\"words\":\"modem "
        "%u\",\"found\":4}\n",
        "{\"time\":\"%s\",\"node\":%d,\"call\":\"%ld\",\"event\":\"call-end\",\"code\":%u,"
        "\"status\":0,\"reason\":\"left\",\"minutes\":3,\"seconds\":190}\n",
    };
    const unsigned values[] = {next(2000), next(400), topic, topic, next(50), next(4)};
    for (int i = 0; i < 6 && written < events; ++i, ++written) {
      if (i == 3) {
        std::fprintf(f, lines[i], stamp, node, pid, values[i], next(900));
      } else {
        std::fprintf(f, lines[i], stamp, node, pid, values[i]);
      }
    }
  }
  std::fclose(f);
}

struct StatsRun {
  double ms = -1;
  long rss_kb = 0;
  int status = -1;
  size_t bytes = 0;
};

// tavlin --stats LOG in dir, its report read and counted; the peak resident
// set from wait4 (the fork of this small benchmark before exec counts in it
// too, the same in every run).
StatsRun Stats(const std::string& dir, const std::string& log) {
  StatsRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  const double t0 = bench::NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(TAVLIN_BINARY, TAVLIN_BINARY, "--stats", log.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char buf[1 << 16];
  for (ssize_t r; (r = read(out[0], buf, sizeof buf)) > 0;) run.bytes += static_cast<size_t>(r);
  close(out[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  run.ms = bench::NowMs() - t0;
  run.rss_kb = ru.ru_maxrss;
  run.status = bench::ExitCode(status);
  return run;
}

}  // namespace

int main() {
  // Interleaved, many: the difference is small next to a busy machine's noise.
  const int kRuns = 40;
  const std::string dir = bench::MakeBbs();
  const std::string config = bench::ReadFile(dir + "/TAVLIN.CFG");
  std::vector<double> off, on;
  int failures = 0;
  for (int i = 0; i < kRuns; ++i) {
    bool ok = false;
    bench::WriteFile(dir + "/TAVLIN.CFG", config);
    off.push_back(CallCpuMs(dir, &ok));
    failures += !ok;
    bench::WriteFile(dir + "/TAVLIN.CFG", config + "Log = " + dir + "/usage.log\r\n");
    on.push_back(CallCpuMs(dir, &ok));
    failures += !ok;
  }
  const std::string written = bench::ReadFile(dir + "/usage.log");
  size_t lines = 0;
  for (const char c : written) lines += c == '\n';
  std::printf("usage log: %d calls each way, %d failed; %zu lines logged\n", kRuns, failures,
              lines);
  const double m_on = bench::Median(on), m_off = bench::Median(off);
  bench::Figure("typical call, CPU with Log on (median)", bench::Fmt(m_on, "ms"),
                bench::Fmt(m_off, "ms (Log off); goal 1.1x"), bench::Fmt(m_on / m_off, "x"));

  bench::WriteFile(dir + "/TAVLIN.CFG", config);
  const std::string big = dir + "/million.log", small = dir + "/tenth.log";
  WriteLog(big, 1000000);
  WriteLog(small, 100000);
  std::vector<double> times;
  long rss_big = 0, rss_small = 0;
  int bad = 0;
  for (int i = 0; i < 3; ++i) {
    const StatsRun run = Stats(dir, big);
    bad += run.status != 0;
    times.push_back(run.ms);
    rss_big = std::max(rss_big, run.rss_kb);
  }
  for (int i = 0; i < 3; ++i) {
    const StatsRun run = Stats(dir, small);
    bad += run.status != 0;
    rss_small = std::max(rss_small, run.rss_kb);
  }
  std::printf("tavlin --stats: %d runs did not end with status 0\n", bad);
  const double t = bench::Median(times);
  bench::Figure("tavlin --stats over 1,000,000 events (median of 3)", bench::Fmt(t / 1000, "s"),
                "2 s (goal)", bench::Fmt(t / 2000, "x"));
  bench::Figure("tavlin --stats peak RSS, 1,000,000 events", bench::Fmt(rss_big / 1024.0, "MB"),
                bench::Fmt(rss_small / 1024.0, "MB (100,000 events, same topics/words/callers)"),
                bench::Fmt(static_cast<double>(rss_big) / rss_small, "x"));
  bench::RemoveDir(dir);
  return 0;
}
