// The local display targets written to a pipe: raw passes the local
// channel's bytes unchanged, tty renders the screen without letting content
// act on the terminal and leaves the terminal as found, none writes nothing
// and sends the exit text to standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/wait.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"
#include "support/scoped_env.h"

namespace {

class LocalDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClock(nullptr);
    ASSERT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    pc::ResetConsoleForTests();
    pc::Video().Clear();
  }
  void TearDown() override {
    pc::StopLocalDisplay();
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Drain() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(LocalDisplayTest, RawPassesTheBytesUnchangedAndFlushesBeforeBlocking) {
  pc::StartLocalDisplayWith(pc::LocalTarget::kRaw, fds_[1]);
  const std::string bytes = std::string("\x1B[0;1;37;40mHi\x07\r\n\xFE\0", 19);
  pc::ConsoleWrite(bytes);
  EXPECT_EQ(Drain(), "");  // held until a flush
  dos::RunBeforeBlockHooks();
  EXPECT_EQ(Drain(), bytes);
  EXPECT_EQ(pc::Video().At(1, 1).ch, 'H');  // the buffer shows it as well
  pc::ConsoleWrite("bye");
  pc::StopLocalDisplay();
  EXPECT_EQ(Drain(), "bye");
}

TEST_F(LocalDisplayTest, TtyShowsHostileContentAsGlyphsOnly) {
  pc::StartLocalDisplayWith(pc::LocalTarget::kTty, fds_[1]);
  Drain();
  pc::ConsoleWrite("\x1B]0;owned\x1B\\\x9B" "2J\x7F\x0E");
  pc::PresentLocal();
  const std::string out = Drain();
  // Every ESC the terminal gets starts a CSI of the renderer's own.
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(out[i]);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '[') << i;
    } else {
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "control " << int(b) << " at " << i;
    }
    if (b == 0xC2 && i + 1 < out.size()) {
      const uint8_t next = static_cast<uint8_t>(out[i + 1]);
      EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << "C1 control at " << i;
    }
  }
  EXPECT_NE(out.find("\xE2\x86\x90]0;owned"), std::string::npos);  // ESC shows as a left arrow
  EXPECT_NE(out.find("\xE2\x8C\x82"), std::string::npos);            // DEL as a house
}

TEST_F(LocalDisplayTest, TtyRendersOnlyChangesAndLeavesTheTerminalAsFound) {
  pc::StartLocalDisplayWith(pc::LocalTarget::kTty, fds_[1]);
  const std::string first = Drain();
  EXPECT_EQ(first.find("\x1B[?7l"), 0u);  // line wrap off while the door draws
  pc::PresentLocal();
  EXPECT_EQ(Drain(), "");  // nothing changed: nothing sent
  pc::ConsoleWrite("\x1B[5;1H");
  pc::WriteExitText("\xFE Normal Termination\r\n", 22);
  const std::string exit_frame = Drain();
  EXPECT_NE(exit_frame.find("\xE2\x96\xA0 Normal Termination"), std::string::npos);
  EXPECT_EQ(pc::Video().LineText(5).substr(0, 20), "\xFE Normal Termination");
  pc::StopLocalDisplay();
  const std::string last = Drain();
  // Colours reset, cursor shown, line wrap back on, the cursor below the
  // content (the exit message on line 5, the cursor on line 6).
  EXPECT_EQ(last, "\x1B[0m\x1B[?25h\x1B[?7h\x1B[6;1H\r\n");
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(LocalDisplayTest, TtyDrawsFramesAtTheFrameRateWhileOutputRunsNotPerByte) {
  dos::FakeClock clock({2024, 1, 1}, {12, 0, 0, 0});
  dos::SetClock(&clock);
  pc::StartLocalDisplayWith(pc::LocalTarget::kTty, fds_[1]);
  Drain();
  // 20,000 glyphs over one second: ten bytes a millisecond.
  std::string frames;
  for (int ms = 0; ms < 1000; ++ms) {
    for (int i = 0; i < 10; ++i) pc::ConsoleWrite(static_cast<uint8_t>('A' + (ms + i) % 26));
    pc::ConsoleWrite(ms % 2 ? "\r\n" : "");
    clock.Advance(1);
    frames += Drain();
  }
  // Every frame that draws cells hides the cursor once.
  const size_t drawn = Count(frames, "\x1B[?25l");
  EXPECT_LE(drawn, 1000u / pc::kMinFrameIntervalMs + 1);
  EXPECT_GE(drawn, 1000u / (2 * pc::kMinFrameIntervalMs));  // the screen keeps up during output
  // The last output is shown before the door blocks.
  pc::ConsoleWrite("end");  // lower case: no cell held it before
  dos::RunBeforeBlockHooks();
  EXPECT_NE(Drain().find("end"), std::string::npos);
  pc::StopLocalDisplay();
  dos::SetClock(nullptr);
}

// Standard error is a log there: LF line ends, and UTF-8 under a UTF-8
// locale, the bytes as they are under another.
TEST_F(LocalDisplayTest, NoneShowsNothingAndExitTextGoesToStandardError) {
  const struct {
    const char* lang;
    const char* expected;
  } cases[] = {{"C.UTF-8", "\xE2\x96\xA0 Carrier Lost\n"}, {"C", "\xFE Carrier Lost\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    ScopedEnv env(LocaleOnly(c.lang));
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone, fds_[1]);
    pc::ConsoleWrite("invisible");
    pc::PresentLocal();
    testing::internal::CaptureStderr();
    pc::WriteExitText("\xFE Carrier Lost\r\n", 16);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    EXPECT_EQ(Drain(), "");
  }
}

// A log pipe nobody reads never holds up the door: what does not fit is
// dropped at once, and output flows again once the pipe is read.
TEST_F(LocalDisplayTest, AFullOutputDropsInsteadOfWaiting) {
  fcntl(fds_[1], F_SETPIPE_SZ, 4096);
  for (pc::LocalTarget target : {pc::LocalTarget::kRaw, pc::LocalTarget::kTty}) {
    SCOPED_TRACE(target == pc::LocalTarget::kRaw ? "raw" : "tty");
    pc::StartLocalDisplayWith(target, fds_[1]);
    const auto start = dos::CurrentClock().MonotonicMs();
    for (int i = 0; i < 200; ++i) {
      pc::ConsoleWrite(std::string(79, static_cast<char>('a' + i % 26)) + "\r\n");
      dos::RunBeforeBlockHooks();
    }
    EXPECT_LT(dos::CurrentClock().MonotonicMs() - start, 1000);
    const std::string first = Drain();
    EXPECT_GT(first.size(), 0u);
    EXPECT_LE(first.size(), 4096u);
    pc::ConsoleWrite("more\r\n");
    dos::RunBeforeBlockHooks();
    EXPECT_NE(Drain(), "") << "the display stopped for good after a full pipe";
    pc::StopLocalDisplay();
    Drain();
  }
}

}  // namespace
