// One descriptor of the caller's line, read and written without blocking
// and without changing the flags of the description the BBS shares; it also
// counts the writes made on caller lines.
#include "platform/fossil/line_end.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace fossil {
namespace {

long g_write_calls = 0;

bool IsPtyMaster(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 5 && minor(st.st_rdev) == 2;
}

}  // namespace

long LineWriteCalls() { return g_write_calls; }

LineEnd::LineEnd(int fd, bool for_writing) : fd_(fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    fd_ = -1;
    return;
  }
  if (S_ISSOCK(st.st_mode)) {
    socket_ = true;
    return;
  }
  if (S_ISREG(st.st_mode)) return;  // a file never blocks
  // A description of our own: O_NONBLOCK then cannot leak to the BBS, which
  // shares the inherited one. (Reopening the pty multiplexer would make a
  // new pty, so it keeps the shared description.)
  if (!IsPtyMaster(st)) {
    char path[40];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int mine = open(path, (for_writing ? O_WRONLY : O_RDONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (mine >= 0) {
      fd_ = mine;
      close_ = true;
      return;
    }
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
    restore_flags_ = flags;
  }
}

LineEnd LineEnd::Direct(int fd, bool owned) {
  LineEnd end;
  end.fd_ = fd;
  end.close_ = owned;
  return end;
}

LineEnd::~LineEnd() { Release(); }

LineEnd::LineEnd(LineEnd&& other) noexcept { *this = std::move(other); }

LineEnd& LineEnd::operator=(LineEnd&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    socket_ = other.socket_;
    close_ = other.close_;
    restore_flags_ = other.restore_flags_;
    other.fd_ = -1;
    other.close_ = false;
    other.restore_flags_ = -1;
  }
  return *this;
}

void LineEnd::Release() {
  if (fd_ >= 0 && restore_flags_ >= 0) fcntl(fd_, F_SETFL, restore_flags_);
  if (fd_ >= 0 && close_) close(fd_);
  fd_ = -1;
  close_ = false;
  restore_flags_ = -1;
}

long LineEnd::Read(uint8_t* buf, size_t size) {
  for (;;) {
    ssize_t n = socket_ ? recv(fd_, buf, size, MSG_DONTWAIT) : read(fd_, buf, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

long LineEnd::Write(const uint8_t* buf, size_t size) {
  for (;;) {
    ++g_write_calls;
    ssize_t n = socket_ ? send(fd_, buf, size, MSG_DONTWAIT | MSG_NOSIGNAL) : write(fd_, buf, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

}  // namespace fossil
