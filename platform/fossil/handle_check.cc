// Checks of inherited descriptors.
#include "platform/fossil/handle_check.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fossil {

bool IsConnectedSocket(int fd) {
  struct stat st;
  // The order matters: st_mode is read only once fstat has filled st.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  sockaddr_storage peer;
  socklen_t length = sizeof peer;
  // A listening or unconnected socket fails here with ENOTCONN; the peer's address is discarded.
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

bool IsOpenTerminal(int fd) {
  return fd >= 0 && isatty(fd) == 1;
}

bool SameOpenFile(int a, int b) {
  if (a < 0 || b < 0) return false;
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace fossil
