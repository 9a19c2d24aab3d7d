// Checked file operations over host files: text readers and writers, record
// files, whole-file reads and atomic replacement, rename and delete. Every
// failure raises the run-time error of the errno table; a test can inject a
// failure into the n-th operation.
#include "platform/dos/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/errors.h"
#include "platform/dos/exit.h"
#include "platform/dos/file_in_hand.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

// Small: a reader is opened per file, and a line-by-line display gains
// nothing from bigger reads.
constexpr size_t kReadBuffer = 8 * 1024;
constexpr size_t kWriteBuffer = 8 * 1024;
constexpr uint8_t kCtrlZ = 26;

int g_fault_at = 0;
int g_fault_error = 0;
int g_operations = 0;

[[noreturn]] void Fail(int number, int line) {
  RunError(number, SourceFileNumber(__FILE__), static_cast<uint16_t>(line));
}

#define FAIL(n) Fail((n), __LINE__)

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

#define CHECK_FAULT()                      \
  do {                                     \
    if (int injected_ = InjectedFault()) { \
      FAIL(injected_);                     \
    }                                      \
  } while (0)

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

std::string Resolve(const std::string& path, int line, bool exact_name = false) {
  std::string host;
  int error = 0;
  if (!ResolvePath(path, &host, &error, exact_name)) Fail(error ? error : kErrPathNotFound, line);
  if (host.empty()) Fail(kErrFileNotFound, line);
  return host;
}

enum class Kind { kReadRegular, kWriteAny };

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

}  // namespace

// ---- TextReader ----------------------------------------------------------

std::unique_ptr<TextReader> TextReader::Open(const std::string& path) {
  OpeningFile opening(path);
  std::string host = Resolve(path, __LINE__);
  opening.ResolvedTo(host);
  std::unique_ptr<TextReader> reader(new TextReader());
  reader->fd_ = OpenHost(host, O_RDONLY, Kind::kReadRegular, __LINE__);
  reader->buf_.resize(kReadBuffer);
  reader->token_ = FileOpened(host, &reader->line_);
  return reader;
}

TextReader::~TextReader() {
  if (fd_ >= 0) close(fd_);
  if (token_) FileClosed(token_);
}

// A line is begun by its first byte, so an error raised while a line is
// read names that line; the LF of a CR LF begins none.
int TextReader::Take() {
  const int c = buf_[pos_++];
  if (c == '\n' && after_cr_) {
    after_cr_ = false;
    return c;
  }
  if (at_line_start_) ++line_;
  at_line_start_ = c == '\n' || c == '\r';
  after_cr_ = c == '\r';
  return c;
}

bool TextReader::Fill() {
  if (eof_) return false;
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  ssize_t n;
  do {
    n = read(fd_, buf_.data(), buf_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    int err = errno;
    FAIL(RunTimeErrorFromErrno(err, FileOp::kRead));
  }
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  if (n == 0) eof_ = true;
  return n > 0;
}

bool TextReader::Eof() {
  if (pos_ >= len_ && !Fill()) return true;
  if (buf_[pos_] == kCtrlZ) {
    eof_ = true;  // nothing after a Ctrl-Z is text
    pos_ = len_ = 0;
    return true;
  }
  return false;
}

int TextReader::Peek() {
  return Eof() ? -1 : buf_[pos_];
}

int TextReader::Get() {
  return Eof() ? -1 : Take();
}

std::string TextReader::ReadLine(size_t max) {
  std::string line;
  while (!Eof()) {
    int c = Take();
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Take();
      break;
    }
    if (line.size() < max) line += static_cast<char>(c);
  }
  return line;
}

void TextReader::Close() {
  if (fd_ >= 0) close(fd_);
  if (token_) FileClosed(token_);
  token_ = 0;
  fd_ = -1;
  eof_ = true;
  pos_ = len_ = 0;
}

// ---- TextWriter ----------------------------------------------------------

std::unique_ptr<TextWriter> TextWriter::Create(const std::string& path) {
  std::string host = Resolve(path, __LINE__);
  std::unique_ptr<TextWriter> writer(new TextWriter());
  writer->fd_ = OpenHost(host, O_WRONLY | O_CREAT | O_TRUNC, Kind::kWriteAny, __LINE__);
  return writer;
}

std::unique_ptr<TextWriter> TextWriter::Append(const std::string& path) {
  std::string host = Resolve(path, __LINE__);
  std::unique_ptr<TextWriter> writer(new TextWriter());
  writer->fd_ = OpenHost(host, O_WRONLY | O_APPEND, Kind::kWriteAny, __LINE__);
  // A text file may end in a Ctrl-Z; text appended after it could never be
  // read, so that one byte goes when it is the very last. Nothing else is
  // ever removed: the file may be another program's log reached through a
  // link. The byte is read through a second descriptor (the writer's is
  // write-only) that must reach the same file.
  struct stat st;
  if (fstat(writer->fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    int rfd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (rfd >= 0) {
      struct stat rst;
      uint8_t last = 0;
      const bool same = fstat(rfd, &rst) == 0 && rst.st_dev == st.st_dev && rst.st_ino == st.st_ino;
      const bool ctrl_z = same && pread(rfd, &last, 1, st.st_size - 1) == 1 && last == kCtrlZ;
      close(rfd);
      if (ctrl_z && ftruncate(writer->fd_, st.st_size - 1) < 0) {
        int err = errno;
        FAIL(RunTimeErrorFromErrno(err, FileOp::kWrite));
      }
    }
  }
  return writer;
}

TextWriter::~TextWriter() {
  if (fd_ < 0) return;
  // Best effort only: a destructor cannot raise, and the checked way out is Close.
  size_t off = 0;
  while (off < pending_.size()) {
    ssize_t n = write(fd_, pending_.data() + off, pending_.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
  close(fd_);
}

void TextWriter::Write(const std::string& text) {
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  pending_ += text;
  if (pending_.size() >= kWriteBuffer) {
    std::string out;
    out.swap(pending_);
    WriteAll(fd_, reinterpret_cast<const uint8_t*>(out.data()), out.size(), __LINE__);
  }
}

void TextWriter::WriteLine(const std::string& text) {
  Write(text + "\r\n");
}

void TextWriter::Flush() {
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  std::string out;
  out.swap(pending_);
  if (!out.empty()) {
    WriteAll(fd_, reinterpret_cast<const uint8_t*>(out.data()), out.size(), __LINE__);
  }
  SyncFd(fd_, true, __LINE__);
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  int fd = fd_;
  fd_ = -1;
  CloseChecked(fd, __LINE__);
}

// ---- RecordFile ----------------------------------------------------------

std::unique_ptr<RecordFile> RecordFile::Open(const std::string& path, size_t record_size,
                                             OpenMode mode) {
  OpeningFile opening(path);
  std::string host = Resolve(path, __LINE__);
  opening.ResolvedTo(host);
  if (record_size == 0) FAIL(kErrRangeCheck);
  std::unique_ptr<RecordFile> file(new RecordFile());
  const int flags = mode == OpenMode::kReadWrite  ? O_RDWR
                    : mode == OpenMode::kReadOnly ? O_RDONLY
                                                  : O_RDONLY | O_NOFOLLOW;
  file->fd_ = OpenHost(host, flags, Kind::kReadRegular, __LINE__);
  file->record_size_ = record_size;
  file->token_ = FileOpened(host, nullptr);
  return file;
}

std::unique_ptr<RecordFile> RecordFile::Create(const std::string& path, size_t record_size) {
  std::string host = Resolve(path, __LINE__);
  if (record_size == 0) FAIL(kErrRangeCheck);
  std::unique_ptr<RecordFile> file(new RecordFile());
  file->fd_ = OpenHost(host, O_RDWR | O_CREAT | O_TRUNC, Kind::kReadRegular, __LINE__);
  file->record_size_ = record_size;
  return file;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) close(fd_);
  if (token_) FileClosed(token_);
}

uint64_t RecordFile::RecordCount() {
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  struct stat st;
  if (fstat(fd_, &st) < 0) {
    int err = errno;
    FAIL(RunTimeErrorFromErrno(err, FileOp::kRead));
  }
  return static_cast<uint64_t>(st.st_size) / record_size_;
}

// The end is where the bytes end: a trailing partial record is still ahead,
// so reading it raises the short-read error instead of passing unnoticed.
bool RecordFile::Eof() {
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  struct stat st;
  if (fstat(fd_, &st) < 0) {
    int err = errno;
    FAIL(RunTimeErrorFromErrno(err, FileOp::kRead));
  }
  return pos_ * record_size_ >= static_cast<uint64_t>(st.st_size);
}

void RecordFile::Seek(uint64_t record) {
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  pos_ = record;
}

void RecordFile::Read(uint8_t* record) {
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  size_t got = ReadAt(fd_, record, record_size_, pos_ * record_size_, __LINE__);
  if (got < record_size_) FAIL(kErrReadPastEof);
  ++pos_;
}

void RecordFile::Write(const uint8_t* record) {
  if (fd_ < 0) FAIL(kErrFileNotOpen);
  CHECK_FAULT();
  WriteAt(fd_, record, record_size_, pos_ * record_size_, __LINE__);
  ++pos_;
}

void RecordFile::Close() {
  if (token_) FileClosed(token_);
  token_ = 0;
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  CloseChecked(fd, __LINE__);
}

// ---- Whole files ---------------------------------------------------------

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  // Being read from the start to the end: the file in hand throughout.
  OpeningFile opening(path);
  std::string host = Resolve(path, __LINE__);
  opening.ResolvedTo(host);
  int fd = OpenHost(host, O_RDONLY, Kind::kReadRegular, __LINE__);
  std::vector<uint8_t> data;
  uint8_t chunk[kWriteBuffer];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      FAIL(RunTimeErrorFromErrno(err, FileOp::kRead));
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  close(fd);
  return data;
}

FileHead ReadFileHead(const std::string& path, size_t limit, bool own_file) {
  std::string host = Resolve(path, __LINE__);
  int fd = OpenHost(host, O_RDONLY | (own_file ? O_NOFOLLOW : 0), Kind::kReadRegular, __LINE__);
  FileHead head;
  struct stat st;
  if (fstat(fd, &st) < 0) {
    int err = errno;
    close(fd);
    FAIL(RunTimeErrorFromErrno(err, FileOp::kRead));
  }
  head.size = static_cast<uint64_t>(st.st_size);
  head.owner = FileOwnership{true, st.st_uid, st.st_gid, static_cast<uint32_t>(st.st_mode & 07777)};
  head.bytes.resize(limit);
  try {
    head.bytes.resize(ReadAt(fd, head.bytes.data(), limit, 0, __LINE__));
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return head;
}

namespace {

mode_t CreateMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives the new file its group, then its owner (each alone: a program that
// may not give a file away may still give it one of its groups), then its
// mode, last because a change of owner clears the set-id bits. Answers
// whether the file has the owner asked for.
bool SetOwnership(int fd, mode_t mode, const FileOwnership* keep) {
  if (keep && keep->known) {
    if (fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(keep->gid)) < 0) {
      // Left in the program's own group.
    }
    if (fchown(fd, static_cast<uid_t>(keep->uid), static_cast<gid_t>(-1)) < 0) {
      // Left the program's: the caller says so where it matters.
    }
  }
  fchmod(fd, mode);
  if (!keep || !keep->known) return true;
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_uid == static_cast<uid_t>(keep->uid);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         const ReplaceOptions& options) {
  std::string host = Resolve(path, __LINE__, options.exact_name);
  if (host.back() == '/') FAIL(kErrAccessDenied);
  // The mode of what is replaced: an own file's entry as it is (a link or
  // anything else that is not a plain file gives none); otherwise a symbolic
  // link stays a link and the file it points to is replaced.
  bool have_mode = false;
  mode_t mode = 0;
  struct stat st;
  if (options.own_file) {
    if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      mode = st.st_mode & 07777;
      have_mode = true;
    }
  } else {
    if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      char real[4096];
      if (realpath(host.c_str(), real)) host = real;
    }
    if (stat(host.c_str(), &st) == 0) {
      mode = st.st_mode & 07777;
      have_mode = true;
    }
  }
  if (options.keep && options.keep->known && (!have_mode || !options.own_file)) {
    mode = static_cast<mode_t>(options.keep->mode);
    have_mode = true;
  }
  if (!have_mode) mode = CreateMode();

  const std::string dir = ParentOf(host);
  size_t slash = host.rfind('/');
  const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  std::string tmpl = (dir == "/" ? "/" : dir + "/") + "." + base + ".XXXXXX";

  CHECK_FAULT();
  int fd = mkostemp(&tmpl[0], O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    FAIL(ErrorFor(err, FileOp::kOpen, tmpl));
  }
  const bool owner_kept = SetOwnership(fd, mode, options.keep);
  try {
    WriteAll(fd, data.data(), data.size(), __LINE__);
    SyncFd(fd, false, __LINE__);
    int tmp = fd;
    fd = -1;
    CloseChecked(tmp, __LINE__);
    CHECK_FAULT();
    // rename replaces the entry itself: a link under an own file's name is
    // replaced, never written through.
    if (rename(tmpl.c_str(), host.c_str()) < 0) {
      int err = errno;
      FAIL(ErrorFor(err, FileOp::kWrite, host));
    }
  } catch (...) {
    if (fd >= 0) close(fd);
    unlink(tmpl.c_str());
    throw;
  }
  // The rename itself is made durable by syncing the directory; a directory
  // that cannot be synced leaves the file in place all the same.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return owner_kept;
}

namespace {

bool IsLeftoverOf(const std::string& entry, const std::string& name) {
  // "." + name + "." + six characters of mkstemp's alphabet.
  if (entry.size() != name.size() + 8 || entry[0] != '.' || entry[name.size() + 1] != '.') {
    return false;
  }
  if (!SameCaseBlind(entry.substr(1, name.size()), name)) return false;
  for (size_t i = name.size() + 2; i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> RemoveReplacementLeftovers(const std::string& directory,
                                                    const std::vector<std::string>& names) {
  std::vector<std::string> removed;
  std::string host;
  if (!ResolvePath(directory, &host, nullptr)) return removed;
  if (host.empty()) host = ".";
  if (host.back() != '/') host += '/';
  DIR* d = opendir(host.c_str());
  if (!d) return removed;
  std::vector<std::string> found;
  while (dirent* e = readdir(d)) {
    const std::string entry = e->d_name;
    for (const std::string& name : names) {
      if (IsLeftoverOf(entry, name)) found.push_back(entry);
    }
  }
  closedir(d);
  for (const std::string& entry : found) {
    struct stat st;
    const std::string path = host + entry;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) {
      removed.push_back(entry);
    }
  }
  return removed;
}

void RenameFile(const std::string& from, const std::string& to) {
  std::string src = Resolve(from, __LINE__);
  std::string dst = Resolve(to, __LINE__);
  CHECK_FAULT();
  struct stat st;
  if (lstat(src.c_str(), &st) < 0) {
    int err = errno;
    FAIL(ErrorFor(err, FileOp::kOpen, src));
  }
  // DOS never renames over an existing name; the kernel checks it in the
  // same step where the file system can.
  int r = renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
  if (r < 0 && (errno == EINVAL || errno == ENOSYS)) {
    if (lstat(dst.c_str(), &st) == 0) FAIL(kErrAccessDenied);
    r = rename(src.c_str(), dst.c_str());
  }
  if (r < 0) {
    int err = errno;
    FAIL(ErrorFor(err, FileOp::kWrite, dst));
  }
}

void DeleteFile(const std::string& path) {
  std::string host = Resolve(path, __LINE__);
  CHECK_FAULT();
  if (unlink(host.c_str()) < 0) {
    int err = errno;
    FAIL(ErrorFor(err, FileOp::kOpen, host));
  }
}

bool IsDirectory(const std::string& path) {
  std::string host;
  if (!ResolvePath(path, &host, nullptr) || host.empty()) return false;
  return IsDir(host);
}

void InjectFileFault(int n, int error_number) {
  g_fault_at = n > 0 ? n : 0;
  g_fault_error = error_number;
  g_operations = 0;
}

int FileOperationCount() {
  return g_operations;
}

}  // namespace dos
