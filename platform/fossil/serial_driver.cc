// The serial driver: COM1-COM4 are /dev/ttyS0-3, or the devices VX_COM1 to
// VX_COM4 name, or a line the host opened and handed over as a descriptor.
// The line is opened when the door opens its port, kept at the
// speed the BBS set, in raw mode, and left connected when the door ends (no
// hang-up on close): the BBS takes the caller back.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/dos/env.h"
#include "platform/fossil/fd_driver.h"

namespace fossil {
namespace {

// Output the serial queue may hold before the driver reports no room, so
// that a caller's stop key takes effect without a long tail of old output.
constexpr int kSerialQueueLimit = 2048;
// How often a wait looks at DCD on a line that reports no hang-up itself.
constexpr int kCarrierLookMs = 1000;

class SerialDriver : public FdDriver {
 public:
  SerialDriver() = default;
  // A line the host already opened: it serves every port number.
  explicit SerialDriver(int handle) : handle_(handle) {}
  ~SerialDriver() override { Restore(); }

 protected:
  bool OpenLine(uint16_t port) override {
    if (handle_ >= 0) return OpenHandle();
    if (port > 3) return false;
    if (fd_ >= 0 && port == port_) return true;
    std::string path = dos::GetEnv("VX_COM" + std::to_string(port + 1));
    if (path.empty()) path = "/dev/ttyS" + std::to_string(port);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct termios saved;
    if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
      close(fd);
      return false;
    }
    MakeRaw(fd, saved);
    Restore();
    Attach(LineEnd::Direct(fd, true), LineEnd::Direct(fd, false));
    fd_ = fd;
    port_ = port;
    saved_ = saved;
    // The kit sets flow control at start-up, before any port is open: the
    // mode it asked for is put on the line now.
    if (flow_mode_ >= 0) ApplyFlowControl();
    return true;
  }

  // The host's own descriptor: set up once, never closed by the door.
  bool OpenHandle() {
    if (fd_ >= 0) return true;
    struct termios saved;
    if (!isatty(handle_) || tcgetattr(handle_, &saved) != 0) return false;
    MakeRaw(handle_, saved);
    Attach(LineEnd(handle_, false), LineEnd(handle_, true));
    fd_ = handle_;
    saved_ = saved;
    if (flow_mode_ >= 0) ApplyFlowControl();
    return true;
  }

  static void MakeRaw(int fd, const struct termios& saved) {
    struct termios raw = saved;
    cfmakeraw(&raw);  // keeps the speed the BBS set
    raw.c_cflag |= CREAD;
    raw.c_cflag &= ~HUPCL;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
  }

  bool CarrierLine() override {
    int bits = 0;
    if (fd_ < 0) return false;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) return true;  // no modem lines (a pty)
    return (bits & TIOCM_CAR) != 0;
  }

  // With CLOCAL set the tty ignores the modem lines: a lost DCD ends no read
  // and wakes no poll, so the waits look at the carrier once a second.
  int CarrierLookMs() const override {
    struct termios t;
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return -1;
    return (t.c_cflag & CLOCAL) ? kCarrierLookMs : -1;
  }

  bool LineHasRoom() override {
    int queued = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0) return true;
    return queued < kSerialQueueLimit;
  }

  void SetFlowControl(uint8_t mode) override {
    flow_mode_ = mode;
    ApplyFlowControl();
  }

 private:
  // Bit 1: CTS/RTS; bit 0: XON/XOFF on what we send; bit 3: on what we
  // receive (the FOSSIL function 0x0F mode byte).
  void ApplyFlowControl() {
    struct termios t;
    if (fd_ < 0 || flow_mode_ < 0 || tcgetattr(fd_, &t) != 0) return;
    const int mode = flow_mode_;
    if (mode & 0x02) {
      t.c_cflag |= CRTSCTS;
    } else {
      t.c_cflag &= ~CRTSCTS;
    }
    if (mode & 0x01) {
      t.c_iflag |= IXON;
    } else {
      t.c_iflag &= ~IXON;
    }
    if (mode & 0x08) {
      t.c_iflag |= IXOFF;
    } else {
      t.c_iflag &= ~IXOFF;
    }
    tcsetattr(fd_, TCSANOW, &t);
  }

  // Puts the line's settings back as the BBS had them.
  void Restore() {
    if (fd_ >= 0) tcsetattr(fd_, TCSANOW, &saved_);
  }

  int handle_ = -1;  // the host's open line; -1: the door opens COMn itself
  int fd_ = -1;
  uint16_t port_ = 0;
  int flow_mode_ = -1;  // the last mode asked for; -1: never set
  struct termios saved_ {};
};

}  // namespace

std::unique_ptr<FdDriver> MakeSerialDriver() { return std::make_unique<SerialDriver>(); }

std::unique_ptr<FdDriver> MakeSerialDriverOn(int fd) {
  if (fd < 0 || !isatty(fd)) return nullptr;
  return std::make_unique<SerialDriver>(fd);
}

}  // namespace fossil
