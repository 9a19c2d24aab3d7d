// Debian's telnet client in a private tmux pane, connected to a loopback
// listener whose accepted socket becomes the door's telnet line: a caller on
// a real UTF-8 terminal, for the end-to-end tests.
#pragma once

#include <string>

#include "e2e/tmux_pane.h"

namespace e2e {

bool HaveTelnet();

class TelnetClient {
 public:
  // Starts the client in a pane of 80 columns and `rows` rows; `before` runs
  // in the pane's shell first (for example printf of a terminal mode).
  bool Connect(int rows, const std::string& before = "");
  ~TelnetClient();
  int line() const { return line_; }
  Tmux& pane() { return tmux_; }
  const std::string& error() const { return error_; }

 private:
  Tmux tmux_;
  int listener_ = -1;
  int line_ = -1;
  std::string error_;
};

}  // namespace e2e
