// Parsing of the connect-back address.
#include "platform/fossil/connect_address.h"

namespace fossil {
namespace {

// Sorts a connect-back address by its punctuation: no colon or bracket means a bare port, a
// leading '[' the bracketed form, anything else a split at the last colon. The caller's struct is
// written only once host and port have both passed.
bool ParsePort(const std::string& text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Five digits at most keep n within 99999, so the sum cannot overflow.
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 65535) return false;
  *port = n;
  return true;
}

bool PlainHost(const std::string& host, bool colon_allowed) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b <= ' ' || b >= 0x7F || c == '[' || c == ']' || c == '/') return false;
    if (c == ':' && !colon_allowed) return false;
  }
  return true;
}

}  // namespace

bool ParseConnectAddress(const std::string& text, ConnectAddress* address) {
  ConnectAddress parsed;
  if (text.find(':') == std::string::npos && text.find('[') == std::string::npos) {
    parsed.host = "127.0.0.1";
    if (!ParsePort(text, &parsed.port)) return false;
  } else if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    // For "[::1]:23" close is 4, the colon must be at 5 and the port starts at 6.
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return false;
    }
    parsed.host = text.substr(1, close - 1);
    if (!PlainHost(parsed.host, true) || parsed.host.find(':') == std::string::npos) return false;
    if (!ParsePort(text.substr(close + 2), &parsed.port)) return false;
  } else {
    // Without a colon the whole text becomes the host, and its '[' makes PlainHost refuse it.
    const size_t colon = text.rfind(':');
    parsed.host = text.substr(0, colon);
    if (!PlainHost(parsed.host, false)) return false;
    if (!ParsePort(text.substr(colon + 1), &parsed.port)) return false;
  }
  *address = parsed;
  return true;
}

}  // namespace fossil
