// The serial and stdio drivers on a pty standing for the modem line: ports
// and their VX_COMn devices, raw mode at the BBS's speed, flow control asked
// for before the port opens, the line's settings given back, and the hang-up
// of a line whose other side closed (EIO, POLLHUP).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/wait.h"
#include "platform/fossil/fd_driver.h"
#include "platform/fossil/line_support.h"

namespace fossil {
namespace {

using namespace line_test;

struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    path = ptsname(master);
    slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    // The BBS's settings: a cooked line at 2400 bit/s.
    termios t;
    tcgetattr(slave, &t);
    t.c_lflag |= ICANON | ECHO;
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  termios Settings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override { dos::SetClock(&clock); }
  void TearDown() override {
    LoadDriver(nullptr);
    for (const char* v : {"VX_FOSSIL", "VX_COM1", "VX_COM2", "VX_COM3", "VX_COM4"}) unsetenv(v);
    dos::SetClock(nullptr);
  }
  dos::FakeClock clock{{2024, 1, 1}, {12, 0, 0, 0}};
};

// Port n is COM(n+1): its device comes from VX_COM(n+1). Ports past COM4
// and devices that are no terminal get no signature.
TEST_F(PtyTest, SerialPortsOpenTheirVxComDevice) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  for (uint16_t port = 0; port < 4; ++port) {
    SCOPED_TRACE(port);
    const std::string var = "VX_COM" + std::to_string(port + 1);
    SetEnv(var.c_str(), pty.path);
    SetEnv("VX_FOSSIL", "serial");
    LoadDriverFromEnvironment();
    ASSERT_NE(LoadedDriver(), nullptr);
    EXPECT_EQ(Call(0x1C, 0, 0x00FF).ax, kSignature);  // the probe opens nothing
    EXPECT_EQ(LoadedDriver()->InputFd(), -1);
    EXPECT_EQ(Call(0x1C, 0, port).ax, kSignature);
    EXPECT_GE(LoadedDriver()->InputFd(), 0);
    Write(pty.master, "q");
    EXPECT_TRUE(dos::WaitForInput(1000));
    EXPECT_EQ(ReceiveAll(), "q");
    Send("r\xFF");
    FlushDriver();
    EXPECT_EQ(Drain(pty.master), "r\xFF");
    LoadDriver(nullptr);
    unsetenv(var.c_str());
  }

  SetEnv("VX_FOSSIL", "serial");
  SetEnv("VX_COM1", "/dev/null");  // not a terminal
  LoadDriverFromEnvironment();
  EXPECT_NE(Call(0x1C, 0, 0).ax, kSignature);
  EXPECT_NE(Call(0x04, 0, 4).ax, kSignature);  // no COM5
  SetEnv("VX_COM1", "/nonexistent/tty");
  EXPECT_NE(Call(0x1C, 0, 0).ax, kSignature);
}

// A serial line the host opened itself (DOOR32.SYS comm type 1): the
// descriptor serves every port number, raw, and stays open at the end.
TEST_F(PtyTest, SerialLineOnAHandedOverDescriptor) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  EXPECT_EQ(MakeSerialDriverOn(-1), nullptr);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(MakeSerialDriverOn(fds[0]), nullptr);  // no terminal, no serial line
  close(fds[0]);
  close(fds[1]);
  LoadDriver(MakeSerialDriverOn(pty.slave));
  ASSERT_NE(LoadedDriver(), nullptr);
  EXPECT_EQ(Call(0x1C, 0, 2).ax, kSignature);  // COM3 or any other: the same line
  EXPECT_FALSE(pty.Settings().c_lflag & ICANON);
  Write(pty.master, "k");
  EXPECT_TRUE(dos::WaitForInput(1000));
  EXPECT_EQ(ReceiveAll(), "k");
  Send("ok");
  FlushDriver();
  EXPECT_EQ(Drain(pty.master), "ok");
  LoadDriver(nullptr);
  EXPECT_NE(fcntl(pty.slave, F_GETFD), -1);  // the host's descriptor is left open
}

TEST_F(PtyTest, SerialLineIsRawAtTheBbsSpeedAndGivenBack) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  SetEnv("VX_FOSSIL", "serial");
  SetEnv("VX_COM1", pty.path);
  LoadDriverFromEnvironment();
  // The kit sets CTS/RTS flow control at start-up, before the port is open.
  Call(0x0F, 0x02, 0);
  ASSERT_EQ(Call(0x1C, 0, 0).ax, kSignature);

  termios t = pty.Settings();
  EXPECT_FALSE(t.c_lflag & ICANON);
  EXPECT_FALSE(t.c_lflag & ECHO);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  EXPECT_FALSE(t.c_cflag & HUPCL);  // closing must not hang up the BBS's modem
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));

  // Raw: a CR and a Ctrl-C reach the door as they are, one at a time.
  Write(pty.master, "\r\x03");
  dos::WaitForInput(1000);
  EXPECT_EQ(ReceiveAll(), "\r\x03");

  LoadDriver(nullptr);
  t = pty.Settings();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
}

// A line set to ignore the modem lines (CLOCAL) reports no hang-up by itself,
// so the waits must look at its carrier every second; any other line, or no
// open line, wakes them on a hang-up.
TEST_F(PtyTest, SerialLineWithClocalAsksToBeLookedAtEverySecond) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  SetEnv("VX_FOSSIL", "serial");
  SetEnv("VX_COM1", pty.path);
  LoadDriverFromEnvironment();
  EXPECT_EQ(LoadedDriver()->CarrierLookMs(), -1);  // no port open yet
  for (const bool clocal : {true, false}) {
    SCOPED_TRACE(clocal ? "CLOCAL" : "modem control");
    termios t = pty.Settings();
    if (clocal) {
      t.c_cflag |= CLOCAL;
    } else {
      t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
    }
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &t), 0);
    if (!(pty.Settings().c_cflag & CLOCAL) != !clocal) GTEST_SKIP() << "CLOCAL not kept on a pty";
    ASSERT_EQ(Call(0x1C, 0, 0).ax, kSignature);
    EXPECT_EQ(LoadedDriver()->CarrierLookMs(), clocal ? 1000 : -1);
  }
}

TEST_F(PtyTest, SerialLineWhoseOtherSideClosedIsCarrierGone) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  SetEnv("VX_FOSSIL", "serial");
  SetEnv("VX_COM1", pty.path);
  LoadDriverFromEnvironment();
  ASSERT_EQ(Call(0x1C, 0, 0).ax, kSignature);
  EXPECT_TRUE(Carrier());
  close(pty.master);  // the slave now reads EIO and polls POLLHUP
  pty.master = -1;
  EXPECT_TRUE(dos::WaitForInput(1000));
  EXPECT_FALSE(Carrier());
  EXPECT_EQ(LoadedDriver()->InputFd(), -1);
  const int64_t before = clock.MonotonicMs();
  Send(std::string(2 * FdDriver::kBlockSize, 'x'));
  FlushDriver();
  EXPECT_LT(clock.MonotonicMs() - before, 100);
}

// Standard input and output are the BBS's pty: raw while the door runs,
// given back after; a closed pty is a hang-up. (Assertions only after fds 0
// and 1 are back, since the test runner writes there.)
TEST_F(PtyTest, StdioDriverOnAPty) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const int saved_in = dup(0), saved_out = dup(1);
  dup2(pty.slave, 0);
  dup2(pty.slave, 1);
  SetEnv("VX_FOSSIL", "stdio");
  LoadDriverFromEnvironment();
  const bool loaded = LoadedDriver() != nullptr;
  const bool opened = Call(0x1C, 0, 0).ax == kSignature;
  const termios raw = pty.Settings();
  Write(pty.master, "k");
  dos::WaitForInput(1000);
  const std::string keys = ReceiveAll();
  Send("out");
  FlushDriver();
  const std::string shown = Drain(pty.master);
  LoadDriver(nullptr);
  const termios restored = pty.Settings();
  // Loaded again, then the BBS's side of the pty goes away.
  LoadDriverFromEnvironment();
  Call(0x1C, 0, 0);
  close(pty.master);
  pty.master = -1;
  dos::WaitForInput(1000);
  const bool carrier_after_close = Carrier();
  LoadDriver(nullptr);
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);

  EXPECT_TRUE(loaded);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_EQ(keys, "k");
  EXPECT_EQ(shown, "out");
  EXPECT_FALSE(carrier_after_close);
  EXPECT_TRUE(restored.c_lflag & ICANON);
}

}  // namespace
}  // namespace fossil
