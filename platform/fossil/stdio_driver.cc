// The stdio driver: the caller is on standard input and output, usually a
// pty the BBS made. A terminal is put in raw mode (keys one at a time, bytes
// passed unchanged) and restored when the driver goes; its window size is
// the caller's screen size.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/fossil/fd_driver.h"

namespace fossil {
namespace {

class StdioDriver : public FdDriver {
 public:
  StdioDriver() {
    if (isatty(0) && tcgetattr(0, &saved_) == 0) {
      struct termios raw = saved_;
      cfmakeraw(&raw);  // keeps the speed
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      raw_ = tcsetattr(0, TCSANOW, &raw) == 0;
    }
    Attach(LineEnd(0, false), LineEnd(1, true));
  }
  ~StdioDriver() override {
    if (raw_) tcsetattr(0, TCSANOW, &saved_);
  }
  // A pty caller's size: the host sizes the pty from the caller's client.
  int ScreenRows() override {
    struct winsize size {};
    if (!isatty(0) || ioctl(0, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_row;
  }

 private:
  struct termios saved_ {};
  bool raw_ = false;
};

}  // namespace

std::unique_ptr<FdDriver> MakeStdioDriver() { return std::make_unique<StdioDriver>(); }

}  // namespace fossil
