// A caller who hangs up while the door runs no key wait: during a timed
// message (the menu's two, the search's "Nothing found for", the viewer's
// "DisplayFile Error!"), on a TCP connection that still holds keys the
// caller typed and on a pty whose other side closed, the door ends with a
// lost carrier within a second of the hang-up, on the fake clock, instead of
// sitting out the message and acting on the keys; and while a huge topic is
// sized, the door ends without reading the rest of it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "app/app_fixture.h"
#include "app/find/find.h"
#include "app/library/catalogue.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/fossil.h"
#include "platform/fossil/fd_driver.h"
#include "support/bytes_read.h"

namespace {

using app_test::AppTest;

// A fake clock that watches what the caller receives: once the message has
// arrived, the caller types `keys` and hangs up 100 ms later on the clock,
// and the wait running then wakes at that moment instead of jumping to its
// own deadline.
class HangUpClock : public dos::FakeClock {
 public:
  HangUpClock() : FakeClock({2024, 3, 14}, {12, 0, 30, 0}) {}
  int caller = -1;
  std::string message;
  std::string keys;
  std::string received;
  int64_t hang_up_at = -1;
  bool hung_up = false;

  int Poll(pollfd* fds, int count, int timeout_ms) override {
    Watch();
    if (hang_up_at >= 0 && !hung_up &&
        (timeout_ms < 0 || MonotonicMs() + timeout_ms > hang_up_at)) {
      const int ready = FakeClock::Poll(fds, count, 0);
      if (ready != 0) return ready;
      Advance(hang_up_at - MonotonicMs());
      HangUp();
      return FakeClock::Poll(fds, count, 0);
    }
    return FakeClock::Poll(fds, count, timeout_ms);
  }

 private:
  void Watch() {
    if (caller < 0 || hung_up) return;
    char buf[4096];
    for (;;) {
      const ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) break;
      received.append(buf, static_cast<size_t>(n));
    }
    if (hang_up_at < 0 && received.find(message) != std::string::npos) {
      hang_up_at = MonotonicMs() + 100;
    }
  }
  void HangUp() {
    hung_up = true;
    if (!keys.empty()) {
      ssize_t n = write(caller, keys.data(), keys.size());
      (void)n;
    }
    close(caller);
    caller = -1;
  }
};

// A TCP connection on the loopback: the door's end in *door, the caller's
// returned; -1 when none can be made.
int TcpPair(int* door) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (listener >= 0) close(listener);
    return -1;
  }
  const int caller = socket(AF_INET, SOCK_STREAM, 0);
  if (caller < 0 || connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(listener);
    if (caller >= 0) close(caller);
    return -1;
  }
  *door = accept(listener, nullptr, nullptr);
  close(listener);
  if (*door < 0) {
    close(caller);
    return -1;
  }
  fcntl(caller, F_SETFL, fcntl(caller, F_GETFL) | O_NONBLOCK);
  return caller;
}

// A pty: the door's end (the terminal side) in *door, the caller's (the
// master, which the BBS holds) returned.
int PtyPair(int* door) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    if (master >= 0) close(master);
    return -1;
  }
  *door = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (*door < 0) {
    close(master);
    return -1;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

std::string Line(const std::string& name, const std::string& description) {
  return PadRight(name, 14) + description + "\r\n";
}

class MessageHangUpTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dos::SetClock(&hang_up_clock);
    AddSearchToMenu();
    Config.FindOn = true;
    dir.Write("TAVLIN.DAT", Line("WELCOME", "Welcome aboard") + Line("NOFILE", "No file"));
    dir.Write("WELCOME.ANS", "Hello and welcome.\r\n");
    LoadCatalogue("");
  }
  void TearDown() override {
    fossil::LoadDriver(nullptr);
    if (door_fd >= 0) close(door_fd);
    if (hang_up_clock.caller >= 0) close(hang_up_clock.caller);
    AppTest::TearDown();
  }
  HangUpClock hang_up_clock;
  int door_fd = -1;
};

struct MessageCase {
  const char* name;
  const char* typed;    // the keys that bring the message
  const char* message;  // what the caller then sees
};

TEST_F(MessageHangUpTest, AHangUpDuringATimedMessageEndsTheDoorWithinASecond) {
  const MessageCase messages[] = {
      {"typed text", "Q\r", "Error in user input!"},
      {"entry past the list", "9\r", "Not a valid File Number"},
      {"search without a match", "fnowhere\r", "Nothing found for: nowhere"},
      {"topic without a file", "2\r", "DisplayFile Error! File not Found!"},
  };
  for (const bool pty : {false, true}) {
    for (const MessageCase& m : messages) {
      SCOPED_TRACE(std::string(pty ? "pty: " : "tcp: ") + m.name);
      fossil::LoadDriver(nullptr);
      if (door_fd >= 0) close(door_fd);
      door_fd = -1;
      const int caller = pty ? PtyPair(&door_fd) : TcpPair(&door_fd);
      if (caller < 0) GTEST_SKIP() << "no " << (pty ? "pty" : "TCP loopback") << " here";
      hang_up_clock.caller = caller;
      hang_up_clock.message = m.message;
      // Keys that would bring the message once more: acted on, they would
      // keep the door another two seconds.
      hang_up_clock.keys = pty ? "" : "Q\r";
      hang_up_clock.received.clear();
      hang_up_clock.hang_up_at = -1;
      hang_up_clock.hung_up = false;
      if (pty) {
        fossil::LoadDriver(fossil::MakeSerialDriverOn(door_fd));
      } else {
        fossil::LoadDriver(fossil::MakeSocketDriver(door_fd));
      }
      ASSERT_TRUE(OpenPort());
      Door.TimeLeft = 60;
      Menu = MenuState();
      FirstShown = 1;
      LeaveFlag = false;
      LoadCatalogue("");
      const std::string typed = m.typed;
      ASSERT_EQ(write(caller, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

      const int code = HaltCode([] { TopicMenu(); });
      EXPECT_EQ(code, 1);
      ASSERT_TRUE(hang_up_clock.hung_up) << "the message never came: "
                                         << hang_up_clock.received;
      EXPECT_LT(hang_up_clock.MonotonicMs() - hang_up_clock.hang_up_at, 1000);
      ClosePort();
    }
  }
}

// A topic of 1 GiB (a sparse file: one line of NULs, no disk used), chosen
// from the menu; the caller hangs up at once. The sizing looks at the line
// as it goes and ends the door with a lost carrier before it has read more
// than a little of the file.
TEST_F(MessageHangUpTest, AHangUpWhileAHugeTopicIsSizedEndsTheDoor) {
  const long long kHuge = 1LL << 30;
  {
    std::ofstream out(dir.File("WELCOME.ANS"), std::ios::binary | std::ios::trunc);
  }
  ASSERT_EQ(truncate(dir.File("WELCOME.ANS").c_str(), kHuge), 0);
  if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io here";
  const int caller = TcpPair(&door_fd);
  if (caller < 0) GTEST_SKIP() << "no TCP loopback here";
  fossil::LoadDriver(fossil::MakeSocketDriver(door_fd));
  ASSERT_TRUE(OpenPort());
  ASSERT_EQ(write(caller, "1\r", 2), 2);
  close(caller);
  const long long before = BytesRead();
  const int code = HaltCode([] { TopicMenu(); });
  EXPECT_EQ(code, 1);
  EXPECT_LT(BytesRead() - before, 64LL << 20);
  ClosePort();
}

// A fake clock that reads what the caller receives at every look at the
// line, notes how much of the files this process had read when `message`
// first arrived, and then hangs the caller up.
class SeenClock : public dos::FakeClock {
 public:
  SeenClock() : FakeClock({2024, 3, 14}, {12, 0, 30, 0}) {}
  int caller = -1;
  std::string message;
  std::string received;
  long long read_when_seen = -1;

  int Poll(pollfd* fds, int count, int timeout_ms) override {
    if (caller >= 0) {
      char buf[4096];
      ssize_t n;
      while ((n = read(caller, buf, sizeof buf)) > 0) received.append(buf, static_cast<size_t>(n));
      if (received.find(message) != std::string::npos) {
        read_when_seen = BytesRead();
        close(caller);
        caller = -1;
      }
    }
    return FakeClock::Poll(fds, count, timeout_ms);
  }
};

// "Sizing File..." reaches the caller before a huge topic is sized, not
// after: a caller who sees nothing for the whole sizing would think the
// line dead. The caller hangs up on seeing it, and the door ends there.
TEST_F(MessageHangUpTest, TheSizingMessageReachesTheCallerBeforeTheSizing) {
  const long long kHuge = 1LL << 30;
  {
    std::ofstream out(dir.File("WELCOME.ANS"), std::ios::binary | std::ios::trunc);
  }
  ASSERT_EQ(truncate(dir.File("WELCOME.ANS").c_str(), kHuge), 0);
  if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io here";
  SeenClock clock;
  dos::SetClock(&clock);
  const int caller = TcpPair(&door_fd);
  if (caller < 0) GTEST_SKIP() << "no TCP loopback here";
  clock.caller = caller;
  clock.message = "Sizing File...";
  fossil::LoadDriver(fossil::MakeSocketDriver(door_fd));
  ASSERT_TRUE(OpenPort());
  ASSERT_EQ(write(caller, "1\r", 2), 2);
  const long long before = BytesRead();
  const int code = HaltCode([] { TopicMenu(); });
  EXPECT_EQ(code, 1);
  ASSERT_GE(clock.read_when_seen, 0) << "the message never came: " << clock.received;
  EXPECT_LT(clock.read_when_seen - before, 64LL << 20);
  ClosePort();
  dos::SetClock(&hang_up_clock);
}

}  // namespace
