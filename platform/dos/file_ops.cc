// The checked primitives the file operations are made of: resolving a path
// text, opening a host file, writing, syncing and closing with the run-time
// error of a failure, and the count of operations a test can make fail.
#include "platform/dos/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/exit.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

int g_fault_at = 0;
int g_fault_error = 0;
int g_operations = 0;

}  // namespace

namespace fileops {
void Fail(int number, int line) {
  RunError(number, SourceFileNumber(__FILE__), static_cast<uint16_t>(line));
}


// Counts one operation that can be made to fail; the injected error number
// when this is the one, else 0.
int InjectedFault() {
  ++g_operations;
  if (g_fault_at > 0 && g_operations == g_fault_at) {
    g_fault_at = 0;
    return g_fault_error;
  }
  return 0;
}


std::string ParentOf(const std::string& host) {
  std::string p = host;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool IsDir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The run-time error for a failed call on host path: a missing name is "file
// not found" while its directory exists and "path not found" when not.
int ErrorFor(int err, FileOp op, const std::string& host) {
  if (err == ENOENT && !IsDir(ParentOf(host))) return kErrPathNotFound;
  return RunTimeErrorFromErrno(err, op);
}

std::string Resolve(const std::string& path, int line, bool exact_name) {
  std::string host;
  int error = 0;
  if (!ResolvePath(path, &host, &error, exact_name)) Fail(error ? error : kErrPathNotFound, line);
  if (host.empty()) Fail(kErrFileNotFound, line);
  return host;
}


// Opens a host file; readers accept regular files only (a pipe or a device
// could block or never end), writers also devices such as /dev/null.
int OpenHost(const std::string& host, int flags, Kind kind, int line) {
  if (int injected = InjectedFault()) Fail(injected, line);
  int fd;
  do {
    fd = open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int err = errno;
    Fail(ErrorFor(err, FileOp::kOpen, host), line);
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && kind == Kind::kReadRegular) ok = S_ISREG(st.st_mode);
  if (ok && kind == Kind::kWriteAny) ok = S_ISREG(st.st_mode) || S_ISCHR(st.st_mode);
  if (!ok) {
    close(fd);
    Fail(kErrAccessDenied, line);
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

void WriteAll(int fd, const uint8_t* data, size_t len, int line) {
  CHECK_FAULT();
  while (len > 0) {
    ssize_t n = write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      Fail(RunTimeErrorFromErrno(err, FileOp::kWrite), line);
    }
    if (n == 0) Fail(kErrDiskWrite, line);
    data += n;
    len -= static_cast<size_t>(n);
  }
}

// fsync; a device that cannot be synced (EINVAL, EROFS on a special file) has
// nothing to lose.
void SyncFd(int fd, bool special_ok, int line) {
  CHECK_FAULT();
  int r;
  do {
    r = fsync(fd);
  } while (r < 0 && errno == EINTR);
  if (r < 0 && !(special_ok && (errno == EINVAL || errno == EROFS))) {
    int err = errno;
    Fail(RunTimeErrorFromErrno(err, FileOp::kWrite), line);
  }
}

void CloseChecked(int fd, int line) {
  if (close(fd) < 0 && errno != EINTR) {
    int err = errno;
    Fail(RunTimeErrorFromErrno(err, FileOp::kWrite), line);
  }
}

// Writes all len bytes at offset.
void WriteAt(int fd, const uint8_t* data, size_t len, uint64_t offset, int line) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = pwrite(fd, data + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      Fail(RunTimeErrorFromErrno(err, FileOp::kWrite), line);
    }
    if (n == 0) Fail(kErrDiskWrite, line);
    done += static_cast<size_t>(n);
  }
}

// Reads up to len bytes at offset; fewer only at the end of the file.
size_t ReadAt(int fd, uint8_t* data, size_t len, uint64_t offset, int line) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd, data + got, len - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      Fail(RunTimeErrorFromErrno(err, FileOp::kRead), line);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace fileops

void InjectFileFault(int n, int error_number) {
  g_fault_at = n > 0 ? n : 0;
  g_fault_error = error_number;
  g_operations = 0;
}

int FileOperationCount() {
  return g_operations;
}

}  // namespace dos
