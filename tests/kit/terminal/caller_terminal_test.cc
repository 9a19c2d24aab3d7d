// The caller's terminal as the kit takes it: the character set by name (and
// when the terminal is asked), the line written to the debug log, and the
// screen length from the line when no drop file gave one.
#include "kit/terminal/caller_terminal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kit/terminal/terminal_test_fixture.h"
#include "support/temp_dir.h"

namespace terminal_test {
namespace {

using fossil::Charset;

class CallerTerminalTest : public TerminalTest {
 protected:
  std::string Log() const {
    std::ifstream in("VX_Debug.Log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  TempDir dir;  // the debug log lands here
};

TEST_F(CallerTerminalTest, CharsetByName) {
  struct Case {
    const char* name;
    bool ansi;
    bool local;
    Charset answer;  // the terminal's, when asked
    Charset charset;
    int probes;
    const char* logged;
  };
  const Case cases[] = {
      {"", true, false, Charset::kUtf8, Charset::kCp437, 0, "cp437 (as set)"},
      {"cp437", true, false, Charset::kUtf8, Charset::kCp437, 0, "cp437 (as set)"},
      {"UTF8", false, false, Charset::kCp437, Charset::kUtf8, 0, "utf8 (as set)"},
      {"auto", true, false, Charset::kUtf8, Charset::kUtf8, 1,
       "utf8 (auto: cursor in column 2 after 40 ms)"},
      {"Auto", true, false, Charset::kCp437, Charset::kCp437, 1,
       "cp437 (auto: cursor in column 3 after 40 ms)"},
      {"auto", false, false, Charset::kUtf8, Charset::kCp437, 0,
       "cp437 (auto: no ANSI, not asked)"},
      {"auto", true, true, Charset::kUtf8, Charset::kCp437, 0, "cp437 (auto: local call)"},
      {"latin1", true, false, Charset::kUtf8, Charset::kCp437, 0,
       "cp437 (unknown character set 'latin1')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.ansi ? " ansi" : "") + (c.local ? " local" : ""));
    SetUp();
    Door.DebugLogOn = true;
    Door.AnsiGraphics = c.ansi;
    Door.LocalMode = c.local;
    driver->charset = c.charset == Charset::kUtf8 ? Charset::kCp437 : Charset::kUtf8;
    driver->probe_answer = {c.answer, c.answer == Charset::kUtf8 ? 2 : 3, 40};
    std::remove("VX_Debug.Log");
    SetCallerCharset(c.name);
    EXPECT_EQ(driver->charset, c.charset);
    EXPECT_EQ(driver->probes, c.probes);
    if (c.probes > 0) {
      EXPECT_EQ(driver->probe_bound_ms, kCharsetProbeBoundMs);
    }
    EXPECT_NE(Log().find(std::string("Caller character set: ") + c.logged), std::string::npos)
        << Log();
    EXPECT_EQ(Sent(), "");  // the probe is the driver's own, never the kit's text
  }
}

// What the drop file says the host expects comes after a cp437 or utf8 given
// to the door and before auto's question, which is then never asked.
TEST_F(CallerTerminalTest, TheDropFilesCharsetComesBeforeTheQuestion) {
  struct Case {
    const char* name;
    const char* drop;
    Charset charset;
    const char* logged;
  } cases[] = {
      {"auto", "utf8", Charset::kUtf8, "utf8 (as the drop file says)"},
      {"auto", "cp437", Charset::kCp437, "cp437 (as the drop file says)"},
      {"", "utf8", Charset::kUtf8, "utf8 (as the drop file says)"},
      {"cp437", "utf8", Charset::kCp437, "cp437 (as set)"},
      {"utf8", "cp437", Charset::kUtf8, "utf8 (as set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.drop);
    SetUp();
    Door.DebugLogOn = true;
    Door.AnsiGraphics = true;
    Door.LocalMode = false;
    Door.DropCharset = c.drop;
    driver->charset = c.charset == Charset::kUtf8 ? Charset::kCp437 : Charset::kUtf8;
    driver->probe_answer = {Charset::kUtf8, 2, 40};
    std::remove("VX_Debug.Log");
    SetCallerCharset(c.name);
    EXPECT_EQ(driver->charset, c.charset);
    EXPECT_EQ(driver->probes, 0);
    EXPECT_NE(Log().find(std::string("Caller character set: ") + c.logged), std::string::npos)
        << Log();
  }
}

TEST_F(CallerTerminalTest, NoAnswerIsLoggedWithTheBound) {
  Door.DebugLogOn = true;
  Door.AnsiGraphics = true;
  driver->probe_answer = {Charset::kCp437, 0, kCharsetProbeBoundMs};
  SetCallerCharset("auto");
  EXPECT_NE(Log().find("Caller character set: cp437 (auto: no answer within 1000 ms)"),
            std::string::npos)
      << Log();
  // Without VX_DEBUG nothing is written.
  std::remove("VX_Debug.Log");
  Door.DebugLogOn = false;
  SetCallerCharset("utf8");
  EXPECT_EQ(Log(), "");
}

TEST_F(CallerTerminalTest, ScreenLengthFromTheLine) {
  struct Case {
    const char* name;
    bool given;
    bool local;
    int rows;
    int length;
  };
  const Case cases[] = {
      {"rows taken", false, false, 20, 20},
      {"held to 25", false, false, 50, 25},
      {"exactly 25", false, false, 25, 25},
      {"one row", false, false, 1, 1},
      {"unknown (0) ignored", false, false, 0, 24},
      {"a drop file's length wins", true, false, 20, 24},
      {"local call: no line", false, true, 20, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Door.ScreenLength = 24;
    Door.ScreenLengthGiven = c.given;
    Door.LocalMode = c.local;
    driver->screen_rows = {c.rows};
    TakeCallerScreenLength();
    EXPECT_EQ(Door.ScreenLength, c.length);
  }
}

}  // namespace
}  // namespace terminal_test
