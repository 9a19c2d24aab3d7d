// The choice of the caller's line: one precedence (command line, then
// VX_FOSSIL, then the drop file's comm fields), a local drop file made a
// remote call only in a new-style call, and a handle taken only when it is
// what the comm type says it is.
#include "app/host/caller_line.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

class CallerLineChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(pipe(pipe_fds), 0);
  }
  void TearDown() override {
    for (int fd : {pair[0], pair[1], pipe_fds[0], pipe_fds[1]}) close(fd);
  }
  int pair[2] = {-1, -1};
  int pipe_fds[2] = {-1, -1};
};

TEST_F(CallerLineChoiceTest, OnePrecedenceAndWhenALocalDropFileIsRemote) {
  const int sock = pair[0], pipe_fd = pipe_fds[0];
  const struct {
    const char* what;
    int socket_option;
    const char* connect;
    const char* vx_fossil;
    bool new_style;
    DropComm comm;
    int handle;
    bool drop_local;
    LineSource source;
    int fd;
    bool remote;
  } cases[] = {
      // Nothing named: the drop file's port decides, as always.
      {"nothing", -1, "", "", false, DropComm::kUnknown, -1, true, LineSource::kNone, -1, false},
      {"nothing, DOOR32 local", -1, "", "", true, DropComm::kLocal, -1, true, LineSource::kNone, -1,
       false},
      // Comm type 2 or 1 with a handle that is what it says.
      {"DOOR32 telnet", -1, "", "", true, DropComm::kTelnet, sock, false, LineSource::kDropTelnet,
       sock, true},
      {"DOOR32 telnet, no option", -1, "", "", false, DropComm::kTelnet, sock, false,
       LineSource::kDropTelnet, sock, true},
      // A handle that is not: never standard input, never a local call.
      {"DOOR32 telnet, pipe", -1, "", "", true, DropComm::kTelnet, pipe_fd, false,
       LineSource::kUnusable, pipe_fd, true},
      {"DOOR32 telnet, -1", -1, "", "", true, DropComm::kTelnet, -1, false, LineSource::kUnusable,
       -1, true},
      {"DOOR32 serial, socket", -1, "", "", true, DropComm::kSerial, sock, false,
       LineSource::kUnusable, sock, true},
      // The command line first, then VX_FOSSIL, each over the comm fields.
      {"--socket over handle", sock, "", "stdio", true, DropComm::kTelnet, 9, false,
       LineSource::kSocketOption, sock, true},
      {"--socket on a pipe", pipe_fd, "", "", true, DropComm::kLocal, -1, true,
       LineSource::kUnusable, pipe_fd, true},
      {"--connect over VX_FOSSIL", -1, "2323", "stdio", true, DropComm::kTelnet, sock, false,
       LineSource::kConnectOption, -1, true},
      {"VX_FOSSIL over handle", -1, "", "telnet:5", true, DropComm::kTelnet, sock, false,
       LineSource::kEnvironment, -1, true},
      {"VX_FOSSIL unusable still wins", -1, "", "bogus", true, DropComm::kTelnet, sock, false,
       LineSource::kEnvironment, -1, true},
      // A local drop file with a transport given: remote only in a
      // new-style call; an existing set-up keeps its meaning.
      {"VX_FOSSIL, COM0, new style", -1, "", "stdio", true, DropComm::kUnknown, -1, true,
       LineSource::kEnvironment, -1, true},
      {"VX_FOSSIL, COM0, old style", -1, "", "stdio", false, DropComm::kUnknown, -1, true,
       LineSource::kEnvironment, -1, false},
      {"VX_FOSSIL, COM1, old style", -1, "", "socket:3", false, DropComm::kUnknown, -1, false,
       LineSource::kEnvironment, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.SocketFd = c.socket_option;
    options.Connect = c.connect;
    const LineChoice choice =
        ChooseCallerLine(options, c.vx_fossil, c.new_style, c.comm, c.handle, c.drop_local);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.fd, c.fd);
    EXPECT_EQ(choice.remote, c.remote);
    // Only a handle that is not taken gets the sysop's lines.
    EXPECT_EQ(choice.notes.empty(), c.source != LineSource::kUnusable);
  }
}

TEST_F(CallerLineChoiceTest, AHandleNotTakenIsNamedWithWhatToSet) {
  Options options;
  LineChoice choice = ChooseCallerLine(options, "", true, DropComm::kTelnet, 7, false);
  ASSERT_EQ(choice.notes.size(), 2u);
  EXPECT_EQ(choice.notes[0], "\xFE Drop file: comm type 2, handle 7 is not a connected socket");
  EXPECT_EQ(choice.notes[1],
            "\xFE Set --socket=N, --connect=ADDRESS or VX_FOSSIL for the caller's line");
  choice = ChooseCallerLine(options, "", true, DropComm::kSerial, -1, false);
  ASSERT_EQ(choice.notes.size(), 2u);
  EXPECT_EQ(choice.notes[0], "\xFE Drop file: comm type 1, handle -1 is not an open serial line");
  options.SocketFd = pipe_fds[1];
  choice = ChooseCallerLine(options, "", true, DropComm::kLocal, -1, true);
  ASSERT_FALSE(choice.notes.empty());
  EXPECT_EQ(choice.notes[0],
            "\xFE --socket=" + std::to_string(pipe_fds[1]) + " is not a connected socket");
}

// BBSDEV.DRP's comm types: stdio is the caller on standard input and output,
// a type this system has no driver for is named to the sysop, and socket and
// serial take their descriptor as DOOR32.SYS comm types 2 and 1 do.
TEST_F(CallerLineChoiceTest, BbsdevCommTypes) {
  Options options;
  LineChoice choice = ChooseCallerLine(options, "", true, DropComm::kStdio, -1, false, "stdio");
  EXPECT_EQ(choice.source, LineSource::kDropStdio);
  EXPECT_TRUE(choice.remote);
  EXPECT_TRUE(choice.notes.empty());
  // What the door is told itself comes first, as for DOOR32.SYS.
  choice = ChooseCallerLine(options, "telnet:5", true, DropComm::kStdio, -1, false, "stdio");
  EXPECT_EQ(choice.source, LineSource::kEnvironment);
  options.SocketFd = pair[0];
  choice = ChooseCallerLine(options, "", true, DropComm::kStdio, -1, false, "stdio");
  EXPECT_EQ(choice.source, LineSource::kSocketOption);
  options.SocketFd = -1;

  choice = ChooseCallerLine(options, "", true, DropComm::kTelnet, pair[0], false, "socket");
  EXPECT_EQ(choice.source, LineSource::kDropTelnet);
  EXPECT_EQ(choice.fd, pair[0]);
  choice = ChooseCallerLine(options, "", true, DropComm::kTelnet, 77, false, "socket");
  EXPECT_EQ(choice.source, LineSource::kUnusable);
  ASSERT_EQ(choice.notes.size(), 2u);
  EXPECT_EQ(choice.notes[0], "\xFE Drop file: comm type socket, handle 77 is not a connected socket");

  choice = ChooseCallerLine(options, "", true, DropComm::kOther, -1, false, "fossil");
  EXPECT_EQ(choice.source, LineSource::kUnusable);
  EXPECT_TRUE(choice.remote);
  ASSERT_EQ(choice.notes.size(), 2u);
  EXPECT_EQ(choice.notes[0], "\xFE Drop file: comm type fossil is not available on this system");
  EXPECT_EQ(choice.notes[1],
            "\xFE Set --socket=N, --connect=ADDRESS or VX_FOSSIL for the caller's line");
}

}  // namespace
