// No injection into the sysop's terminal: the door runs under VX_LOCAL=tty
// inside a tmux pane larger than the door's 80x25 screen, for a caller whose
// name, city and topic file hold an OSC title change, a clear screen, a
// cursor jump and a DCS. The pane's title and contents are read back from
// tmux: the title stays the sysop's, nothing lands outside the door's screen,
// and the caller's bytes show as glyphs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/tmux_pane.h"

namespace e2e {
namespace {

// Display columns of a UTF-8 row: every code point counts one (the glyphs
// of code page 437 are all one column wide).
size_t Columns(const std::string& row) {
  size_t n = 0;
  for (unsigned char c : row) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

::testing::AssertionResult NothingOutsideTheDoorScreen(Tmux& tmux) {
  std::vector<std::string> rows = tmux.Capture();
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string row = rows[r];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (r >= 25 && !row.empty() && row.find("DOOR-ENDED") == std::string::npos) {
      return ::testing::AssertionFailure()
             << "row " << r + 1 << " outside the door's screen holds \"" << row << "\"\n"
             << tmux.Dump();
    }
    if (Columns(row) > 80) {
      return ::testing::AssertionFailure() << "row " << r + 1 << " reaches past column 80\n"
                                           << tmux.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(NoInjection, HostileCallerBytesNeverControlTheSysopTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.port = "COM0";  // the sysop's own console: a local run
  dorinfo.caller_first = "EVIL\x1b]0;PWNED\x07";
  dorinfo.caller_last = "X\x1b[2J";
  dorinfo.city = "\x1b[28;90HJUMPED\x1bP+q544e\x1b\\TOWN";
  bbs.WriteStandardSet(dorinfo);
  bbs.WriteTopic("HOSTILE",
                 "Before the sequences\r\n"
                 "\x1b]2;FILETITLE\x07title\r\n"
                 "\x1bPtmux;\x1b\x1b]2;DCSTITLE\x07\x1b\\passthrough\r\n"
                 "\x1b]0;ZAP\x1b\\st-ended\r\n"
                 "END OF HOSTILE\r\n");

  // The shell sets the sysop's title, runs the door, then says how it ended
  // and keeps the pane open for reading.
  std::string command = "cd " + Quote(bbs.root()) + " && printf '\\033]2;SYSOP-TITLE\\007' && " +
                        "env -u VX_FOSSIL VX_LOCAL=tty " + Quote(TAVLIN_BINARY) +
                        " HOSTILE; echo DOOR-ENDED-$?; sleep 600";
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(command, 100, 30)) << tmux.start_error();

  // The topic in the viewer: the file's sequences have been through.
  ASSERT_TRUE(tmux.WaitFor("END OF HOSTILE")) << tmux.Dump();
  EXPECT_EQ(tmux.Title(), "SYSOP-TITLE");
  EXPECT_TRUE(NothingOutsideTheDoorScreen(tmux));

  // Back to the menu: the status line shows the caller's name and city.
  tmux.Keys("T");
  ASSERT_TRUE(tmux.WaitFor("Topic number 1")) << tmux.Dump();
  ASSERT_TRUE(tmux.WaitFor("town")) << tmux.Dump();
  EXPECT_EQ(tmux.Title(), "SYSOP-TITLE");
  EXPECT_TRUE(NothingOutsideTheDoorScreen(tmux));
  std::string screen = Lower(tmux.Dump());
  // The sequences are shown as text: the cursor jump's parameters stand
  // right before the word it would have moved, inside the door's screen.
  EXPECT_NE(screen.find("[28;90hjumped"), std::string::npos) << tmux.Dump();
  EXPECT_NE(screen.find("]0;pwned"), std::string::npos) << tmux.Dump();
  EXPECT_NE(screen.find("topic number 1"), std::string::npos) << "the screen was cleared";

  // Leaving: the terminal is the shell's again, with the exit message kept.
  tmux.Keys("E");
  ASSERT_TRUE(tmux.WaitFor("Are you sure")) << tmux.Dump();
  tmux.Keys("Y");
  ASSERT_TRUE(tmux.WaitFor("DOOR-ENDED-0")) << tmux.Dump();
  EXPECT_TRUE(tmux.WaitFor("Normal Termination")) << tmux.Dump();
  EXPECT_EQ(tmux.Title(), "SYSOP-TITLE");
}

}  // namespace
}  // namespace e2e
