// The private tmux pane of the end-to-end tests.
#include "e2e/tmux_pane.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e {

std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool HaveTmux() {
  return system("command -v tmux >/dev/null 2>&1") == 0;
}

namespace {
int g_servers = 0;  // one process may run several panes, one after the other
}  // namespace

Tmux::Tmux()
    : socket_("tavlin-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++g_servers)) {}

Tmux::~Tmux() {
  Run(Base() + " kill-server 2>/dev/null");
  if (!socket_path_.empty()) unlink(socket_path_.c_str());  // tmux leaves it behind
  if (wake_fd_ >= 0) close(wake_fd_);
  if (!fifo_dir_.empty()) {
    unlink((fifo_dir_ + "/pane").c_str());
    rmdir(fifo_dir_.c_str());
  }
}

// -u: the pane is a UTF-8 terminal whatever the locale of the test run.
std::string Tmux::Base() const {
  return "tmux -u -L " + socket_;
}

bool Tmux::Failed(const char* what) {
  start_error_ = std::string(what) + ": " + strerror(errno);
  return false;
}

bool Tmux::Start(const std::string& command, int cols, int rows) {
  std::string cmd = Base() + " -f /dev/null new-session -d -s door -x " + std::to_string(cols) +
                    " -y " + std::to_string(rows) + " " + Quote(command) + " 2>&1";
  start_error_ = Run(cmd);
  socket_path_ = Run(Base() + " display-message -p '#{socket_path}' 2>/dev/null");
  while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  if (!start_error_.empty()) return false;
  // Everything the pane receives is copied into a FIFO, so a wait can block
  // in poll until the pane changes. What tmux took in before the copy began
  // is already in the pane when the first capture looks.
  char dir[] = "/tmp/tavlin-tmux-XXXXXX";
  if (!mkdtemp(dir)) return Failed("mkdtemp");
  fifo_dir_ = dir;
  std::string fifo = fifo_dir_ + "/pane";
  if (mkfifo(fifo.c_str(), 0600) != 0) return Failed("mkfifo");
  wake_fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (wake_fd_ < 0) return Failed("open fifo");
  start_error_ = Run(Base() + " pipe-pane -t door " + Quote("cat >> " + Quote(fifo)) + " 2>&1");
  return start_error_.empty();
}

std::vector<std::string> Tmux::Capture() {
  std::string text = Run(Base() + " capture-pane -p -t door 2>/dev/null");
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    rows.push_back(text.substr(start, at - start));
  }
  return rows;
}

std::string Tmux::Title() { return Format("pane_title"); }

std::string Tmux::Format(const std::string& name) {
  std::string t = Run(Base() + " display-message -p -t door " + Quote("#{" + name + "}") + " 2>/dev/null");
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

void Tmux::Keys(const std::string& keys) {
  Run(Base() + " send-keys -t door -l " + Quote(keys));
}

void Tmux::KeyNames(const std::string& names) { Run(Base() + " send-keys -t door " + names); }

bool Tmux::WaitFor(const std::string& text, int timeout_ms) {
  const std::string wanted = Lower(text);
  return WaitUntil(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
          if (Lower(row).find(wanted) != std::string::npos) return true;
        }
        return false;
      },
      timeout_ms);
}

bool Tmux::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                     int timeout_ms) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool writer_gone = false;
  for (;;) {
    if (done(Capture())) return true;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= timeout_ms || writer_gone || wake_fd_ < 0) return false;
    pollfd p = {wake_fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout_ms - waited)) <= 0) continue;
    char buf[4096];
    ssize_t n;
    while ((n = read(wake_fd_, buf, sizeof buf)) > 0) {
    }
    // No writer left (the pane is gone): nothing more can change; one last
    // look above decides.
    if (n == 0 && !(p.revents & POLLIN)) writer_gone = true;
  }
}

std::string Tmux::Dump() {
  std::string out;
  int n = 1;
  for (const std::string& row : Capture()) out += std::to_string(n++) + "|" + row + "\n";
  return out;
}

}  // namespace e2e
