// The drivers over host descriptors, on socketpairs, TCP loopback and ptys:
// bytes in both directions, physical buffering, the wait source, hang-ups
// of every kind, a caller who stops reading, telnet on the wire, and the
// choice of driver by VX_FOSSIL.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"
#include "platform/dos/wait.h"
#include "platform/fossil/fd_driver.h"
#include "platform/fossil/telnet.h"
#include "platform/fossil/line_support.h"

namespace fossil {
namespace {

using namespace line_test;

class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClock(&clock);
    dos::ClearPendingTerminationForTests();
  }
  void TearDown() override {
    LoadDriver(nullptr);
    for (int fd : fds) close(fd);
    unsetenv("VX_FOSSIL");
    dos::ClearPendingTerminationForTests();
    dos::SetClock(nullptr);
  }

  // A connected socketpair: the door's end is loaded as `kind`:N, the other
  // end (returned) is the caller.
  int LoadOnSocketpair(const std::string& kind) {
    const int caller = line_test::LoadOnSocketpair(kind, &fds, &door_fd);
    EXPECT_GE(caller, 0);
    EXPECT_NE(LoadedDriver(), nullptr);
    return caller;
  }

  // A socket caller with small buffers who reads nothing; returns the
  // caller's end.
  int LoadStalledCaller() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return -1;
    fds.push_back(sv[0]);
    fds.push_back(sv[1]);
    int small = 4096;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    SetEnv("VX_FOSSIL", "socket:" + std::to_string(sv[0]));
    LoadDriverFromEnvironment();
    return sv[1];
  }

  // Transmits until the driver reports no room (bounded, in case it never
  // does).
  void FillUntilNoRoom() {
    for (size_t sent = 0; (Status() & kStatusRoom) && sent < (1u << 22); ++sent) Call(0x01, 'x');
  }

  dos::FakeClock clock{{2024, 1, 1}, {12, 0, 0, 0}};
  std::vector<int> fds;
  int door_fd = -1;
};

TEST_F(LineTest, SocketCarriesBytesBothWaysAndWakesTheWait) {
  const int caller = LoadOnSocketpair("socket");
  EXPECT_EQ(Call(0x1C, 0, 0x00FF).ax, kSignature);
  EXPECT_EQ(Call(0x1C, 0, 0).ax, kSignature);
  const uint16_t idle = Status();
  EXPECT_TRUE(idle & kStatusCarrier);
  EXPECT_TRUE(idle & kStatusRoom);
  EXPECT_FALSE(idle & kStatusCharWaiting);

  // Nothing typed: a wait blocks to its deadline (the fake clock jumps).
  const int64_t before = clock.MonotonicMs();
  EXPECT_FALSE(dos::WaitForInput(1000));
  EXPECT_EQ(clock.MonotonicMs() - before, 1000);

  Write(caller, "hi\xFF");
  EXPECT_TRUE(dos::WaitForInput(1000));  // the caller's descriptor is a wait source
  EXPECT_EQ(ReceiveAll(), "hi\xFF");     // no telnet: 0xFF is a plain byte

  Send("ok\xFF\r");
  EXPECT_EQ(Drain(caller), "");  // still in the driver's block
  dos::WaitForInput(10);         // any blocking wait flushes first
  EXPECT_EQ(Drain(caller), "ok\xFF\r");
}

// The kit sends one character at a time with a status call before each; the
// line sees one write per full block and one look for input per block.
TEST_F(LineTest, OutputIsWrittenInBlocksAndInputLookedAtOncePerBlock) {
  const int caller = LoadOnSocketpair("socket");
  const size_t total = 4 * FdDriver::kBlockSize + 100;
  std::string text;
  for (size_t i = 0; i < total; ++i) text.push_back(static_cast<char>('a' + i % 26));

  const long writes = LineWriteCalls();
  const long polls = LineInputPolls();
  for (char c : text) {
    ASSERT_TRUE(Status() & kStatusRoom);
    Call(0x01, static_cast<uint8_t>(c));
  }
  FlushDriver();
  EXPECT_LE(LineWriteCalls() - writes, 5);
  EXPECT_LE(LineInputPolls() - polls, 5);
  std::string got;
  for (int i = 0; i < 100 && got.size() < total; ++i) got += Drain(caller);
  EXPECT_EQ(got, text);
}

// Each way a caller goes away reads as carrier gone, takes the line out of
// the waits (a dead descriptor must not wake every wait at once), and drops
// further output without waiting for it.
struct HangUp {
  const char* name;
  std::function<void(int caller)> act;
};

TEST_F(LineTest, EveryKindOfSocketHangUpIsCarrierGone) {
  const std::vector<HangUp> kinds = {
      {"caller closes (EOF)", [](int caller) { close(caller); }},
      {"caller shuts down both ways", [](int caller) { shutdown(caller, SHUT_RDWR); }},
      {"SIGHUP from the BBS", [](int) { raise(SIGHUP); }},
  };
  dos::InstallSignalHandlers();
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    int caller = LoadOnSocketpair("socket");
    EXPECT_TRUE(Carrier());
    k.act(caller);
    dos::WaitForInput(1000);
    EXPECT_FALSE(Carrier());
    EXPECT_EQ(LoadedDriver()->InputFd(), -1);
    const int64_t before = clock.MonotonicMs();
    Send(std::string(3 * FdDriver::kBlockSize, 'x'));
    FlushDriver();
    EXPECT_LT(clock.MonotonicMs() - before, 100);  // no wait on a dead line
    dos::ClearPendingTerminationForTests();
    EXPECT_FALSE(dos::WaitForInput(0));
    LoadDriver(nullptr);
    dos::ClearPendingTerminationForTests();
  }
}

TEST_F(LineTest, WriteToAClosedCallerIsCarrierGone) {
  const int caller = LoadOnSocketpair("socket");
  close(caller);
  fds.pop_back();
  Send("lost");
  FlushDriver();  // EPIPE (SIGPIPE is not raised: MSG_NOSIGNAL)
  EXPECT_FALSE(Carrier());
}

TEST_F(LineTest, ConnectionResetIsCarrierGone) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  fds.push_back(listener);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  fds.push_back(door);
  SetEnv("VX_FOSSIL", "socket:" + std::to_string(door));
  LoadDriverFromEnvironment();
  EXPECT_TRUE(Carrier());

  linger hard{1, 0};
  setsockopt(caller, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(caller);  // sends RST: the door's read fails with ECONNRESET
  pollfd p{door, POLLIN, 0};
  poll(&p, 1, 2000);
  dos::WaitForInput(1000);
  EXPECT_FALSE(Carrier());
}

// A caller who stops reading: without OUTBUFF the kit sees no room and waits
// in the driver, which gives up a bound after the last byte the line took;
// with OUTBUFF the transmit waits what is left of that bound and answers
// with the time-out bit. Neither wait, nor the exit flush, starts the bound
// again.
TEST_F(LineTest, CallerWhoStopsReadingIsBoundedByTheTimeOut) {
  const int caller = LoadStalledCaller();
  ASSERT_GE(caller, 0);

  // Without OUTBUFF: room runs out; waiting for it ends after the bound.
  FillUntilNoRoom();
  ASSERT_FALSE(Status() & kStatusRoom);
  int64_t before = clock.MonotonicMs();
  EXPECT_FALSE(LoadedDriver()->WaitForRoom(60000));
  EXPECT_GE(clock.MonotonicMs() - before, 60000);
  EXPECT_TRUE(LoadedDriver()->OutputTimedOut());

  // With OUTBUFF: the transmit answers with AH bit 7, at once: the bound
  // since the last byte taken is over.
  before = clock.MonotonicMs();
  Registers r = Call(0x01, 'x');
  EXPECT_TRUE(r.ax & 0x8000);
  EXPECT_LT(clock.MonotonicMs() - before, 100);

  before = clock.MonotonicMs();
  FlushDriver();
  EXPECT_LT(clock.MonotonicMs() - before, 100);

  // The caller reads again: the line recovers.
  while (!Drain(caller).empty()) FlushDriver();
  EXPECT_TRUE(Status() & kStatusRoom);
  EXPECT_FALSE(Call(0x01, 'y').ax & 0x8000);
  EXPECT_FALSE(LoadedDriver()->OutputTimedOut());
}

TEST_F(LineTest, SignalPendingBeforeAFlushEndsTheWaitForAStalledCaller) {
  // SIGTERM came while the door was busy (not blocked in a poll): a flush to
  // a caller who reads nothing must not sit out the whole bound first.
  ASSERT_GE(LoadStalledCaller(), 0);
  FillUntilNoRoom();
  ASSERT_FALSE(Status() & kStatusRoom);

  dos::InstallSignalHandlers();
  raise(SIGTERM);
  const int64_t before = clock.MonotonicMs();
  FlushDriver();
  EXPECT_FALSE(LoadedDriver()->WaitForRoom(60000));
  EXPECT_LT(clock.MonotonicMs() - before, 1000);
}

TEST_F(LineTest, TelnetDriverSpeaksTelnetOnTheWire) {
  using namespace telnet;
  const int caller = LoadOnSocketpair("telnet");
  Send("a\xFF" "b\r\n");
  FlushDriver();
  TelnetCodec door_side;
  EXPECT_EQ(Drain(caller), door_side.Greeting() + "a\xFF\xFF" "b\r\n");

  // The client negotiates, types, and uses CR NUL for Enter.
  const std::string typed = {'\xFF', '\xFD', '\x18', 'k', '\xFF', '\xFF', '\r', '\0',
                             '\xFF', '\xFA', '\x18', 'x', '\xFF', '\xF0', 'z'};
  Write(caller, typed);
  dos::WaitForInput(1000);
  EXPECT_EQ(ReceiveAll(), "k\xFF\rz");
  FlushDriver();
  EXPECT_EQ(Drain(caller), std::string("\xFF\xFC\x18"));  // WONT TERMINAL-TYPE
}

// A client that floods requests and never reads gets a bounded number of
// answers: the driver's buffer does not grow with the flood.
TEST_F(LineTest, TelnetAnswersToAFloodAreBounded) {
  const int caller = LoadOnSocketpair("telnet");
  FlushDriver();
  Drain(caller);  // the greeting
  std::string request = {'\xFF', '\xFD', '\x18'};
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood += request;
  size_t written = 0;
  while (written < flood.size()) {
    ssize_t n = send(caller, flood.data() + written, flood.size() - written, MSG_DONTWAIT);
    if (n <= 0) {
      // The door reads (as its key waits do) without writing anything out.
      dos::WaitForInput(0);
      EXPECT_EQ(ReceiveAll(), "");
      continue;
    }
    written += static_cast<size_t>(n);
  }
  for (int i = 0; i < 20; ++i) {
    dos::WaitForInput(0);
    ReceiveAll();
  }
  FlushDriver();
  std::string answers;
  for (int i = 0; i < 50; ++i) answers += Drain(caller);
  EXPECT_GT(answers.size(), 0u);
  EXPECT_LE(answers.size(), 2 * FdDriver::kBlockSize + FdDriver::kBlockSize);
}

struct EnvCase {
  std::string value;
  bool loads;
};

TEST_F(LineTest, VxFossilChoosesTheDriver) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  fds.push_back(sv[0]);
  fds.push_back(sv[1]);
  const std::string fd = std::to_string(sv[0]);
  const std::vector<EnvCase> cases = {
      {"", false},          {"bogus", false},         {"socket:", false},
      {"socket:x1", false}, {"telnet:-1", false},     {"socket:999", false},
      {"socket:" + fd, true}, {"telnet:" + fd, true}, {"stdio", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    if (c.value.empty()) {
      unsetenv("VX_FOSSIL");
    } else {
      SetEnv("VX_FOSSIL", c.value);
    }
    LoadDriverFromEnvironment();
    EXPECT_EQ(LoadedDriver() != nullptr, c.loads);
    // Without a driver nothing answers: no signature.
    Registers r = Call(0x1C, 0, 0x00FF);
    EXPECT_EQ(r.ax == kSignature, c.loads);
    LoadDriver(nullptr);
  }
}

}  // namespace
}  // namespace fossil
