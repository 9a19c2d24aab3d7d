// The character-set codec inside the line drivers, on socketpairs and a pty:
// text translated before telnet escapes it, the caller's UTF-8 decoded after
// telnet is stripped, the probe of the caller's terminal (an answer, a CP437
// answer, silence, a late answer, keys typed meanwhile), and the screen rows
// the line reports (telnet NAWS, a pty's size).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/wait.h"
#include "platform/fossil/fd_driver.h"
#include "platform/fossil/line_support.h"
#include "platform/fossil/telnet.h"

namespace fossil {
namespace {

using namespace line_test;

constexpr int kBound = 1000;
constexpr int kLate = 4000;

class CharsetLineTest : public ::testing::Test {
 protected:
  void SetUp() override { dos::SetClock(&clock); }
  void TearDown() override {
    LoadDriver(nullptr);
    for (int fd : fds) close(fd);
    unsetenv("VX_FOSSIL");
    dos::SetClock(nullptr);
  }
  int Load(const std::string& kind) {
    const int caller = line_test::LoadOnSocketpair(kind, &fds);
    EXPECT_GE(caller, 0);
    EXPECT_NE(LoadedDriver(), nullptr);
    return caller;
  }
  // What the caller typed, as the kit reads it after a wait.
  std::string Keys() {
    dos::WaitForInput(100);
    return ReceiveAll();
  }
  dos::FakeClock clock{{2024, 1, 1}, {12, 0, 0, 0}};
  std::vector<int> fds;
};

// The door's text in utf8 is glyphs, its controls stay; in cp437 the bytes
// go as they are.
TEST_F(CharsetLineTest, TextIsTranslatedOnTheWire) {
  const int caller = Load("socket");
  const std::string text = "\x1B[1;33m\xC9\xCD\xBB\x18\x19\xFE\r\n\x07\x01";
  Send(text);
  FlushDriver();
  EXPECT_EQ(Drain(caller), text);
  SetCallerCharset(Charset::kUtf8);
  Send(text);
  FlushDriver();
  EXPECT_EQ(Drain(caller), "\x1B[1;33m╔═╗↑↓■\r\n\x07☺");
  SetCallerCharset(Charset::kCp437);
  Send("\xFE");
  FlushDriver();
  EXPECT_EQ(Drain(caller), "\xFE");
}

// On telnet the text is translated first and escaped after: 0xFF is
// doubled only where it still goes as a byte (cp437), and a CR gets its NUL
// whatever glyph follows.
TEST_F(CharsetLineTest, TelnetEscapesAfterTheTranslation) {
  const int caller = Load("telnet");
  TelnetCodec greeting;
  const std::string hello = greeting.Greeting();
  Send("\xFF\r\x01");
  FlushDriver();
  EXPECT_EQ(Drain(caller), hello + std::string("\xFF\xFF\r\0\x01", 5));
  SetCallerCharset(Charset::kUtf8);
  Send("\xFF\r\x01\r\n");
  FlushDriver();
  EXPECT_EQ(Drain(caller), std::string("\xC2\xA0\r\0☺\r\n", 9));
}

// The caller's UTF-8 is decoded after telnet is stripped, and a character
// cut between two reads still comes whole.
TEST_F(CharsetLineTest, Utf8KeysAreDecodedAfterTelnet) {
  const int caller = Load("telnet");
  SetCallerCharset(Charset::kUtf8);
  Write(caller, "1\xE2\x96\xFF\xFB\x03\x91\xC3");
  EXPECT_EQ(Keys(), "1\xB0");
  Write(caller, "\xA9\x1B[A\r\0");
  EXPECT_EQ(Keys(), std::string("\x82\x1B[A\r", 5));
}

struct ProbeCase {
  const char* name;
  std::string answer;  // what the caller's side sends before the probe looks
  Charset charset;
  int column;
  std::string keys;  // what the kit reads afterwards
};

// The probe on the wire, the choice it makes and the keys it keeps: keys
// typed before or after the report survive, decoded in the set chosen.
TEST_F(CharsetLineTest, ProbeChoosesFromTheCursorColumn) {
  const ProbeCase cases[] = {
      {"UTF-8 terminal: one column", "a\x1B[7;2R\xC3\xA9", Charset::kUtf8, 2, "a\x82"},
      {"CP437 terminal: two columns", "\x1B[7;3Rb\x82", Charset::kCp437, 3, "b\x82"},
      {"a terminal that showed nothing", "\x1B[7;1R", Charset::kCp437, 1, ""},
      {"cursor keys typed meanwhile", "\x1B[A\x1B[1;2R\x1B[B", Charset::kUtf8, 2, "\x1B[A\x1B[B"},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadDriver(nullptr);
    const int caller = Load("socket");
    Write(caller, c.answer);
    const int64_t before = clock.MonotonicMs();
    const ProbeResult found = ProbeCallerCharset(kBound, kLate);
    EXPECT_EQ(found.charset, c.charset);
    EXPECT_EQ(found.column, c.column);
    EXPECT_LT(clock.MonotonicMs() - before, kBound);
    EXPECT_EQ(Drain(caller), std::string(kProbeBytes) + kProbeWipe);
    EXPECT_EQ(Keys(), c.keys);
    // The set found is in force.
    Send("\xFE");
    FlushDriver();
    EXPECT_EQ(Drain(caller), c.charset == Charset::kUtf8 ? "■" : "\xFE");
  }
}

// A caller that never answers costs the bound, no more, and gets cp437; a
// report that comes late is swallowed for the late window (keys around it
// kept), and after the window the same bytes are keys again.
TEST_F(CharsetLineTest, SilentCallerThenALateAnswer) {
  const int caller = Load("socket");
  const int64_t before = clock.MonotonicMs();
  const ProbeResult found = ProbeCallerCharset(kBound, kLate);
  EXPECT_EQ(clock.MonotonicMs() - before, kBound);
  EXPECT_EQ(found.charset, Charset::kCp437);
  EXPECT_EQ(found.column, 0);
  Drain(caller);

  Write(caller,
        "1\x1B[24;2R"
        "2");
  EXPECT_EQ(Keys(), "12");
  // A report cut by the end of a read is swallowed too.
  Write(caller, "\x1B[24;");
  EXPECT_EQ(Keys(), "");
  Write(caller, "3R3");
  EXPECT_EQ(Keys(), "3");
  // A lone ESC held at the window's end is handed on when it closes.
  Write(caller, "\x1B");
  EXPECT_EQ(Keys(), "");
  clock.Advance(kLate);
  EXPECT_EQ(ReceiveAll(), "\x1B");
  Write(caller, "\x1B[1;2R");
  EXPECT_EQ(Keys(), "\x1B[1;2R");
}

// On telnet the probe goes through the telnet layer (CR NUL) but not the
// codec, after the greeting; the client's negotiations during the probe are
// answered, and its report is found between them.
TEST_F(CharsetLineTest, ProbeOnTelnet) {
  using namespace telnet;
  const int caller = Load("telnet");
  const std::string answer = {'\xFF', '\xFB', '\x1F', '\xFF', '\xFD', '\x18', 'x',
                              '\x1B', '[',    '1',    ';',    '2',    'R'};
  Write(caller, answer);
  const ProbeResult found = ProbeCallerCharset(kBound, kLate);
  EXPECT_EQ(found.charset, Charset::kUtf8);
  TelnetCodec door_side;
  const std::string wire = Drain(caller);
  EXPECT_EQ(wire, door_side.Greeting() + std::string("\r\0\xC3\xA9\x1B[6n", 8) +
                      std::string({'\xFF', '\xFC', '\x18'}) + std::string("\r\0\x1B[K", 5));
  EXPECT_EQ(Keys(), "x");
}

TEST_F(CharsetLineTest, ProbeOnAHungUpLineReturnsAtOnce) {
  const int caller = Load("socket");
  close(caller);
  fds.pop_back();
  const int64_t before = clock.MonotonicMs();
  EXPECT_EQ(ProbeCallerCharset(kBound, kLate).charset, Charset::kCp437);
  EXPECT_LT(clock.MonotonicMs() - before, kBound);
  EXPECT_FALSE(Carrier());
}

// A caller who floods the line during the probe: it gives up after a block
// of keys, before the bound, and every key comes through afterwards.
TEST_F(CharsetLineTest, ProbeAgainstAFloodIsBounded) {
  const int caller = Load("socket");
  const std::string flood(3 * FdDriver::kBlockSize, 'a');
  Write(caller, flood);
  const int64_t before = clock.MonotonicMs();
  const ProbeResult found = ProbeCallerCharset(kBound, kLate);
  EXPECT_LT(clock.MonotonicMs() - before, kBound);
  EXPECT_EQ(found.column, 0);
  EXPECT_EQ(found.charset, Charset::kCp437);
  std::string keys;
  for (int i = 0; i < 10 && keys.size() < flood.size(); ++i) keys += Keys();
  EXPECT_EQ(keys, flood);
}

// The room in the output buffer counts bytes on the wire: a caller who
// reads nothing takes a third as many three-byte glyphs as plain bytes.
TEST_F(CharsetLineTest, RoomCountsWireBytes) {
  auto fill = [&](Charset charset, uint8_t c) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    fds.push_back(sv[0]);
    fds.push_back(sv[1]);
    int small = 4096;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    SetEnv("VX_FOSSIL", "socket:" + std::to_string(sv[0]));
    LoadDriverFromEnvironment();
    SetCallerCharset(charset);
    size_t sent = 0;
    while ((Status() & kStatusRoom) && sent < (1u << 20)) {
      Call(0x01, c);
      ++sent;
    }
    return sent;
  };
  const size_t plain = fill(Charset::kCp437, 0xDB);
  const size_t glyphs = fill(Charset::kUtf8, 0xDB);  // U+2588, three bytes
  EXPECT_LT(plain, 1u << 20);
  EXPECT_NEAR(static_cast<double>(glyphs) * 3, static_cast<double>(plain), 6.0)
      << plain << " bytes, " << glyphs << " glyphs";
}

// The rows a telnet client reports; 0 before it does and on other lines.
TEST_F(CharsetLineTest, ScreenRowsFromTelnetWindowSize) {
  int caller = Load("telnet");
  EXPECT_EQ(CallerScreenRows(), 0);
  Write(caller, std::string({'\xFF', '\xFB', '\x1F', '\xFF', '\xFA', '\x1F', 0, 80, 0, 30, '\xFF',
                             '\xF0', 'k'}));
  EXPECT_EQ(Keys(), "k");
  EXPECT_EQ(CallerScreenRows(), 30);
  caller = Load("socket");
  Write(caller, std::string({'\xFF', '\xFB', '\x1F'}));
  Keys();
  EXPECT_EQ(CallerScreenRows(), 0);
}

// A pty caller's rows are the pty's window size.
TEST_F(CharsetLineTest, ScreenRowsOfAPtyCaller) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 100;
  ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
  const int saved_in = dup(0);
  const int saved_out = dup(1);
  dup2(slave, 0);
  SetEnv("VX_FOSSIL", "stdio");
  LoadDriverFromEnvironment();
  EXPECT_EQ(CallerScreenRows(), 40);
  size.ws_row = 20;
  ioctl(slave, TIOCSWINSZ, &size);
  EXPECT_EQ(CallerScreenRows(), 20);
  LoadDriver(nullptr);
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace fossil
