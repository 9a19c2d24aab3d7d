// Runs the built door as a BBS would, for the benchmarks: a temporary BBS
// directory with drop files, configuration, catalogue and topics; the caller
// on a socketpair; a scripted call of (wait for text, send keys) steps; and
// the door's own CPU time and peak memory.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace bench {

// The EXITINFO.BBS a BBS directory starts with, and must hold again after
// the call.
inline std::string BbsExitInfo() {
  return std::string(1493, '\0');
}

// A BBS directory with everything a typical call needs: 18 topics (so the
// menu pages), DORINFO1.DEF for a remote ANSI caller at 38400, a 1493-byte
// EXITINFO.BBS.
inline std::string MakeBbs(bool ansi = true) {
  std::string dir = MakeTempDir("tavlin-bench-");
  mkdir((dir + "/bbs").c_str(), 0755);
  mkdir((dir + "/help").c_str(), 0755);
  WriteFile(dir + "/TAVLIN.CFG",
            dir + "/bbs/\r\n" + dir + "/help/\r\n" + dir +
                "/help/\r\nHelp Topics\r\n\r\n9600\r\n3\r\n14\r\n7\r\n9\r\n15\r\n");
  std::string dat;
  for (int i = 1; i <= 18; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "TOPIC%-7d  Topic number %d\r\n", i, i);
    dat += line;
    std::string text;
    for (int l = 1; l <= 60; ++l)
      text += "Line " + std::to_string(l) + " of topic " + std::to_string(i) + "\r\n";
    WriteFile(dir + "/help/TOPIC" + std::to_string(i) + ".ASC", text);
    WriteFile(dir + "/help/TOPIC" + std::to_string(i) + ".ANS", "\x1b[1;33m" + text);
  }
  WriteFile(dir + "/help/TAVLIN.DAT", dat);
  WriteFile(
      dir + "/bbs/DORINFO1.DEF",
      std::string("BENCH BBS\r\nSam\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\n"
                  "Springfield\r\n") +
          (ansi ? "1" : "0") + "\r\n100\r\n45\r\n");
  WriteFile(dir + "/bbs/EXITINFO.BBS", BbsExitInfo());
  return dir;
}

struct Step {
  std::string wait_for;  // text to wait for in what the caller received
  std::string send;      // then send these bytes
};

struct DoorProcess {
  pid_t pid = -1;
  int caller = -1;
  std::string received;
  size_t seen = 0;  // what earlier steps already matched
  double started_ms = 0, first_byte_ms = -1;
  long peak_rss_kb = 0;  // the largest VmHWM NotePeakRss read
};

// `args`: the door's arguments; `env`: more variables for it ("NAME=value").
inline DoorProcess StartDoor(const std::string& dir, const std::string& binary,
                             const std::vector<std::string>& args = {},
                             const std::vector<std::string>& env = {}) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
  DoorProcess p;
  p.started_ms = NowMs();
  p.pid = fork();
  if (p.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(sv[1], 3);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("VX_FOSSIL", "socket:3", 1);
    setenv("VX_LOCAL", "none", 1);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(sv[1]);
  p.caller = sv[0];
  return p;
}

// Reads what the door sends until text appears (true) or the door closes or
// the deadline passes (false).
inline bool WaitFor(DoorProcess& p, const std::string& text, double timeout_ms = 10000) {
  double deadline = NowMs() + timeout_ms;
  for (;;) {
    size_t at = text.empty() ? std::string::npos : p.received.find(text, p.seen);
    if (at != std::string::npos) {
      p.seen = at + text.size();
      return true;
    }
    double left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd pfd{p.caller, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left) + 1) <= 0) continue;
    char buf[65536];
    ssize_t n = read(p.caller, buf, sizeof buf);
    if (n <= 0) return text.empty();
    if (p.first_byte_ms < 0) p.first_byte_ms = NowMs();
    p.received.append(buf, n);
  }
}

inline void Send(DoorProcess& p, const std::string& bytes) {
  ssize_t r = write(p.caller, bytes.data(), bytes.size());
  (void)r;
}

// Reads the door's peak memory so far. Called while the door waits for the
// caller's last key, after it has done all the work of the call but the
// goodbye: by the time the caller sees the end of the line the process and
// its memory counters may be gone.
inline void NotePeakRss(DoorProcess& p) {
  p.peak_rss_kb = std::max(p.peak_rss_kb, PeakRssKb(p.pid));
}

struct Finished {
  int status = -1;
  double cpu_ms = 0;
  long peak_rss_kb = 0;  // the door's own peak, as NotePeakRss read it; 0 if never read
};

inline Finished WaitDoor(DoorProcess& p) {
  WaitFor(p, "", 10000);  // drain until the door closes its end
  Finished f;
  int status = 0;
  rusage ru{};
  wait4(p.pid, &status, 0, &ru);
  close(p.caller);
  f.status = ExitCode(status);
  f.cpu_ms = CpuMs(ru);
  // Not ru.ru_maxrss: for a forked child it counts the pages of the forked
  // copy of this benchmark before exec as well, which can be more than the
  // door ever uses.
  f.peak_rss_kb = p.peak_rss_kb;
  return f;
}

// The typical call of an ANSI caller: the menu, the highlight moved down
// once, Enter, the viewer, T back to the topics, E and Y to leave.
inline std::vector<Step> TypicalCall() {
  return {
      {"[M] for more choices", "2"}, {"Topic number 2 ", "\r"}, {"[T] for Topics", "T"},
      {"[M] for more choices", "E"}, {"Are you sure", "Y"},     {"Returning to ", ""},
  };
}

// Whether step `i` sends the last key of the call.
inline bool IsLastKey(const std::vector<Step>& steps, size_t i) {
  if (steps[i].send.empty()) return false;
  for (size_t k = i + 1; k < steps.size(); ++k) {
    if (!steps[k].send.empty()) return false;
  }
  return true;
}

// Sends step `i`'s keys, reading the door's peak memory before the last.
inline void SendStep(DoorProcess& p, const std::vector<Step>& steps, size_t i) {
  if (IsLastKey(steps, i)) NotePeakRss(p);
  if (!steps[i].send.empty()) Send(p, steps[i].send);
}

inline bool RunSteps(DoorProcess& p, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!WaitFor(p, steps[i].wait_for)) return false;
    SendStep(p, steps, i);
  }
  return true;
}

}  // namespace bench
