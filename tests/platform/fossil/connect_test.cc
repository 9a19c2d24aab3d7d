// The connect-back line: the address forms, the connection made when the
// port is opened, raw bytes both ways, and a refused or lost connection read
// as no carrier (with the reason for the sysop). Also the checks of an
// inherited descriptor that decide whether the door takes it as the line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/fossil/connect_address.h"
#include "platform/fossil/fd_driver.h"
#include "platform/fossil/handle_check.h"
#include "platform/fossil/line_support.h"

namespace fossil {
namespace {

using namespace line_test;

TEST(ConnectAddressTest, TheThreeFormsAndWhatIsNoneOfThem) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"2323", true, "127.0.0.1", 2323},
      {"1", true, "127.0.0.1", 1},
      {"65535", true, "127.0.0.1", 65535},
      {"localhost:7000", true, "localhost", 7000},
      {"10.0.0.5:23", true, "10.0.0.5", 23},
      {"[::1]:2323", true, "::1", 2323},
      {"[fe80::1%eth0]:23", true, "fe80::1%eth0", 23},
      {"", false, "", 0},
      {"0", false, "", 0},
      {"65536", false, "", 0},
      {"023x", false, "", 0},
      {"host:", false, "", 0},
      {":23", false, "", 0},
      {"a:b:23", false, "", 0},  // IPv6 without brackets
      {"[::1]", false, "", 0},
      {"[::1]:", false, "", 0},
      {"[]:23", false, "", 0},
      {"[host]:23", false, "", 0},  // brackets are for IPv6
      {"ho st:23", false, "", 0},
      {"host\x1b:23", false, "", 0},
      {"host:+23", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ConnectAddress a;
    ASSERT_EQ(ParseConnectAddress(c.text, &a), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
  }
}

class ConnectDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { dos::SetClock(nullptr); }
  void TearDown() override {
    LoadDriver(nullptr);
    if (listener >= 0) close(listener);
    if (peer >= 0) close(peer);
    unsetenv("VX_FOSSIL");
  }

  // A listener on 127.0.0.1 (or ::1); returns its port.
  int Listen(int family = AF_INET) {
    listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage ss{};
    socklen_t len;
    if (family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      len = sizeof *a;
    }
    if (bind(listener, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(listener, 1) != 0) {
      close(listener);
      listener = -1;
      return -1;
    }
    getsockname(listener, reinterpret_cast<sockaddr*>(&ss), &len);
    return ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&ss)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
  }

  // Opens the door's port as the kit does (the probe, then the port).
  bool OpenPort() {
    Registers probe;
    probe.set_ah(0x1C);
    probe.dx = 0x00FF;
    Int14(probe);
    Registers open;
    open.set_ah(0x1C);
    open.dx = 0;
    Int14(open);
    return probe.ax == kSignature && open.ax == kSignature;
  }

  void Accept() {
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);
  }

  int listener = -1;
  int peer = -1;
};

TEST_F(ConnectDriverTest, ConnectsWhenThePortIsOpenedAndPassesRawBytes) {
  for (const char* form : {"%d", "127.0.0.1:%d", "localhost:%d"}) {
    SCOPED_TRACE(form);
    const int port = Listen();
    ASSERT_GT(port, 0);
    char address[64];
    snprintf(address, sizeof address, form, port);
    LoadDriver(MakeConnectDriver(address));
    ASSERT_NE(LoadedDriver(), nullptr);
    // Nothing is connected before the door opens its port.
    pollfd p{listener, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);
    EXPECT_TRUE(LoadedDriver()->LineFds().empty());
    ASSERT_TRUE(OpenPort());
    Accept();
    EXPECT_EQ(LoadedDriver()->LineFds().size(), 2u);
    EXPECT_TRUE(Carrier());
    EXPECT_EQ(LoadedDriver()->Problem(), "");
    // Raw: no telnet greeting, 0xFF and CR pass as they are.
    Send("A\xFF\r");
    FlushDriver();
    char buf[16];
    ASSERT_EQ(recv(peer, buf, sizeof buf, 0), 3);
    EXPECT_EQ(std::string(buf, 3), "A\xFF\r");
    Write(peer, "\xFF\r\n");
    ASSERT_TRUE(LoadedDriver()->WaitForRoom(10));
    pollfd in{LoadedDriver()->InputFd(), POLLIN, 0};
    ASSERT_EQ(poll(&in, 1, 2000), 1);
    EXPECT_EQ(ReceiveAll(), "\xFF\r\n");
    // The host drops the connection: no carrier.
    close(peer);
    peer = -1;
    poll(&in, 1, 2000);
    LoadedDriver()->InputBuffered();  // a wait has looked: the next status reads the line
    EXPECT_FALSE(Carrier());
    LoadDriver(nullptr);
    close(listener);
    listener = -1;
  }
}

TEST_F(ConnectDriverTest, ConnectsToAnIpv6Address) {
  const int port = Listen(AF_INET6);
  if (port <= 0) GTEST_SKIP() << "no IPv6 loopback here";
  LoadDriver(MakeConnectDriver("[::1]:" + std::to_string(port)));
  ASSERT_TRUE(OpenPort());
  Accept();
  EXPECT_TRUE(Carrier());
}

TEST_F(ConnectDriverTest, RefusedIsNoCarrierWithTheReason) {
  const int port = Listen();
  close(listener);  // nobody listens there any more
  listener = -1;
  setenv("VX_FOSSIL", ("tcp:" + std::to_string(port)).c_str(), 1);
  LoadDriverFromEnvironment();
  ASSERT_NE(LoadedDriver(), nullptr);
  // The driver answers, so the door goes on and sees the carrier gone
  // (exit code 1) instead of "Fossil not Found".
  EXPECT_TRUE(OpenPort());
  EXPECT_FALSE(Carrier());
  EXPECT_EQ(LoadedDriver()->Problem(),
            "No connection to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
}

// A host that never answers (a listener whose queue is full drops the
// door's SYN) costs the door the bound, not a hang.
TEST_F(ConnectDriverTest, AHostThatNeverAnswersCostsTheBoundOnly) {
  const int port = Listen();
  ASSERT_EQ(listen(listener, 0), 0);
  // Fill the queue: connections nobody accepts.
  std::vector<int> waiting;
  for (int i = 0; i < 4; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    waiting.push_back(fd);
  }
  poll(nullptr, 0, 50);
  LoadDriver(MakeConnectDriver(std::to_string(port), 300));
  const auto start = dos::CurrentClock().MonotonicMs();
  EXPECT_TRUE(OpenPort());
  const auto took = dos::CurrentClock().MonotonicMs() - start;
  const std::string problem = LoadedDriver()->Problem();
  if (problem.empty()) {
    for (int fd : waiting) close(fd);
    GTEST_SKIP() << "this system's queue took the connection";
  }
  EXPECT_FALSE(Carrier());
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 2000);
  EXPECT_EQ(problem,
            "No connection to 127.0.0.1:" + std::to_string(port) + ": Connection timed out");
  for (int fd : waiting) close(fd);
}

TEST_F(ConnectDriverTest, AnAddressOfNoFormLoadsNoDriver) {
  EXPECT_EQ(MakeConnectDriver("nowhere"), nullptr);
  setenv("VX_FOSSIL", "tcp:", 1);
  LoadDriverFromEnvironment();
  EXPECT_EQ(LoadedDriver(), nullptr);
}

TEST(HandleCheckTest, OnlyAConnectedSocketIsTakenAsTheCallersSocket) {
  int pair[2], fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(pipe(fds), 0);
  const int unconnected = socket(AF_INET, SOCK_STREAM, 0);
  const int listening = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listening, 1), 0);
  const int closed = 900;  // no descriptor
  ASSERT_EQ(fcntl(closed, F_GETFD), -1);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);

  EXPECT_TRUE(IsConnectedSocket(pair[0]));
  EXPECT_FALSE(IsConnectedSocket(fds[0]));
  EXPECT_FALSE(IsConnectedSocket(unconnected));
  EXPECT_FALSE(IsConnectedSocket(listening));
  EXPECT_FALSE(IsConnectedSocket(closed));
  EXPECT_FALSE(IsConnectedSocket(-1));
  EXPECT_FALSE(IsConnectedSocket(slave));
  EXPECT_TRUE(IsOpenTerminal(slave));
  EXPECT_FALSE(IsOpenTerminal(pair[0]));
  EXPECT_FALSE(IsOpenTerminal(closed));

  const int again = dup(pair[0]);
  EXPECT_TRUE(SameOpenFile(pair[0], again));
  EXPECT_TRUE(SameOpenFile(pair[0], pair[0]));
  EXPECT_FALSE(SameOpenFile(pair[0], pair[1]));
  EXPECT_FALSE(SameOpenFile(closed, closed));
  for (int fd : {pair[0], pair[1], fds[0], fds[1], unconnected, listening, master, slave, again}) {
    close(fd);
  }
}

}  // namespace
}  // namespace fossil
