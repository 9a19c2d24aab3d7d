// The choice of local keyboard and target when the caller's socket is also
// the door's standard input or output (socket:N / telnet:N with N shared):
// the caller's bytes never become sysop keys, and the sysop's screen never
// goes out on the caller's line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/dos/clock.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

namespace {

class LocalTargetChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetClock(nullptr);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller_), 0);
    ASSERT_EQ(pipe(script_), 0);
    saved_in_ = dup(0);
    saved_out_ = dup(1);
    unsetenv("VX_LOCAL");
  }
  void TearDown() override {
    pc::StopLocalDisplay();
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    dup2(saved_in_, 0);
    dup2(saved_out_, 1);
    close(saved_in_);
    close(saved_out_);
    for (int fd : {caller_[0], caller_[1], script_[0], script_[1]}) close(fd);
    unsetenv("VX_FOSSIL");
  }

  // Starts the display with standard input and output as given, then puts
  // the test's own descriptors back.
  void Start(int in, int out) {
    dup2(in, 0);
    dup2(out, 1);
    pc::StartLocalDisplay(false);
    dup2(saved_out_, 1);
  }

  int caller_[2] = {-1, -1};  // [0] the door's end, [1] the caller
  int script_[2] = {-1, -1};
  int saved_in_ = -1, saved_out_ = -1;
};

TEST_F(LocalTargetChoiceTest, CallersSocketOnStandardInputIsNoKeyboard) {
  const struct {
    const char* driver;  // VX_FOSSIL; %d is the door's end of the socket
    bool keyboard;
  } cases[] = {
      {"socket:%d", false},
      {"telnet:%d", false},
      {"", true},  // a socket on standard input without a caller on it is a key script
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    char env[32];
    snprintf(env, sizeof env, c.driver, caller_[0]);
    setenv("VX_FOSSIL", env, 1);
    // Standard input is another descriptor of the caller's very socket.
    const int shared = dup(caller_[0]);
    Start(shared, script_[1]);
    close(shared);
    EXPECT_EQ(pc::KeyboardAvailable(), c.keyboard);
    // The caller sends F10 and Alt-D: none of it may arrive as a local key.
    const std::string keys = "\x1B[21~\x1B" "d";
    ASSERT_EQ(write(caller_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    pc::WaitForKey(0);  // the next look reads the descriptor
    EXPECT_EQ(pc::KeyPressed(), c.keyboard);
    pc::StopLocalDisplay();
    char drain[64];
    while (recv(caller_[0], drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
  }
}

TEST_F(LocalTargetChoiceTest, CallersSocketOnStandardOutputShowsNothingThere) {
  setenv("VX_FOSSIL", ("telnet:" + std::to_string(caller_[0])).c_str(), 1);
  setenv("VX_LOCAL", "raw", 1);
  const int shared = dup(caller_[0]);
  Start(script_[0], shared);
  close(shared);
  EXPECT_EQ(pc::CurrentLocalTarget(), pc::LocalTarget::kNone);

  // The same socket kind that is not the caller's takes the raw bytes.
  int other[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
  Start(script_[0], other[0]);
  EXPECT_EQ(pc::CurrentLocalTarget(), pc::LocalTarget::kRaw);
  pc::StopLocalDisplay();
  close(other[0]);
  close(other[1]);
}

// The line named to the display, as the door chose it after the drop file.
TEST_F(LocalTargetChoiceTest, TheChosenLineDecidesTheDefaultsAndIsNeverWritten) {
  const struct {
    const char* what;
    const char* vx_local;
    bool quiet;
    bool line_on_stdout;
    pc::LocalTarget target;
  } cases[] = {
      // --socket, --connect or a drop-file handle, standard output a pipe.
      {"quiet line", "", true, false, pc::LocalTarget::kNone},
      {"quiet line, raw asked for", "raw", true, false, pc::LocalTarget::kRaw},
      {"sysop's line", "", false, false, pc::LocalTarget::kRaw},
      {"line on stdout, raw asked for", "raw", false, true, pc::LocalTarget::kNone},
      {"line on stdout, tty asked for", "tty", true, true, pc::LocalTarget::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("VX_LOCAL", c.vx_local, 1);
    pc::CallerLine line;
    line.quiet = c.quiet;
    line.fds = {caller_[0]};
    const int out = c.line_on_stdout ? dup(caller_[0]) : dup(script_[1]);
    dup2(script_[0], 0);
    dup2(out, 1);
    close(out);
    pc::StartLocalDisplay(line);
    dup2(saved_out_, 1);
    EXPECT_EQ(pc::CurrentLocalTarget(), c.target);
    pc::StopLocalDisplay();
  }
}

TEST_F(LocalTargetChoiceTest, NoExitTextOnAStandardErrorThatIsTheCallersLine) {
  const int saved_err = dup(2);
  for (bool err_is_line : {true, false}) {
    SCOPED_TRACE(err_is_line ? "stderr is the line" : "stderr is a pipe");
    pc::CallerLine line;
    line.fds = {caller_[0]};
    setenv("VX_LOCAL", "none", 1);
    const int err = err_is_line ? dup(caller_[0]) : dup(script_[1]);
    dup2(err, 2);
    close(err);
    pc::StartLocalDisplay(line);
    pc::WriteExitText("\xFE Normal Termination\r\n", 22);
    dup2(saved_err, 2);
    char buf[64];
    const ssize_t to_caller = recv(caller_[1], buf, sizeof buf, MSG_DONTWAIT);
    fcntl(script_[0], F_SETFL, O_NONBLOCK);
    const ssize_t to_pipe = read(script_[0], buf, sizeof buf);
    EXPECT_EQ(to_caller > 0, false);
    EXPECT_EQ(to_pipe > 0, !err_is_line);
    pc::StopLocalDisplay();
  }
  close(saved_err);
}

}  // namespace
