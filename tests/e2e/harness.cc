// The door process and the caller's line for the end-to-end tests (the BBS
// tree is in bbs_fixture.cc).
#include "e2e/harness.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace e2e {
namespace {

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the door has gone: what it did not read is lost, as on a real line
    done += static_cast<size_t>(n);
  }
}

// Control bytes shown readably in failure messages.
std::string Printable(const std::string& s, size_t max_tail = 4000) {
  std::string src = s.size() > max_tail ? s.substr(s.size() - max_tail) : s;
  std::string out = s.size() > max_tail ? "..." : "";
  for (unsigned char c : src) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool Removed(const char* entry) {
  static const char* const kNames[] = {"OUTBUFF", "RASEM", "RA", "QUICK", "SBBSNNUM", "LANG",
                                       "BBSDEV_DRP"};
  if (strncmp(entry, "VX_", 3) == 0) return true;
  if (strncmp(entry, "LC_", 3) == 0) return true;
  for (const char* name : kNames) {
    size_t n = strlen(name);
    if (strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
  }
  return false;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A TCP socket listening on 127.0.0.1 at a port the system picks; -1 on
// failure. *port is the port.
int ListenOnLoopback(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

int ConnectToLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A connected TCP pair over loopback, as a BBS's accepted caller socket:
// fds[0] the caller's end, fds[1] the door's.
bool TcpPair(int fds[2]) {
  int port = 0;
  int listener = ListenOnLoopback(&port);
  if (listener < 0) return false;
  fds[0] = ConnectToLoopback(port);
  fds[1] = fds[0] >= 0 ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  close(listener);
  return fds[0] >= 0 && fds[1] >= 0;
}

// Every "{port}" in text replaced by the port number.
std::string WithPort(std::string text, int port) {
  const std::string mark = "{port}";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), std::to_string(port));
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// ExitStatus

std::string ExitStatus::Describe() const {
  if (timed_out) return "did not end before the deadline (killed)";
  if (exited) return "exit code " + std::to_string(code);
  if (signal) return std::string("killed by signal ") + strsignal(signal);
  return "not ended";
}

bool HasText(const std::string& haystack, const std::string& text) {
  return haystack.find(text) != std::string::npos;
}

// ---------------------------------------------------------------------------
// Caller

void Caller::Receive(const char* data, size_t n) {
  if (!telnet_) {
    std::string bytes(data, n);
    received_ += bytes;
    screen_.Feed(bytes);
    return;
  }
  // Telnet: IAC IAC is a data 0xFF; option negotiations (IAC WILL/WONT/DO/
  // DONT x), subnegotiations (IAC SB ... IAC SE) and other commands are
  // removed. States: 0 data, 1 after IAC, 2 option byte, 3 in SB, 4 IAC in SB.
  std::string bytes;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (telnet_state_) {
      case 0:
        if (c == 0xFF) {
          telnet_state_ = 1;
        } else {
          bytes += static_cast<char>(c);
        }
        break;
      case 1:
        if (c == 0xFF) {
          bytes += static_cast<char>(c);
          telnet_state_ = 0;
        } else if (c >= 251 && c <= 254) {
          telnet_state_ = 2;
        } else if (c == 250) {
          telnet_state_ = 3;
        } else {
          telnet_state_ = 0;
        }
        break;
      case 2:
        telnet_state_ = 0;
        break;
      case 3:
        if (c == 0xFF) telnet_state_ = 4;
        break;
      case 4:
        telnet_state_ = (c == 240) ? 0 : 3;
        break;
    }
  }
  received_ += bytes;
  screen_.Feed(bytes);
}

bool Caller::WaitForText(const std::string& text, int timeout_ms) {
  return door_->Pump([&] { return screen_.Contains(text); }, timeout_ms);
}

bool Caller::WaitForBytes(const std::string& text, int timeout_ms) {
  size_t at = std::string::npos;
  bool found = door_->Pump(
      [&] {
        at = received_.find(text, matched_);
        return at != std::string::npos;
      },
      timeout_ms);
  if (found) matched_ = at + text.size();
  return found;
}

bool Caller::WaitUntil(const std::function<bool(const CallerScreen&)>& done, int timeout_ms) {
  return door_->Pump([&] { return done(screen_); }, timeout_ms);
}

void Caller::Send(const std::string& bytes) {
  if (fd_ < 0) return;
  std::string out;
  for (char c : bytes) {
    out += c;
    if (telnet_ && static_cast<unsigned char>(c) == 0xFF) out += c;
  }
  WriteAll(fd_, out);
}

void Caller::Hangup() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

// ---------------------------------------------------------------------------
// Door

Door::Door(const BbsFixture& bbs, const DoorOptions& options) {
  static bool sigpipe_ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)sigpipe_ignored;

  using Line = DoorOptions::Line;
  const Line kind = options.line;
  bool telnet = kind == Line::kTelnet || kind == Line::kInherited || kind == Line::kInetd ||
                kind == Line::kDial;
  caller_.reset(new Caller(this, options.rows, telnet));
  int port = 0;
  if (kind == Line::kListen) {
    listen_fd_ = ListenOnLoopback(&port);
    if (listen_fd_ < 0) {
      start_error_ = "no listening socket";
      return;
    }
  } else if (kind == Line::kDial) {
    // A free port for the door's command to listen on.
    int probe = ListenOnLoopback(&port);
    if (probe >= 0) close(probe);
    dial_port_ = port;
  }

  int out_pipe[2], err_pipe[2], keys_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 ||
      pipe2(keys_pipe, O_CLOEXEC) != 0) {
    start_error_ = "pipe failed";
    return;
  }
  int line_fds[2] = {-1, -1};  // [0] ours, [1] the door's
  std::string slave_name;
  answer_queries_ = options.answer_queries;
  const bool on_socket =
      options.line == DoorOptions::Line::kSocket || options.line == DoorOptions::Line::kTelnet;
  if (on_socket && options.line_fd >= 0) {
    line_fds[1] = fcntl(options.line_fd, F_DUPFD_CLOEXEC, 4);
    if (line_fds[1] < 0) {
      start_error_ = "dup of the line failed";
      return;
    }
  } else if (on_socket) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line_fds) != 0) {
      start_error_ = "socketpair failed";
      return;
    }
    if (options.door_send_buffer > 0) {
      setsockopt(line_fds[1], SOL_SOCKET, SO_SNDBUF, &options.door_send_buffer,
                 sizeof options.door_send_buffer);
    }
  } else if (kind == Line::kInherited || kind == Line::kInetd) {
    if (!TcpPair(line_fds)) {
      start_error_ = "no TCP pair";
      return;
    }
  } else if (options.line == DoorOptions::Line::kPty) {
    line_fds[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line_fds[0] < 0 || grantpt(line_fds[0]) != 0 || unlockpt(line_fds[0]) != 0) {
      start_error_ = "pty failed";
      return;
    }
    slave_name = ptsname(line_fds[0]);
    // The BBS hands the door a raw line of the caller's size.
    int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t;
    if (slave >= 0 && tcgetattr(slave, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(slave, TCSANOW, &t);
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = 80;
    if (slave >= 0) ioctl(slave, TIOCSWINSZ, &ws);
    // Kept open while the door runs: a pty master with no slave open reads
    // EIO, which would look like the door hanging up before it has started.
    pty_slave_fd_ = slave;
  }

  // The environment: ours without the door's own switches, then the line
  // and local display chosen here, then the test's additions.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (!Removed(*e)) env.push_back(*e);
  }
  switch (options.line) {
    case DoorOptions::Line::kNone:
      break;
    case DoorOptions::Line::kSocket:
      env.push_back("VX_FOSSIL=socket:3");
      break;
    case DoorOptions::Line::kTelnet:
      if (options.set_fossil) env.push_back("VX_FOSSIL=telnet:3");
      break;
    case DoorOptions::Line::kPty:
      if (options.set_fossil) env.push_back("VX_FOSSIL=stdio");
      break;
    default:
      break;  // the arguments or the drop file name the line
  }
  if (!options.local.empty()) env.push_back("VX_LOCAL=" + options.local);
  for (const auto& kv : options.env) env.push_back(kv.first + "=" + WithPort(kv.second, port));
  // The locale (what the door's standard error is written in) is the
  // test's to give; LANG=C otherwise, whatever the machine has.
  bool locale_given = false;
  for (const auto& kv : options.env) locale_given |= kv.first == "LANG" || kv.first.compare(0, 3, "LC_") == 0;
  if (!locale_given) env.push_back("LANG=C");

  std::vector<std::string> argv = options.prefix;
  argv.push_back(options.binary);
  for (const std::string& a : options.args) argv.push_back(WithPort(a, port));
  std::vector<char*> argv_c, env_c;
  for (std::string& a : argv) argv_c.push_back(&a[0]);
  argv_c.push_back(nullptr);
  for (std::string& e : env) env_c.push_back(&e[0]);
  env_c.push_back(nullptr);
  std::string root = bbs.root();

  pid_ = fork();
  if (pid_ < 0) {
    start_error_ = "fork failed";
    return;
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A process group of its own, so that anything the door leaves behind
    // can be found (and killed) as a group; on a pty setsid below makes it.
    if (options.line != DoorOptions::Line::kPty) setpgid(0, 0);
    if (chdir(root.c_str()) != 0) _exit(126);
    if (options.run_as >= 0) {
      if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.run_as)) != 0 ||
          setuid(static_cast<uid_t>(options.run_as)) != 0) {
        _exit(126);
      }
    }
    // Signals as a BBS leaves them: default actions, nothing blocked.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.line == DoorOptions::Line::kPty) {
      setsid();
      int slave = open(slave_name.c_str(), O_RDWR);
      if (slave < 0) _exit(126);
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      if (slave > 2) close(slave);
    } else if (kind == Line::kInetd) {
      dup2(line_fds[1], 0);
      dup2(line_fds[1], 1);
    } else {
      dup2(keys_pipe[0], 0);
      dup2(out_pipe[1], 1);
    }
    dup2(kind == Line::kInetd ? line_fds[1] : err_pipe[1], 2);
    if (kind == Line::kInetd) {
      // inetd leaves the caller on 0, 1 and 2 and nothing else open.
    } else if (kind == Line::kInherited) {
      if (line_fds[1] == options.inherited_fd) {
        fcntl(options.inherited_fd, F_SETFD, 0);
      } else {
        dup2(line_fds[1], options.inherited_fd);
      }
    } else if (line_fds[1] >= 0) {
      if (line_fds[1] == 3) {
        fcntl(3, F_SETFD, 0);
      } else {
        dup2(line_fds[1], 3);
      }
    }
    execvpe(argv_c[0], argv_c.data(), env_c.data());
    _exit(127);
  }

  if (options.line != DoorOptions::Line::kPty) setpgid(pid_, pid_);  // no race with kill(-pid)
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  close(keys_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (line_fds[1] >= 0) close(line_fds[1]);
  err_fd_ = err_pipe[0];
  if (options.line == DoorOptions::Line::kPty) {
    // The caller's line is the door's standard output too.
    close(out_pipe[0]);
    close(keys_pipe[1]);
    caller_->fd_ = line_fds[0];
    caller_->is_pty_ = true;
  } else if (kind == Line::kInetd) {
    close(out_pipe[0]);
    close(keys_pipe[1]);
    close(err_pipe[0]);
    err_fd_ = -1;
    caller_->fd_ = line_fds[0];
  } else {
    out_fd_ = out_pipe[0];
    keys_fd_ = keys_pipe[1];
    caller_->fd_ = line_fds[0];
    if (options.stall_local_out) {
      fcntl(out_fd_, F_SETPIPE_SZ, 4096);
      stalled_out_fd_ = out_fd_;  // kept open, never read
      out_fd_ = -1;
    }
  }
  if (kind == Line::kDial) TakeConnection();
  if (err_fd_ >= 0) SetNonBlocking(err_fd_);
  if (out_fd_ >= 0) SetNonBlocking(out_fd_);
  if (caller_->fd_ >= 0) SetNonBlocking(caller_->fd_);
  if (!options.local_keys.empty()) SendLocalKeys(options.local_keys);
  if (options.close_local_keys) CloseLocalKeys();
}

Door::~Door() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int st;
    waitpid(pid_, &st, 0);
  }
  if (pid_ > 0) kill(-pid_, SIGKILL);  // anything left in the door's group
  for (int fd : {pidfd_, out_fd_, err_fd_, keys_fd_, pty_slave_fd_, listen_fd_, stalled_out_fd_}) {
    if (fd >= 0) close(fd);
  }
  caller_->Hangup();
}

void Door::Signal(int sig) {
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

bool Door::ProcessGroupGone() const {
  if (pid_ <= 0) return true;
  return kill(-pid_, 0) != 0 && errno == ESRCH;
}

bool Door::RunSteps(const std::vector<Step>& steps, int timeout_ms) {
  for (const Step& step : steps) {
    size_t at = std::string::npos;
    bool found = Pump(
        [&] {
          at = caller_->received_.find(step.wait_for, caller_->matched_);
          return at != std::string::npos || caller_->AtReadCap();
        },
        timeout_ms);
    if (!found || at == std::string::npos) return false;
    caller_->matched_ = at + step.wait_for.size();
    if (!step.send.empty()) caller_->Send(step.send);
  }
  return true;
}

void Door::SendLocalKeys(const std::string& keys) {
  if (keys_fd_ >= 0) WriteAll(keys_fd_, keys);
}

void Door::CloseLocalKeys() {
  if (keys_fd_ >= 0) close(keys_fd_);
  keys_fd_ = -1;
}

void Door::ReadFrom(int& fd, std::string* sink, bool is_caller) {
  char buf[65536];
  for (;;) {
    size_t want = sizeof buf;
    if (is_caller) {
      if (caller_->AtReadCap()) return;
      want = std::min(want, caller_->read_cap_ - caller_->received_.size());
    }
    ssize_t n = read(fd, buf, want);
    if (n > 0) {
      if (is_caller) {
        caller_->Receive(buf, static_cast<size_t>(n));
      } else {
        sink->append(buf, static_cast<size_t>(n));
        if (sink == &out_) local_screen_.Feed(std::string(buf, static_cast<size_t>(n)));
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // EOF, or EIO on a pty whose other side has closed: nothing more comes.
    if (is_caller) {
      caller_->Hangup();
    } else {
      close(fd);
      fd = -1;
    }
    return;
  }
}

void Door::Reap(bool block) {
  if (reaped_ || pid_ <= 0) return;
  int st = 0;
  pid_t r = waitpid(pid_, &st, block ? 0 : WNOHANG);
  if (r != pid_) return;
  reaped_ = true;
  if (WIFEXITED(st)) {
    status_.exited = true;
    status_.code = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    status_.signal = WTERMSIG(st);
  }
}

bool Door::Pump(const std::function<bool()>& done, int timeout_ms) {
  double deadline = NowMs() + timeout_ms;
  for (;;) {
    if (done()) return true;
    // Answers the terminal gives to the door's queries go back on the line.
    std::string replies = caller_->screen_.TakeReplies();
    if (!replies.empty() && answer_queries_) caller_->Send(replies);

    std::vector<pollfd> fds;
    if (caller_->fd_ >= 0 && !caller_->AtReadCap()) fds.push_back({caller_->fd_, POLLIN, 0});
    if (out_fd_ >= 0) fds.push_back({out_fd_, POLLIN, 0});
    if (err_fd_ >= 0) fds.push_back({err_fd_, POLLIN, 0});
    if (pidfd_ >= 0 && !reaped_) fds.push_back({pidfd_, POLLIN, 0});
    if (listen_fd_ >= 0 && !reaped_) fds.push_back({listen_fd_, POLLIN, 0});
    if (reaped_ && out_fd_ < 0 && err_fd_ < 0 &&
        (caller_->fd_ < 0 || caller_->AtReadCap()))
      return done();
    if (fds.empty()) return done();

    double left = deadline - NowMs();
    if (left <= 0) return done();
    int n = poll(fds.data(), fds.size(), static_cast<int>(left) + 1);
    if (n < 0 && errno != EINTR) return done();
    for (const pollfd& p : fds) {
      if (!p.revents) continue;
      if (p.fd == caller_->fd_) {
        ReadFrom(caller_->fd_, nullptr, true);
      } else if (p.fd == out_fd_) {
        ReadFrom(out_fd_, &out_, false);
      } else if (p.fd == err_fd_) {
        ReadFrom(err_fd_, &err_, false);
      } else if (p.fd == pidfd_) {
        Reap(false);
      } else if (p.fd == listen_fd_) {
        TakeConnection();
      }
    }
    if (pidfd_ < 0) Reap(false);
    // Once the door has gone, a caller's pty side cannot deliver more than
    // is already buffered; stop waiting on it.
    if (reaped_ && caller_->is_pty_ && caller_->fd_ >= 0) {
      ReadFrom(caller_->fd_, nullptr, true);
      caller_->Hangup();
    }
  }
}

void Door::TakeConnection() {
  if (listen_fd_ >= 0) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    close(listen_fd_);
    listen_fd_ = -1;
    SetNonBlocking(fd);
    caller_->fd_ = fd;
    return;
  }
  // The door's command needs a moment to listen: dial until it answers,
  // resting in poll between the tries, for at most the default timeout.
  const double deadline = NowMs() + kDefaultTimeoutMs;
  while (caller_->fd_ < 0 && NowMs() < deadline) {
    int fd = ConnectToLoopback(dial_port_);
    if (fd >= 0) {
      SetNonBlocking(fd);
      caller_->fd_ = fd;
      return;
    }
    Reap(false);
    if (reaped_) return;
    poll(nullptr, 0, 20);
  }
}

bool Door::WaitForOut(const std::string& text, int timeout_ms) {
  return Pump([&] { return HasText(out_, text); }, timeout_ms);
}

ExitStatus Door::WaitExit(int timeout_ms) {
  if (!start_error_.empty()) {
    ExitStatus s;
    s.timed_out = true;
    return s;
  }
  bool ended = Pump(
      [&] {
        return reaped_ && out_fd_ < 0 && err_fd_ < 0 && caller_->fd_ < 0;
      },
      timeout_ms);
  if (!ended && !reaped_) {
    kill(pid_, SIGKILL);
    Reap(true);
    status_ = ExitStatus();
    status_.timed_out = true;
  }
  return status_;
}

std::string Door::Describe() const {
  std::string s;
  if (!start_error_.empty()) s += "start error: " + start_error_ + "\n";
  s += "door: " + (reaped_ ? status_.Describe() : std::string("still running")) + "\n";
  s += "caller's screen:\n" + caller_->screen().Dump();
  s += "caller received (tail):\n" + Printable(caller_->received()) + "\n";
  s += "stdout (tail):\n" + Printable(out_) + "\n";
  s += "stderr (tail):\n" + Printable(err_) + "\n";
  return s;
}

}  // namespace e2e
