// A file many doors append lines to at once (the usage log): opened for
// appending without blocking, refused unless it is a regular file, and each
// line handed over in a single write, so lines from doors on other nodes
// never tear or interleave on a local file system.
#pragma once

#include <string>

namespace dos {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens the file at a host path for appending, creating it (mode 0640
  // under the umask) when it is not there. Never blocks: a FIFO nobody
  // reads, or any file that is not a regular one (a FIFO, a device, a
  // directory), is refused. False with *why set to one line.
  bool Open(const std::string& host_path, std::string* why);
  // Writes the bytes in one write(2). False with *why set when the write
  // failed or wrote only part of them.
  bool Write(const std::string& bytes, std::string* why);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Why the file at a host path could not be appended to, or "" when it can:
// a directory, a missing directory, a file that is not a regular one, no
// permission. Looks only; creates and changes nothing.
std::string AppendProblem(const std::string& host_path);

}  // namespace dos
