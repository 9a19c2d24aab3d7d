// Checked file operations over host files: text readers and writers, record
// files, whole-file reads, rename and delete (atomic replacement is in
// replace.cc). Every failure raises the run-time error of the errno table; a
// test can inject a failure into the n-th operation.
#include "platform/dos/files.h"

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
#include "platform/dos/file_ops.h"
#include "platform/dos/paths.h"

namespace dos {

using namespace fileops;  // NOLINT: the primitives this file is made of

namespace {

// Small: a reader is opened per file, and a line-by-line display gains
// nothing from bigger reads.
constexpr size_t kReadBuffer = 8 * 1024;
constexpr size_t kWriteBuffer = 8 * 1024;
constexpr uint8_t kCtrlZ = 26;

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

}  // namespace dos
