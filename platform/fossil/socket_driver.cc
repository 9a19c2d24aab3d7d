// The socket and telnet drivers: the caller is on an inherited connected
// socket. With socket:N the BBS already speaks telnet and the bytes pass as
// they are; with telnet:N the door speaks it itself (and learns the caller's
// window size from it).
#include <fcntl.h>

#include "platform/fossil/fd_driver.h"
#include "platform/fossil/telnet.h"

namespace fossil {
namespace {

bool ValidFd(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

constexpr size_t kReplyCap = 2 * FdDriver::kBlockSize;

class SocketDriver : public FdDriver {
 public:
  explicit SocketDriver(int fd) { Attach(LineEnd(fd, false), LineEnd(fd, true)); }
};

class TelnetDriver : public FdDriver {
 public:
  explicit TelnetDriver(int fd) {
    Attach(LineEnd(fd, false), LineEnd(fd, true));
    QueueRaw(codec_.Greeting());
  }

 protected:
  void Received(const uint8_t* data, size_t size) override {
    std::string keys, replies;
    codec_.Decode(data, size, keys, replies);
    AppendInput(keys);
    // A client that floods requests and reads nothing must not grow our
    // buffer without end: past the cap its answers are dropped (it is not
    // reading them anyway).
    if (OutBuffer().size() < kReplyCap) QueueRaw(replies);
  }
  void Encode(uint8_t c) override { codec_.Encode(c, OutBuffer()); }
  // The window size the client reported (NAWS), with a report that has
  // already arrived read first; 0 until one comes.
  int ScreenRows() override {
    LookAtLine();
    return codec_.WindowRows();
  }

 private:
  TelnetCodec codec_;
};

}  // namespace

std::unique_ptr<FdDriver> MakeSocketDriver(int fd) {
  if (!ValidFd(fd)) return nullptr;
  return std::make_unique<SocketDriver>(fd);
}

std::unique_ptr<FdDriver> MakeTelnetDriver(int fd) {
  if (!ValidFd(fd)) return nullptr;
  return std::make_unique<TelnetDriver>(fd);
}

}  // namespace fossil
