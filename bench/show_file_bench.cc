// ShowFile throughput: a 1 MB plain display file shown with paging off to a
// caller on a socket (snoop on, the local screen kept in its buffer only),
// in caller bytes per second, next to `cat` of the same file into the same
// kind of socket in the same run. The caller's side checks that it received
// the file's bytes.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/door_run.h"
#include "kit/bbs/door_state.h"
#include "kit/console/show_file.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/keys.h"
#include "platform/dos/exit.h"
#include "platform/fossil/int14.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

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
  Door = DoorState();
  Door.LocalMode = false;
  Door.SnoopOn = true;
  Door.TimeLeft = 100;
  Door.ReadExitInfo = false;
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  pc::OpenKeyboard(pc::KeySource::kNone, -1);
  const std::string spec = "socket:" + std::to_string(fd);
  setenv("VX_FOSSIL", spec.c_str(), 1);
  fossil::LoadDriverFromEnvironment();
  int code = 0;
  try {
    if (!OpenPort()) _exit(3);
    if (stop_keys) EnableStopKeys(false, KeySet().set('S'));
    ShowFile(7, 0, 7, "bench", dir);
  } catch (const dos::HaltRequest& h) {
    code = 10 + h.code;
  } catch (...) {
    code = 4;
  }
  fossil::FlushDriver();
  _exit(code);
}

struct Run {
  std::string received;
  double ms = 0;
  int status = 0;
};

// Starts `child` with one end of a fresh socket pair and reads the other end
// until the child closes it.
template <typename F>
Run RunWithCaller(F child) {
  Run run;
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return run;
  const double t0 = bench::NowMs();
  pid_t pid = fork();
  if (pid == 0) {
    close(sv[1]);
    child(sv[0]);
    _exit(5);
  }
  close(sv[0]);
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t r = read(sv[1], buf.data(), buf.size());
    if (r <= 0) break;
    run.received.append(buf.data(), static_cast<size_t>(r));
  }
  run.ms = bench::NowMs() - t0;
  close(sv[1]);
  waitpid(pid, &run.status, 0);
  return run;
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  char tmpl[] = "/tmp/show_file_benchXXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) {
    std::printf("cannot make a directory for the file\n");
    return 0;
  }
  const std::string dir = made;
  const std::string path = dir + "/BENCH.ASC";
  const std::string text = PlainText();
  bench::WriteFile(path, text);

  Run kit = RunWithCaller([&](int fd) { KitSide(fd, dir, false); });
  Run stopping = RunWithCaller([&](int fd) { KitSide(fd, dir, true); });
  Run cat = RunWithCaller([&](int fd) {
    dup2(fd, 1);
    execlp("cat", "cat", path.c_str(), static_cast<char*>(nullptr));
  });
  bench::RemoveDir(dir);

  std::printf(
      "%zu file bytes; ShowFile: %zu caller bytes in %.1f ms (exit %d); cat: %zu bytes in %.1f "
      "ms\n",
      text.size(), kit.received.size(), kit.ms,
      WIFEXITED(kit.status) ? WEXITSTATUS(kit.status) : -1, cat.received.size(), cat.ms);
  if (kit.received != text) std::printf("ShowFile's caller did not receive the file as it is\n");
  if (stopping.received != text) {
    std::printf("with stop keys on, ShowFile's caller did not receive the file as it is\n");
  }
  if (kit.ms > 0 && cat.ms > 0) {
    const double kit_rate = kit.received.size() / (kit.ms / 1000.0);
    const double cat_rate = cat.received.size() / (cat.ms / 1000.0);
    bench::Figure("ShowFile of a 1 MB plain file to a socket caller, paging off",
                  bench::Fmt(kit_rate, "bytes/s"), bench::Fmt(cat_rate, "bytes/s (cat)"),
                  bench::Fmt(kit_rate / cat_rate, ""));
    if (stopping.ms > 0) {
      const double stop_rate = stopping.received.size() / (stopping.ms / 1000.0);
      bench::Figure("ShowFile of a 1 MB plain file to a socket caller, paging off, stop keys on",
                    bench::Fmt(stop_rate, "bytes/s"), bench::Fmt(cat_rate, "bytes/s (cat)"),
                    bench::Fmt(stop_rate / cat_rate, ""));
    }
  }
  return 0;
}
