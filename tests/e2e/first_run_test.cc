// What a sysop meets on a first run, end to end: a door directory the BBS's
// user cannot write (the door run as nobody, as a BBS runs it as its own
// user) keeps a run-time error's exit code and says why PROG_ERR.LOG is
// missing; the report is followed by the file and line the error came from;
// standard error reads as a log: LF line ends, UTF-8 under a UTF-8 locale,
// the bytes as before under another; and the demonstration in a terminal
// of 24 or 25 rows ends with the exit message still on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"
#include "e2e/tmux_pane.h"

namespace e2e {
namespace {

struct FirstRunCase {
  const char* what;
  std::function<void(BbsFixture&)> damage;
  int code;
  const char* error_text;  // line 4 of the report
  std::string where;       // after "came from " and the door directory
};

TEST(FirstRun, RunTimeErrorInADirectoryTheDoorCannotWrite) {
  const FirstRunCase cases[] = {
      {"missing TAVLIN.CFG", [](BbsFixture& b) { b.Remove("TAVLIN.CFG"); }, 2,
       "DOS ERROR      :File not found", "/TAVLIN.CFG"},
      {"a colour written as a word",
       [](BbsFixture& b) {
         ConfigFile c = b.DefaultConfig();
         c.numbers[3] = "yellow";
         b.WriteConfig(c);
       },
       106, "I/O ERROR      :Bad numeric format", "/TAVLIN.CFG, line 9"},
  };
  const struct {
    const char* lang;
    const char* bullet;
  } locales[] = {{"C.UTF-8", "\xE2\x96\xA0"}, {"C", "\xFE"}};
  for (const FirstRunCase& c : cases) {
    for (const auto& locale : locales) {
      SCOPED_TRACE(std::string(c.what) + ", LANG=" + locale.lang);
      BbsFixture bbs;
      bbs.WriteStandardSet(DorinfoFile());
      c.damage(bbs);
      // The door directory is not the door user's: root's and 0755 with the
      // door run as nobody, or read-only for a test that is not root.
      const bool root = geteuid() == 0;
      ASSERT_EQ(chmod(bbs.root().c_str(), root ? 0755 : 0555), 0);
      ASSERT_EQ(chmod(bbs.HelpDir().c_str(), 0755), 0);
      DoorOptions options;
      // No local screen: the report goes to standard error, the host's log.
      options.line = DoorOptions::Line::kNone;
      options.local = "none";
      options.env = {{"LANG", locale.lang}};
      if (root) options.run_as = 65534;
      Door door(bbs, options);
      const ExitStatus status = door.WaitExit();
      chmod(bbs.root().c_str(), 0755);
      EXPECT_TRUE(status.exited && status.code == c.code) << status.Describe() << door.Describe();

      const std::string& err = door.err();
      EXPECT_NE(err.find("Run-time error occurred\nExitcode = " + std::to_string(c.code) + "\n" +
                         c.error_text + "\nAddress of error:\n"),
                std::string::npos)
          << door.Describe();
      const std::string bullet = locale.bullet;
      EXPECT_NE(err.find("\n" + bullet + " The error came from " + bbs.root() + c.where +
                         ": run 'tavlin --check' in the door directory for more\n"),
                std::string::npos)
          << door.Describe();
      EXPECT_NE(err.find(bullet + " PROG_ERR.LOG cannot be written in " + bbs.root() +
                         " (File access denied): the door directory must be writable by the "
                         "door's user\n"),
                std::string::npos)
          << door.Describe();
      EXPECT_EQ(err.find('\r'), std::string::npos) << door.Describe();
      EXPECT_EQ(err.find(locale.lang == std::string("C") ? "\xE2\x96\xA0" : "\xFE"),
                std::string::npos)
          << door.Describe();
      EXPECT_FALSE(bbs.Exists("PROG_ERR.LOG"));
    }
  }
}

// A path in a line on standard error is the file system's bytes: under a
// UTF-8 locale the door's own 0xFE becomes UTF-8, a Latin-1 directory name
// stays as it is.
TEST(FirstRun, PathsOnStandardErrorKeepTheirBytes) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.MakeDir("caf\xE9");
  const std::string missing = bbs.Path("caf\xE9/DOOR32.SYS");
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.local = "none";
  options.args = {"--dropfile=" + missing};
  options.env = {{"LANG", "C.UTF-8"}};
  Door door(bbs, options);
  const ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 4) << status.Describe() << door.Describe();
  EXPECT_NE(door.err().find("\xE2\x96\xA0 Dorinfo1.Def file not found\n\xE2\x96\xA0 Drop file not "
                            "found: " +
                            missing + " (DOOR32.SYS)\n"),
            std::string::npos)
      << door.Describe();
}

// Where the door may write, PROG_ERR.LOG keeps its seven CR LF lines and
// nothing more; the line naming the file is the console's alone.
TEST(FirstRun, TheLogKeepsItsSevenLines) {
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("TAVLIN.CFG");
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.local = "none";
  Door door(bbs, options);
  const ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 2) << status.Describe() << door.Describe();
  const std::string log = bbs.Read("PROG_ERR.LOG");
  EXPECT_NE(log.find("Run-time error occurred\r\nExitcode = 2\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("came from"), std::string::npos) << log;
  EXPECT_NE(door.err().find("The error came from " + bbs.root() + "/TAVLIN.CFG"), std::string::npos)
      << door.Describe();
  EXPECT_EQ(door.err().find("PROG_ERR.LOG cannot"), std::string::npos) << door.Describe();
}

// make demo's script in a terminal no taller than the door's screen: the
// status lines go when the door ends, so the script's last line comes
// right after the exit message instead of scrolling it away.
TEST(FirstRun, TheDemoEndsWithTheExitMessageOnScreen) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  for (int rows : {24, 25}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    Tmux pane;
    ASSERT_TRUE(pane.Start("env LANG=C.UTF-8 sh " +
                               Quote(std::string(TAVLIN_SOURCE_DIR) + "/examples/run-demo.sh") +
                               " " + Quote(TAVLIN_BINARY) + "; sleep 600",
                           80, rows))
        << pane.start_error();
    ASSERT_TRUE(pane.WaitFor("[M] for more choices")) << pane.Dump();
    pane.Keys("E");
    ASSERT_TRUE(pane.WaitFor("Are you sure")) << pane.Dump();
    pane.Keys("Y");
    ASSERT_TRUE(pane.WaitFor("the door ended with exit code 0")) << pane.Dump();
    const std::vector<std::string> shown = pane.Capture();
    int returning = 0, message = 0, script = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i].find("Returning to THE LANTERN BBS") != std::string::npos) returning = i + 1;
      if (shown[i].find("Normal Termination") != std::string::npos) message = i + 1;
      if (shown[i].find("the door ended with exit code 0") != std::string::npos) script = i + 1;
    }
    EXPECT_GT(returning, 0) << pane.Dump();
    EXPECT_GT(message, returning) << pane.Dump();
    EXPECT_GT(script, message) << pane.Dump();
    // The status lines are gone.
    EXPECT_EQ(pane.Dump().find("Security:"), std::string::npos) << pane.Dump();
    EXPECT_EQ(pane.Dump().find("[Line 01]"), std::string::npos) << pane.Dump();
  }
}

}  // namespace
}  // namespace e2e
