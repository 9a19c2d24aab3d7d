// One descriptor of the caller's line, read and written without blocking.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fossil {

// How one descriptor of the line is read or written without blocking. A
// socket uses per-call flags; anything else gets an open file description
// of its own with O_NONBLOCK, so the BBS's descriptor keeps its flags.
class LineEnd {
 public:
  LineEnd() = default;
  LineEnd(int fd, bool for_writing);  // prepares fd (not owned)
  // An fd already in non-blocking mode (opened by the driver), used as it is;
  // closed with the LineEnd when owned.
  static LineEnd Direct(int fd, bool owned);
  ~LineEnd();
  LineEnd(LineEnd&& other) noexcept;
  LineEnd& operator=(LineEnd&& other) noexcept;
  LineEnd(const LineEnd&) = delete;
  LineEnd& operator=(const LineEnd&) = delete;

  int fd() const { return fd_; }
  // Like read(2)/write(2), never blocking (-1 with EAGAIN when nothing moves).
  long Read(uint8_t* buf, size_t size);
  long Write(const uint8_t* buf, size_t size);

 private:
  void Release();
  int fd_ = -1;
  bool socket_ = false;
  bool close_ = false;
  int restore_flags_ = -1;  // O_NONBLOCK was set on a shared description
};

// Write calls made on caller lines so far (a test seam for the buffering).
long LineWriteCalls();

}  // namespace fossil
