// The append-only file of the usage log: O_APPEND, O_NONBLOCK and O_CLOEXEC,
// a regular file or nothing, one write a line.
#include "platform/dos/append_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace dos {
namespace {

std::string ErrorText(int error) {
  return std::strerror(error);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

AppendFile::~AppendFile() {
  Close();
}

bool AppendFile::Open(const std::string& host_path, std::string* why) {
  Close();
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
  // holding up the call; O_NOCTTY: a terminal named as the log never
  // becomes the door's controlling terminal.
  const int fd = ::open(host_path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0640);
  if (fd < 0) {
    *why = ErrorText(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *why = ErrorText(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = std::string("is ") + KindOf(st.st_mode) + ", not a regular file";
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool AppendFile::Write(const std::string& bytes, std::string* why) {
  if (fd_ < 0) {
    *why = "not open";
    return false;
  }
  // A log at the process's file-size limit (ulimit -f, systemd's
  // LimitFSIZE) would raise SIGXFSZ, whose default kills the door with no
  // exit procedure: for this write it is ignored, so the write fails with
  // EFBIG instead and the call goes on.
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool ignoring = ::sigaction(SIGXFSZ, &ignore, &saved) == 0;
  // One write, never a second for the rest: a line split over two writes
  // could be interleaved with another door's.
  const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
  const int error = errno;
  if (ignoring) ::sigaction(SIGXFSZ, &saved, nullptr);
  errno = error;
  if (n < 0) {
    *why = ErrorText(errno);
    return false;
  }
  if (static_cast<size_t>(n) != bytes.size()) {
    *why = "only " + std::to_string(n) + " of " + std::to_string(bytes.size()) + " bytes written";
    return false;
  }
  return true;
}

void AppendFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string AppendProblem(const std::string& host_path) {
  struct stat st;
  if (::stat(host_path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      return std::string("is ") + KindOf(st.st_mode) + ", not a regular file";
    if (::access(host_path.c_str(), W_OK) != 0) return ErrorText(errno);
    return std::string();
  }
  if (errno == ENOTDIR) return "a name on its path is a file, not a directory";
  if (errno != ENOENT) return ErrorText(errno);
  // Not there: the door creates it in its directory, which must exist and
  // take a new file.
  const size_t slash = host_path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : host_path.substr(0, slash);
  if (::stat(dir.c_str(), &st) != 0) {
    return errno == ENOENT ? "its directory " + dir + " does not exist" : ErrorText(errno);
  }
  if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return "cannot create a file in " + dir + " (" + ErrorText(errno) + ")";
  }
  return std::string();
}

}  // namespace dos
