// No injection into the sysop's terminal: the door runs under VX_LOCAL=tty
// inside a tmux pane larger than the door's 80x25 screen, for a caller whose
// name, city and topic file hold an OSC title change, a clear screen, a
// cursor jump and a DCS. The pane's title and contents are read back from
// tmux: the title stays the sysop's, nothing lands outside the door's screen,
// and the caller's bytes show as glyphs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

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

// A tmux server of our own (a private socket), one session, one pane.
class Tmux {
 public:
  Tmux() : socket_("tavlin-e2e-" + std::to_string(getpid())) {}
  ~Tmux() {
    Run(Base() + " kill-server 2>/dev/null");
    if (!socket_path_.empty()) unlink(socket_path_.c_str());  // tmux leaves it behind
    if (wake_fd_ >= 0) close(wake_fd_);
    if (!fifo_dir_.empty()) {
      unlink((fifo_dir_ + "/pane").c_str());
      rmdir(fifo_dir_.c_str());
    }
  }

  bool Start(const std::string& command, int cols, int rows) {
    std::string cmd = Base() + " -f /dev/null new-session -d -s door -x " + std::to_string(cols) +
                      " -y " + std::to_string(rows) + " " + Quote(command) + " 2>&1";
    start_error_ = Run(cmd);
    socket_path_ = Run(Base() + " display -p '#{socket_path}' 2>/dev/null");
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
  const std::string& start_error() const { return start_error_; }

  // The pane as UTF-8 text, one line per row.
  std::vector<std::string> Capture() {
    std::string text = Run(Base() + " capture-pane -p -t door 2>/dev/null");
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
      rows.push_back(text.substr(start, at - start));
    }
    return rows;
  }
  std::string Title() {
    std::string t = Run(Base() + " display -p -t door '#{pane_title}' 2>/dev/null");
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  }
  void Keys(const std::string& keys) { Run(Base() + " send-keys -t door -l " + Quote(keys)); }

  // Waits until some row holds the text, in any case: looks at the pane,
  // then blocks until the pane receives more or the deadline passes.
  bool WaitFor(const std::string& text, int timeout_ms = kDefaultTimeoutMs) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool writer_gone = false;
    for (;;) {
      for (const std::string& row : Capture()) {
        if (Lower(row).find(Lower(text)) != std::string::npos) return true;
      }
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
      // No writer left (the pane is gone): nothing more can change; one
      // last look above decides.
      if (n == 0 && !(p.revents & POLLIN)) writer_gone = true;
    }
  }
  std::string Dump() {
    std::string out;
    int n = 1;
    for (const std::string& row : Capture()) out += std::to_string(n++) + "|" + row + "\n";
    return out;
  }

 private:
  std::string Base() const { return "tmux -L " + socket_; }
  std::string socket_;
  bool Failed(const char* what) {
    start_error_ = std::string(what) + ": " + strerror(errno);
    return false;
  }
  std::string socket_path_;
  std::string start_error_;
  std::string fifo_dir_;
  int wake_fd_ = -1;
};

// Display columns of a UTF-8 row: every code point counts one (the glyphs
// of code page 437 are all one column wide).
size_t Columns(const std::string& row) {
  size_t n = 0;
  for (unsigned char c : row) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

::testing::AssertionResult NothingOutsideTheDoorScreen(Tmux& tmux) {
  std::vector<std::string> rows = tmux.Capture();
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string row = rows[r];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (r >= 25 && !row.empty() && row.find("DOOR-ENDED") == std::string::npos) {
      return ::testing::AssertionFailure() << "row " << r + 1 << " outside the door's screen holds \""
                                           << row << "\"\n"
                                           << tmux.Dump();
    }
    if (Columns(row) > 80) {
      return ::testing::AssertionFailure() << "row " << r + 1 << " reaches past column 80\n"
                                           << tmux.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

bool HaveTmux() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TEST(NoInjection, HostileCallerBytesNeverControlTheSysopTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.port = "COM0";  // the sysop's own console: a local run
  dorinfo.caller_first = "EVIL\x1b]0;PWNED\x07";
  dorinfo.caller_last = "X\x1b[2J";
  dorinfo.city = "\x1b[28;90HJUMPED\x1bP+q544e\x1b\\TOWN";
  bbs.WriteStandardSet(dorinfo);
  bbs.WriteTopic("HOSTILE",
                 "Before the sequences\r\n"
                 "\x1b]2;FILETITLE\x07title\r\n"
                 "\x1bPtmux;\x1b\x1b]2;DCSTITLE\x07\x1b\\passthrough\r\n"
                 "\x1b]0;ZAP\x1b\\st-ended\r\n"
                 "END OF HOSTILE\r\n");

  // The shell sets the sysop's title, runs the door, then says how it ended
  // and keeps the pane open for reading.
  std::string command = "cd " + Quote(bbs.root()) + " && printf '\\033]2;SYSOP-TITLE\\007' && " +
                        "env -u VX_FOSSIL VX_LOCAL=tty " + Quote(TAVLIN_BINARY) +
                        " HOSTILE; echo DOOR-ENDED-$?; sleep 600";
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(command, 100, 30)) << tmux.start_error();

  // The topic in the viewer: the file's sequences have been through.
  ASSERT_TRUE(tmux.WaitFor("END OF HOSTILE")) << tmux.Dump();
  EXPECT_EQ(tmux.Title(), "SYSOP-TITLE");
  EXPECT_TRUE(NothingOutsideTheDoorScreen(tmux));

  // Back to the menu: the status line shows the caller's name and city.
  tmux.Keys("T");
  ASSERT_TRUE(tmux.WaitFor("Topic number 1")) << tmux.Dump();
  ASSERT_TRUE(tmux.WaitFor("town")) << tmux.Dump();
  EXPECT_EQ(tmux.Title(), "SYSOP-TITLE");
  EXPECT_TRUE(NothingOutsideTheDoorScreen(tmux));
  std::string screen = Lower(tmux.Dump());
  // The sequences are shown as text: the cursor jump's parameters stand
  // right before the word it would have moved, inside the door's screen.
  EXPECT_NE(screen.find("[28;90hjumped"), std::string::npos) << tmux.Dump();
  EXPECT_NE(screen.find("]0;pwned"), std::string::npos) << tmux.Dump();
  EXPECT_NE(screen.find("topic number 1"), std::string::npos) << "the screen was cleared";

  // Leaving: the terminal is the shell's again, with the exit message kept.
  tmux.Keys("E");
  ASSERT_TRUE(tmux.WaitFor("Are you sure")) << tmux.Dump();
  tmux.Keys("Y");
  ASSERT_TRUE(tmux.WaitFor("DOOR-ENDED-0")) << tmux.Dump();
  EXPECT_TRUE(tmux.WaitFor("Normal Termination")) << tmux.Dump();
  EXPECT_EQ(tmux.Title(), "SYSOP-TITLE");
}

}  // namespace
}  // namespace e2e
