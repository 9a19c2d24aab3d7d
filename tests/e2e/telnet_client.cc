// The telnet client's pane and the loopback listener it connects to.
#include "e2e/telnet_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace e2e {

bool HaveTelnet() {
  return system("command -v telnet >/dev/null 2>&1") == 0;
}

// Listens first, then starts telnet in the pane, then accepts. On failure error_ gives the reason,
// except when accept4 fails; open descriptors are left to the destructor.
bool TelnetClient::Connect(int rows, const std::string& before) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port is still 0 at bind, so the system picks a free one and getsockname fetches it for the
  // command.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 1) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    error_ = "listen failed";
    return false;
  }
  // The sleep keeps the pane open after telnet ends.
  const std::string command = (before.empty() ? "" : before + "; ") +
                              "env LANG=C.UTF-8 LC_ALL=C.UTF-8 telnet 127.0.0.1 " +
                              std::to_string(ntohs(addr.sin_port)) + "; sleep 600";
  if (!tmux_.Start(command, 80, rows)) {
    error_ = tmux_.start_error();
    return false;
  }
  // Bounds the wait, since accept4 alone would block for good.
  pollfd p{listener_, POLLIN, 0};
  if (poll(&p, 1, kDefaultTimeoutMs) <= 0) {
    error_ = "the telnet client did not connect";
    return false;
  }
  line_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return line_ >= 0;
}

TelnetClient::~TelnetClient() {
  if (line_ >= 0) close(line_);
  if (listener_ >= 0) close(listener_);
}

}  // namespace e2e
