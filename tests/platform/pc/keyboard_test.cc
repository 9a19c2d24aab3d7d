// The local keyboard on real descriptors: a key script on a pipe or a file,
// its end of file (no phantom keys, no wake-ups afterwards), a lone Esc, and
// the host terminal's raw mode given back as found.
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/wait.h"
#include "platform/pc/keyboard.h"

namespace {

std::string ReadAllKeys() {
  std::string keys;
  while (pc::KeyPressed()) keys += static_cast<char>(pc::ReadKey());
  return keys;
}

void WriteAll(int fd, const std::string& s) { ASSERT_EQ(write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClock(nullptr);
    pc::ResetKeyboardForTests();
    ASSERT_EQ(pipe(fds_), 0);
  }
  void TearDown() override {
    pc::ResetKeyboardForTests();
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void CloseWriter() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(KeyboardTest, AKeyScriptOnAPipeGivesBiosKeys) {
  pc::OpenKeyboard(pc::KeySource::kStream, fds_[0]);
  EXPECT_FALSE(pc::KeyPressed());
  WriteAll(fds_[1], std::string("ab\0;\x1B[A\x1B" "d", 10));
  EXPECT_TRUE(dos::WaitForInput(0));
  EXPECT_EQ(ReadAllKeys(), std::string("ab\0;\0H\0 ", 8));
  EXPECT_FALSE(dos::WaitForInput(0));  // nothing more: the wait would block
  EXPECT_EQ(pc::ReadKey(), 0);
}

TEST_F(KeyboardTest, EndOfFileMeansNoMoreKeysAndNoMoreWakeUps) {
  pc::OpenKeyboard(pc::KeySource::kStream, fds_[0]);
  WriteAll(fds_[1], std::string("q\0", 2));  // a NUL cut off by the end: no key
  CloseWriter();
  EXPECT_EQ(ReadAllKeys(), "q");
  EXPECT_FALSE(pc::KeyPressed());
  // A closed pipe polls readable for ever; the keyboard must have left the
  // waits' sources, or every wait would spin.
  EXPECT_FALSE(dos::WaitForInput(0));
  const int64_t start = dos::CurrentClock().MonotonicMs();
  EXPECT_FALSE(dos::WaitForInput(30));
  EXPECT_GE(dos::CurrentClock().MonotonicMs() - start, 25);
}

TEST_F(KeyboardTest, ALoneEscIsPassedOnAfterTheEscapeTime) {
  pc::OpenKeyboard(pc::KeySource::kStream, fds_[0]);
  WriteAll(fds_[1], "\x1B");
  const int64_t start = dos::CurrentClock().MonotonicMs();
  ASSERT_TRUE(pc::KeyPressed());  // blocks in poll for the rest of a sequence
  const int64_t waited = dos::CurrentClock().MonotonicMs() - start;
  EXPECT_EQ(pc::ReadKey(), 0x1B);
  EXPECT_GE(waited, 90);
  EXPECT_LT(waited, 1000);
  EXPECT_FALSE(pc::KeyPressed());
}

TEST_F(KeyboardTest, EscFollowedByEndOfFileIsTheEscKey) {
  pc::OpenKeyboard(pc::KeySource::kStream, fds_[0]);
  WriteAll(fds_[1], "x\x1B");
  CloseWriter();
  EXPECT_EQ(ReadAllKeys(), "x\x1B");
}

TEST_F(KeyboardTest, AKeyScriptInAFile) {
  char name[] = "/tmp/tavlin_keys_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  WriteAll(fd, std::string("1\r\0\x44", 4));
  lseek(fd, 0, SEEK_SET);
  pc::OpenKeyboard(pc::KeySource::kStream, fd);
  EXPECT_EQ(ReadAllKeys(), std::string("1\r\0\x44", 4));
  EXPECT_FALSE(dos::WaitForInput(0));
  pc::CloseKeyboard();
  close(fd);
  unlink(name);
}

// A fake clock that counts the looks at descriptors.
class CountingClock : public dos::FakeClock {
 public:
  CountingClock() : FakeClock({2024, 1, 1}, {12, 0, 0, 0}) {}
  int Poll(pollfd* fds, int count, int timeout_ms) override {
    ++polls;
    return FakeClock::Poll(fds, count, timeout_ms);
  }
  int polls = 0;
};

TEST_F(KeyboardTest, OutputAsksForKeysWithoutAPollEachTimeYetMissesNone) {
  CountingClock clock;
  dos::SetClock(&clock);
  pc::OpenKeyboard(pc::KeySource::kStream, fds_[0]);
  // A stop-key check after every character of a long text: a few looks,
  // not one system call per character, while the clock stands still...
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(pc::KeyPressed());
  EXPECT_LE(clock.polls, 1000 / 32);
  // ...and a key that comes meanwhile is still seen within a few characters,
  WriteAll(fds_[1], "s");
  int asked = 1;
  while (!pc::KeyPressed() && asked < 1000) ++asked;
  EXPECT_LE(asked, 64);
  EXPECT_EQ(pc::ReadKey(), 's');
  // ...or within a millisecond when the clock moves.
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(pc::KeyPressed());
  WriteAll(fds_[1], "t");
  clock.Advance(1);
  asked = 1;
  while (!pc::KeyPressed() && asked < 1000) ++asked;
  EXPECT_LE(asked, 8);
  EXPECT_EQ(pc::ReadKey(), 't');
  // A wait looks at the keyboard, so the check after it sees the key at once.
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(pc::KeyPressed());
  WriteAll(fds_[1], "u");
  EXPECT_TRUE(dos::WaitForInput(0));
  EXPECT_TRUE(pc::KeyPressed());
  EXPECT_EQ(pc::ReadKey(), 'u');
  // After keys were read the next check looks again: the script's end is
  // seen at once and the keyboard leaves the waits.
  WriteAll(fds_[1], "v");
  CloseWriter();
  EXPECT_TRUE(dos::WaitForInput(0));
  EXPECT_EQ(ReadAllKeys(), "v");
  EXPECT_FALSE(pc::KeyboardAvailable());
  EXPECT_FALSE(dos::WaitForInput(0));
  pc::CloseKeyboard();
  dos::SetClock(nullptr);
}

TEST_F(KeyboardTest, KeyboardAvailableWhileKeysMayStillCome) {
  EXPECT_FALSE(pc::KeyboardAvailable());  // nothing opened
  pc::QueueKeysForTests("\r");
  EXPECT_TRUE(pc::KeyboardAvailable());  // queued keys count
  pc::ResetKeyboardForTests();
  pc::OpenKeyboard(pc::KeySource::kStream, fds_[0]);
  EXPECT_TRUE(pc::KeyboardAvailable());  // open, nothing typed yet
  WriteAll(fds_[1], "k");
  CloseWriter();
  EXPECT_TRUE(pc::KeyboardAvailable());  // ended, but a key is left
  EXPECT_EQ(pc::ReadKey(), 'k');
  EXPECT_FALSE(pc::KeyboardAvailable());  // ended and read: no keyboard
  EXPECT_FALSE(pc::KeyPressed());
}

TEST(KeyboardTerminalTest, RawModeWhileOpenAndTheTerminalGivenBackAsFound) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  pc::OpenKeyboard(pc::KeySource::kTerminal, slave);
  termios during{};
  tcgetattr(slave, &during);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(during.c_iflag & ICRNL);
  const std::string typed = "\x1BOP\r\xC3\xA9\x03";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  usleep(20000);
  EXPECT_EQ(ReadAllKeys(), std::string("\0;\r\x82\x03", 5));  // F1, Enter, e-acute, Ctrl-C as a key

  pc::CloseKeyboard();
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(slave);
  close(master);
}

}  // namespace
