// What every benchmark needs around its measurement: the monotonic clock,
// CPU time, temporary files, percentiles, the FIGURE lines the bench table
// reads, a child process with a caller's socket drained by this process, and
// the peak memory of a process read from the kernel while it is alive.
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

inline double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// User plus system time of a resource record, in milliseconds.
inline double CpuMs(const rusage& ru) {
  return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
         (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

inline double SelfCpuMs() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return CpuMs(ru);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory /tmp/<prefix>XXXXXX; empty when it cannot be made.
inline std::string MakeTempDir(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "XXXXXX";
  const char* made = mkdtemp(&tmpl[0]);
  return made ? std::string(made) : std::string();
}

inline void RemoveDir(const std::string& dir) {
  std::string cmd = "rm -rf '" + dir + "'";
  if (system(cmd.c_str()) != 0) perror("rm");
}

// The value at fraction p (0..1) of the sorted values, nearest rank.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

inline double Median(const std::vector<double>& v) {
  return Percentile(v, 0.5);
}

// One row of the bench table: FIGURE<TAB>what<TAB>value<TAB>reference<TAB>ratio.
inline void Figure(const std::string& what, const std::string& value, const std::string& reference,
                   const std::string& ratio) {
  std::printf("FIGURE\t%s\t%s\t%s\t%s\n", what.c_str(), value.c_str(), reference.c_str(),
              ratio.c_str());
}

inline std::string Fmt(double v, const char* unit) {
  char buf[64];
  if (unit[0] == '\0') {
    std::snprintf(buf, sizeof buf, "%.3g", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.3g %s", v, unit);
  }
  return buf;
}

// `v` with `digits` decimals, then the unit after a space when there is one.
inline std::string Fixed(double v, int digits, const char* unit = nullptr) {
  char buf[64];
  if (unit) {
    std::snprintf(buf, sizeof buf, "%.*f %s", digits, v, unit);
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  }
  return buf;
}

// Bytes per second of `bytes` in `ms`; 0 when no time was measured.
inline double Rate(size_t bytes, double ms) {
  return ms > 0 ? bytes / (ms / 1000.0) : 0;
}

// The peak resident set of a live process since its last exec (VmHWM of
// /proc/<pid>/status), in KiB; 0 when the process has ended. Unlike the
// maximum that wait4 reports for a child, it leaves out the pages the forked
// copy of the benchmark had before exec.
inline long PeakRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// What a caller's end of a socket received from a child process.
struct CallerRun {
  std::string received;       // the bytes, when kept
  size_t bytes = 0;           // how many bytes came
  double ms = 0;              // fork to end of file
  double first_byte_ms = -1;  // fork to the first byte
  int status = -1;            // the child's wait status
};

// Forks `child` with one end of a fresh socket pair (it must exec or end
// the process) and reads the other end until the child closes it. With
// `keep` false only the bytes are counted.
template <typename F>
CallerRun RunWithCaller(F child, bool keep = true) {
  CallerRun run;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return run;
  const double t0 = NowMs();
  pid_t pid = fork();
  if (pid == 0) {
    close(sv[1]);
    child(sv[0]);
    _exit(127);
  }
  close(sv[0]);
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t r = read(sv[1], buf.data(), buf.size());
    if (r <= 0) break;
    if (run.first_byte_ms < 0) run.first_byte_ms = NowMs() - t0;
    run.bytes += static_cast<size_t>(r);
    if (keep) run.received.append(buf.data(), static_cast<size_t>(r));
  }
  run.ms = NowMs() - t0;
  close(sv[1]);
  waitpid(pid, &run.status, 0);
  return run;
}

// `cat FILE` with its standard output on the socket it is given: the
// reference next to the kit's own output.
inline void ExecCat(int fd, const std::string& file) {
  dup2(fd, 1);
  execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
}

// The exit code of a wait status, -1 when the process did not exit.
inline int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bench
