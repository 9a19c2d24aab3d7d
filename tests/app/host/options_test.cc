// The command-line options: short and long forms, values, what is left for
// the door's own arguments, and the one-line errors.
#include "app/host/options.h"

#include <gtest/gtest.h>

#include "app/library/settings.h"

namespace {

// Carries one parse from ParseOptions to the checks: options, rest and error are filled through
// pointers and the return value lands in ok. ok has no initial value of its own, so a Parsed is
// only meaningful once Parse has run.
struct Parsed {
  bool ok;
  Options options;
  std::vector<std::string> rest;
  std::string error;
};

Parsed Parse(const std::vector<std::string>& args) {
  Parsed p;
  p.ok = ParseOptions(args, &p.options, &p.rest, &p.error);
  return p;
}

TEST(OptionsTest, ShortAndLongFormsGiveTheSameValues) {
  // Every row must end in the same four values, whether a value is a separate argument, attached
  // to the short letter or joined with "=". The charset is typed as UTF8, utf8 and Utf8 and always
  // expected as utf8, so the parser folds its case.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-d", "/srv/node3", "-n", "3", "-s", "5", "--charset=UTF8"},
           {"-d/srv/node3", "-n3", "-s5", "--charset", "utf8"},
           {"--dropfile=/srv/node3", "--node=3", "--socket=5", "--charset=utf8"},
           {"--dropfile", "/srv/node3", "--node", "3", "--socket", "5", "--charset", "Utf8"}}) {
    Parsed p = Parse(args);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.DropFile, "/srv/node3");
    EXPECT_EQ(p.options.Node, 3);
    EXPECT_EQ(p.options.SocketFd, 5);
    EXPECT_EQ(p.options.Charset, "utf8");
    EXPECT_TRUE(p.rest.empty());
  }
}

TEST(OptionsTest, DoorArgumentsStayInTheirOrder) {
  // "-n" takes the "2" after it, while plain words around it go to rest. From "--" on nothing is
  // parsed: the "--" itself is dropped, "--node=4" lands in rest as text, and Node stays 2.
  Parsed p = Parse({"GAMES.DAT", "-n", "2", "WELCOME", "debug", "--", "-odd", "--node=4"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.Node, 2);
  EXPECT_EQ(p.rest,
            (std::vector<std::string>{"GAMES.DAT", "WELCOME", "debug", "-odd", "--node=4"}));
  // A lone "-" is an argument, not an option.
  EXPECT_EQ(Parse({"-"}).rest, std::vector<std::string>{"-"});
}

TEST(OptionsTest, FlagsAndConnect) {
  Parsed p = Parse({"--check", "TAVLIN.DAT"});
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.options.Check);
  EXPECT_EQ(p.rest, std::vector<std::string>{"TAVLIN.DAT"});
  // The log path follows --stats directly yet must end up in rest, because --stats takes no value.
  // 2024 is a leap year, so February 29 is accepted here, while the same day in 2025 is refused in
  // the table of bad command lines.
  Parsed stats = Parse({"--stats", "logs/usage.log", "--since", "2024-02-29"});
  ASSERT_TRUE(stats.ok) << stats.error;
  EXPECT_TRUE(stats.options.Stats);
  EXPECT_EQ(stats.options.Since, "2024-02-29");
  EXPECT_EQ(stats.rest, std::vector<std::string>{"logs/usage.log"});
  EXPECT_TRUE(Parse({"-h"}).options.Help);
  EXPECT_TRUE(Parse({"--version"}).options.Version);
  EXPECT_TRUE(Parse({"-V"}).options.Version);
  EXPECT_EQ(Parse({"-c", "[::1]:2323"}).options.Connect, "[::1]:2323");
  // These defaults double as "not given". They cannot be confused with a typed value, since
  // --node=0 and --socket=-1 are both refused.
  Parsed none = Parse({});
  EXPECT_EQ(none.options.Node, 0);
  EXPECT_EQ(none.options.SocketFd, -1);
  EXPECT_TRUE(none.options.Charset.empty());
}

TEST(OptionsTest, BadCommandLinesNameTheFault) {
  // The message quotes the option as it was typed, '-n' or '--node', but a clash between two
  // options uses the long names even for "-s 3 -c 2323". Ports 0 and 65536 sit just outside the
  // valid range of 1 to 65535. An IPv6 address needs its brackets and a colon before the port.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--node=0"}, "bad value '0' for option '--node'"},
      {{"-n", "1000"}, "bad value '1000' for option '-n'"},
      {{"--node=3a"}, "bad value '3a' for option '--node'"},
      {{"--socket=-1"}, "bad value '-1' for option '--socket'"},
      {{"--charset=latin1"}, "bad value 'latin1' for option '--charset'"},
      {{"--dropfile="}, "bad value '' for option '--dropfile'"},
      {{"-d"}, "option '-d' needs a value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"-hx"}, "option '-h' takes no value"},
      {{"-s", "3", "-c", "2323"}, "options '--socket' and '--connect' name two transports at once"},
      {{"--stats", "--since=2026-02-30"}, "bad value '2026-02-30' for option '--since'"},
      {{"--stats", "--since=2025-02-29"}, "bad value '2025-02-29' for option '--since'"},
      {{"--stats", "--since=26-12-01"}, "bad value '26-12-01' for option '--since'"},
      {{"--since=2026-12-01"}, "option '--since' goes with '--stats'"},
      {{"--stats", "--check"}, "options '--check' and '--stats' are two tools at once"},
      // A connect-back address is checked before anything runs.
      {{"--connect=0"}, "bad value '0' for option '--connect'"},
      {{"--connect=65536"}, "bad value '65536' for option '--connect'"},
      {{"-c", "localhost:"}, "bad value 'localhost:' for option '-c'"},
      {{"--connect=:2323"}, "bad value ':2323' for option '--connect'"},
      {{"--connect=::1:2323"}, "bad value '::1:2323' for option '--connect'"},
      {{"--connect=[::1]2323"}, "bad value '[::1]2323' for option '--connect'"},
      {{"--connect=host name:23"}, "bad value 'host name:23' for option '--connect'"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.error;
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(OptionsTest, VersionIsOneLineOfTheReleaseForm) {
  const std::string v = VersionText();
  // rfind with start position 0 can only match at the very beginning, so this is a prefix check.
  // The last part of the version stays open and may change without touching the test.
  EXPECT_EQ(v.rfind("tavlin 1.3.", 0), 0u) << v;
  // The first line end must also be the last character, which rules out both a second line and a
  // missing line end.
  EXPECT_EQ(v.find('\n'), v.size() - 1);
}

}  // namespace

// The character set: the command line over VX_CHARSET over TAVLIN.CFG; a
// value is handed on as it stands (the kit judges it).
TEST(OptionsTest, CharsetPrecedence) {
  // An empty string stands for "not given" at each level. With cp437, auto and utf8 the option
  // wins; without the option, auto does. "bogus" still beats utf8, so a bad value is not skipped
  // in favour of the next level.
  struct Case {
    const char *option, *environment, *configuration, *chosen;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"", "", "utf8", "utf8"},
      {"", "auto", "utf8", "auto"},
      {"cp437", "auto", "utf8", "cp437"},
      {"utf8", "", "", "utf8"},
      {"", "bogus", "utf8", "bogus"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChosenCharset(c.option, c.environment, c.configuration), c.chosen)
        << c.option << "|" << c.environment << "|" << c.configuration;
  }
}

// The environment mirrors fill in what the command line left out; the host's
// node variable counts only when a drop file is named.
TEST(OptionsTest, EnvironmentMirrorsAndTheHostsNode) {
  // A null pointer means the variable is unset for that row. In the fullest row, "-d /x" beats
  // "/env", and node 4 from VX_NODE beats 7 from SBBSNNUM. A node from VX_NODE alone makes the
  // call new-style even without a drop file, but SBBSNNUM alone does not.
  struct Case {
    std::vector<std::string> args;
    const char* drop_file_env;
    const char* node_env;
    const char* sbbsnnum;
    std::string drop_file;
    int node;
    bool new_style;
  } cases[] = {
      {{}, nullptr, nullptr, nullptr, "", 1, false},
      {{}, nullptr, nullptr, "7", "", 1, false},  // no drop file named: SBBSNNUM unused
      {{}, "/srv/n2", nullptr, "7", "/srv/n2", 7, true},
      {{"-d", "/x"}, nullptr, nullptr, "7", "/x", 7, true},
      {{"-d", "/x"}, nullptr, nullptr, "abc", "/x", 1, true},  // not a node: unused
      {{"-d", "/x", "-n", "3"}, nullptr, "4", "7", "/x", 3, true},
      {{"-d", "/x"}, "/env", "4", "7", "/x", 4, true},  // the command line first
      {{}, nullptr, "12", nullptr, "", 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Null has to unset the variable and not just skip it, or a value from the row before, or from
    // the shell running the tests, would leak into this row.
    auto set = [](const char* name, const char* value) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    };
    set("VX_DROPFILE", c.drop_file_env);
    set("VX_NODE", c.node_env);
    set("SBBSNNUM", c.sbbsnnum);
    Parsed p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    std::string error;
    // This must come after Parse: it fills only the fields the command line left at their
    // defaults, so it needs to see what was given.
    ASSERT_TRUE(TakeEnvironmentOptions(&p.options, &error)) << error;
    EXPECT_EQ(p.options.DropFile, c.drop_file);
    // The node is looked for in --node, then VX_NODE, then SBBSNNUM, and is 1 when none of them
    // gives a usable number.
    EXPECT_EQ(CallNode(p.options), c.node);
    EXPECT_EQ(NewStyleCall(p.options), c.new_style);
  }
  // A bad VX_NODE is an error, unlike a bad SBBSNNUM, which is passed over. The message names the
  // variable, since no option was typed.
  setenv("VX_NODE", "1000", 1);
  Parsed p = Parse({});
  std::string error;
  EXPECT_FALSE(TakeEnvironmentOptions(&p.options, &error));
  EXPECT_EQ(error, "bad value '1000' in VX_NODE");
  // The environment belongs to the whole process, so it is cleared for the tests that run after
  // this one.
  unsetenv("VX_NODE");
  unsetenv("VX_DROPFILE");
  unsetenv("SBBSNNUM");
}

// The host's BBSDEV_DRP comes after --dropfile and VX_DROPFILE, and is known
// as a BBSDEV.DRP by where it came from.
TEST(OptionsTest, TheHostsBbsdevDrpComesAfterTheOthers) {
  struct Case {
    std::vector<std::string> args;
    const char* drop_file_env;
    std::string drop_file;
    bool bbsdev;
  } cases[] = {
      {{}, nullptr, "/tmp/s1/session", true},
      {{}, "/env", "/env", false},
      {{"-d", "/x"}, nullptr, "/x", false},
      {{"-d", "/x"}, "/env", "/x", false},
  };
  // Set once for all rows, so the later rows show that it loses to VX_DROPFILE and --dropfile even
  // while present. The path does not end in BBSDEV.DRP, so the file name cannot be what sets
  // DropFileIsBbsdev.
  setenv("BBSDEV_DRP", "/tmp/s1/session", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    if (c.drop_file_env) {
      setenv("VX_DROPFILE", c.drop_file_env, 1);
    } else {
      unsetenv("VX_DROPFILE");
    }
    Parsed p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    std::string error;
    ASSERT_TRUE(TakeEnvironmentOptions(&p.options, &error)) << error;
    EXPECT_EQ(p.options.DropFile, c.drop_file);
    EXPECT_EQ(p.options.DropFileIsBbsdev, c.bbsdev);
    EXPECT_TRUE(NewStyleCall(p.options));
  }
  unsetenv("BBSDEV_DRP");
  unsetenv("VX_DROPFILE");
}

namespace {

// --help lists every setting TAVLIN.CFG may hold, from the door's table.
TEST(UsageText, NamesEverySetting) {
  const std::string usage = UsageText();
  for (size_t i = 0; i < kSettingCount; ++i) {
    const SettingRow& s = kSettings[i];
    // The two leading blanks and the " = " tie the match to the setting's own entry; a name merely
    // mentioned in running text does not count.
    EXPECT_NE(usage.find(std::string("  ") + s.Name + " = " + SettingValuesText(s)),
              std::string::npos)
        << s.Name;
    // The meaning's line fits an 80-column terminal.
    const size_t meaning = usage.find(s.Meaning);
    ASSERT_NE(meaning, std::string::npos) << s.Name;
    // If the meaning stood on the first line, rfind would give npos, and adding 1 wraps that to 0,
    // the start of the text.
    const size_t line_start = usage.rfind('\n', meaning) + 1;
    EXPECT_LE(usage.find('\n', meaning) - line_start, 80u) << s.Name;
  }
}

// Every line of --help fits an 80-column terminal.
TEST(UsageText, EveryLineFitsEightyColumns) {
  const std::string usage = UsageText();
  size_t start = 0;
  for (size_t end = usage.find('\n'); end != std::string::npos;
       start = end + 1, end = usage.find('\n', start)) {
    // The length leaves out the line end, so a line of exactly 80 characters passes. The message
    // prints the line that is too long.
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
}

// --help names every environment variable the door reads, each on a line of
// its own in the environment list.
TEST(UsageText, NamesEveryEnvironmentVariable) {
  const std::string usage = UsageText();
  const size_t list = usage.find("Environment:\n");
  ASSERT_NE(list, std::string::npos);
  // The list is cut off at the first blank line, so a variable named elsewhere in the help cannot
  // satisfy the check.
  const std::string environment = usage.substr(list, usage.find("\n\n", list) - list);
  for (const char* name :
       {"VX_DROPFILE", "BBSDEV_DRP", "VX_NODE", "SBBSNNUM", "VX_FOSSIL", "VX_LOCAL", "VX_CHARSET", "VX_DEBUG"}) {
    EXPECT_NE(environment.find(name), std::string::npos) << name;
  }
}

// --help lists every exit status of its own the door ends with, the
// statuses of the exit codes and those outside them.
TEST(UsageText, ListsEveryExitStatus) {
  const std::string usage = UsageText();
  const size_t list = usage.find("Exit status");
  ASSERT_NE(list, std::string::npos);
  const std::string statuses = usage.substr(list);
  // Each code is matched in a column five characters wide, blanks included. Without the blanks,
  // "6" would be found inside "64" and "5" inside "75".
  for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  ", "  64 ",
                           "  75 "}) {
    EXPECT_NE(statuses.find(code), std::string::npos) << "'" << code << "'";
  }
}

}  // namespace
