// A tmux server of our own (a private socket) with one session and one
// pane, for end-to-end tests that look at a real terminal: the pane is read
// back as UTF-8 text rows, keys are typed into it, and a wait blocks in poll
// until the pane receives more.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

// Runs a shell command and returns what it wrote to standard output.
std::string Run(const std::string& command);
// The text in lower case (ASCII letters).
std::string Lower(std::string s);
// The text quoted for sh.
std::string Quote(const std::string& s);

class Tmux {
 public:
  Tmux();
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Starts the pane running `command` (through the shell) at the given size.
  bool Start(const std::string& command, int cols, int rows);
  const std::string& start_error() const { return start_error_; }

  // The pane as UTF-8 text, one line per row.
  std::vector<std::string> Capture();
  std::string Title();
  // One of tmux's format variables of the pane ("keypad_cursor_flag").
  std::string Format(const std::string& name);
  // Types the text into the pane as it stands.
  void Keys(const std::string& keys);
  // Presses keys by tmux's names ("Down", "NPage", "Home"): tmux sends each
  // as the pane's terminal mode asks (application cursor mode or not).
  void KeyNames(const std::string& names);
  // Waits until some row holds the text, in any case: looks at the pane,
  // then blocks until the pane receives more or the deadline passes.
  bool WaitFor(const std::string& text, int timeout_ms = kDefaultTimeoutMs);
  // Waits until the predicate holds for the rows.
  bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                 int timeout_ms = kDefaultTimeoutMs);
  // Every row, numbered: for failure messages.
  std::string Dump();

 private:
  std::string Base() const;
  bool Failed(const char* what);
  std::string socket_;
  std::string socket_path_;
  std::string start_error_;
  std::string fifo_dir_;
  int wake_fd_ = -1;
};

bool HaveTmux();

}  // namespace e2e
