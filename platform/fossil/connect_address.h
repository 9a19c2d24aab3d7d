// The address of a connect-back socket, as --connect and VX_FOSSIL=tcp:
// give it: PORT (on 127.0.0.1), HOST:PORT or [IPv6]:PORT. A pure parser with
// no I/O, so the command line can check the text before anything runs.
#pragma once

#include <string>

namespace fossil {

struct ConnectAddress {
  std::string host;  // a name, an IPv4 address or an IPv6 address without brackets
  int port = 0;      // 1..65535
};

// False when the text is none of the three forms, the port is not a whole
// number from 1 to 65535, or the host is empty or holds a blank, a control
// byte or (outside brackets) a colon.
bool ParseConnectAddress(const std::string& text, ConnectAddress* address);

}  // namespace fossil
