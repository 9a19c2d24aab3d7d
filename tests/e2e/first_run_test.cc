// What a sysop meets on a first run, end to end: a door directory the BBS's
// user cannot write (the door run as nobody, as a BBS runs it as its own
// user) keeps a run-time error's exit code and says why PROG_ERR.LOG is
// missing; the report is followed by the file and line the error came from;
// and standard error reads as a log: LF line ends, UTF-8 under a UTF-8
// locale, the bytes as before under another.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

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
  EXPECT_NE(door.err().find("The error came from " + bbs.root() + "/TAVLIN.CFG"),
            std::string::npos)
      << door.Describe();
  EXPECT_EQ(door.err().find("PROG_ERR.LOG cannot"), std::string::npos) << door.Describe();
}

}  // namespace
}  // namespace e2e
