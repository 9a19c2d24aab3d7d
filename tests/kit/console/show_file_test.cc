// ShowFile: name resolution, the line reader, the control characters (exact
// caller bytes and the local screen), paging with its three styles and the
// no-pause switch, stop keys, the status lines kept during a display, and
// the message for a missing file.
#include "kit/console/show_file.h"

#include <gtest/gtest.h>

#include "console_fixture.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/output.h"
#include "platform/dos/wait.h"

namespace console_test {
namespace {

std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

const std::string kPaused = "---PAUSED---";
std::string Erase(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\b \b";
  return s;
}

class ShowFileTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Door.ReadExitInfo = false;
  }
};

// --- Names -----------------------------------------------------------------

TEST_F(ShowFileTest, NameResolution) {
  WriteFile("txt/HELP.ANS", "ans\r\n");
  WriteFile("txt/HELP.ASC", "asc\r\n");
  WriteFile("txt/help.txt", "txt\r\n");
  WriteFile("txt/ONLY.ASC", "only asc\r\n");
  WriteFile("v1.0/HELP", "no extension\r\n");
  struct Case {
    bool ansi;
    std::string name, directory, shown;
  };
  const Case cases[] = {
      {true, "help", dir + "/txt", "ans\r\n"},
      {false, "help", dir + "/txt", "asc\r\n"},
      {true, "only", dir + "/txt/", "only asc\r\n"},  // no .ANS: the .ASC
      {true, "help.txt", dir + "/txt", "txt\r\n"},    // a dot: used as it is
      {false, "HELP", dir + "/v1.0", "no extension\r\n"},
      {false, dir + "/txt/help", "", "asc\r\n"},  // no directory argument
  };
  for (const Case& c : cases) {
    Door.AnsiGraphics = c.ansi;
    driver->sent.clear();
    ShowFile(0, 0, 0, c.name, c.directory);
    EXPECT_EQ(Sent(), c.shown) << c.name << " in " << c.directory;
  }
}

TEST_F(ShowFileTest, AnAnsiFileIsShownWithoutColoursAndWithoutPaging) {
  Door.AnsiGraphics = true;
  WriteFile("HELP.ANS", Lines(1, 40));
  ShowFile(7, 2, 7, "help", dir);
  EXPECT_EQ(Sent(), Lines(1, 40));  // no colour sequence, no "More?"

  WriteFile("PLAIN.ASC", "x\r\n");
  driver->sent.clear();
  ShowFile(7, 2, 7, "plain", dir);  // the .ASC of an ANSI caller gets the colour
  EXPECT_EQ(Sent(), ColorSequence(0, 7, 0) + "x\r\n");
}

TEST_F(ShowFileTest, AMissingFileIsNamedAndTheCallReturns) {
  ShowFile(7, 1, 7, "nothere", dir + "/txt");
  const std::string resolved = UpperText(dir) + "/TXT/NOTHERE.ASC";
  EXPECT_EQ(Sent(), "ShowFile Error: missing file: " + resolved + "\r\n");

  Door.AnsiGraphics = true;  // blue, then magenta
  driver->sent.clear();
  Door.CurrentColor = Color();
  ShowFile(7, 1, 7, "nothere", dir + "/txt");
  EXPECT_EQ(Sent(), ColorSequence(0, 1, 0) + "ShowFile Error: missing file: " +
                        ColorSequence(0, 5, 0) + resolved + "\r\n");
}

TEST_F(ShowFileTest, TheMissingFileMessageNamesTheResolvedDosName) {
  struct Case {
    std::string name, directory, resolved;
  };
  const Case cases[] = {
      {"help", "C:\\TXT", "C:\\TXT\\HELP.ASC"},
      {"help", "c:\\txt\\", "C:\\TXT\\HELP.ASC"},
      {"help.txt", "C:\\TXT", "C:\\TXT\\HELP.TXT"},
      {"HELP", "C:\\V1.0", "C:\\V1.0\\HELP"},  // the dot of the directory counts
      {"C:\\TXT\\HELP", "", "C:\\TXT\\HELP.ASC"},
  };
  for (const Case& c : cases) {
    driver->sent.clear();
    ShowFile(7, 1, 7, c.name, c.directory);
    EXPECT_EQ(Sent(), "ShowFile Error: missing file: " + c.resolved + "\r\n") << c.name;
  }
}

TEST_F(ShowFileTest, ADirectoryOfTheNameIsAMissingFile) {
  std::filesystem::create_directories(dir + "/HELP.ASC");
  ShowFile(7, 1, 7, "help", dir);
  EXPECT_EQ(Sent(), "ShowFile Error: missing file: " + UpperText(dir) + "/HELP.ASC\r\n");
}

// --- The line reader ---------------------------------------------------------

TEST_F(ShowFileTest, LineEndsLongLinesAndTheEndOfFileMark) {
  struct Case {
    std::string file, sent;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},        // CR alone ends a line
      {"a\nb\r\n", "a\r\nb\r\n"},      // a lone LF ends a line too
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},  // LF-only lines, an empty one among them
      {"a\n\rb", "a\r\n\r\nb\r\n"},    // LF then CR: two line ends
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},  // an empty line, no final line end
      {"", ""},
      {"text\r\n\x1A"
       "DESCRIPTION\r\nmore\r\n",
       "text\r\n"},  // nothing after Ctrl-Z
      {"te\x1Axt", "te\r\n"},
      {std::string(300, 'x') + "\r\nnext\r\n", std::string(255, 'x') + "\r\nnext\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile("LINES.ASC", c.file);
    driver->sent.clear();
    ShowFile(0, 0, 0, "lines", dir);
    EXPECT_EQ(Sent(), c.sent) << testing::PrintToString(c.file);
  }
}

// --- Control characters ----------------------------------------------------

TEST_F(ShowFileTest, ControlCharactersGolden) {
  const std::string file =
      "A\x02\x03"
      "B\r\n"          // Ctrl-B and Ctrl-C give nothing
      "\x0CX\r\n"      // Ctrl-L clears: a form feed for this caller
      "\x01Q\r\n"      // Ctrl-A waits for Enter
      "\x1B[0mZ\r\n"   // other ESC sequences pass unchanged
      "\x17W\x17\r\n"  // Ctrl-W waits one second twice
      "E\x1B[2jY\r\n"  // ESC [2J (any case) clears instead
      "a\x02\r\n";     // a line ending in a control character
  WriteFile("CTRL.ASC", file);
  driver->Type("ab\rz");  // Ctrl-A skips a and b, takes Enter
  const int64_t start = clock.MonotonicMs();
  ShowFile(0, 0, 0, "ctrl", dir);
  EXPECT_EQ(Sent(), "AB\r\n\fX\r\nQ\r\n\x1B[0mZ\r\nW\r\nE\fY\r\na\r\n");
  EXPECT_GE(clock.MonotonicMs() - start, 4000);
  EXPECT_LT(clock.MonotonicMs() - start, 5000);
  ASSERT_EQ(driver->incoming.size(), 1u);  // the key after Enter stays queued
  EXPECT_EQ(driver->incoming.front(), 'z');
}

TEST_F(ShowFileTest, ControlCharactersOnTheLocalScreen) {
  Door.LocalMode = true;  // the same file for the sysop alone
  WriteFile("CTRL.ASC",
            "gone\r\n"
            "\x1B[2J"
            "top\r\n"
            "a\nb\r\n"
            "\x02\x03"
            "c\x07\r\n"
            "\x1B[1;33mhi\x1B[0m\r\n");
  ShowFile(0, 0, 0, "ctrl", dir);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(ScreenText(1), "top");
  EXPECT_EQ(ScreenText(2), "a");
  EXPECT_EQ(ScreenText(3), "b");  // a lone LF ends the line
  EXPECT_EQ(ScreenText(4), "c");
  EXPECT_EQ(ScreenText(5), "hi");
  EXPECT_EQ(pc::Video().At(1, 5).attr, 0x0E);  // the file's own colour
  EXPECT_EQ(pc::Video().At(1, 4).attr, 0x07);
  EXPECT_EQ(pc::WhereY(), 6);
  EXPECT_NE(local.find('\x07'), std::string::npos);  // BEL reaches the local channel
}

TEST_F(ShowFileTest, ClearsKeepTheStatusLines) {
  Door.StatusLineOn = true;
  Door.AnsiGraphics = true;
  Door.StatusTexts[0][4] = "BAR";
  Door.StatusPage = 4;
  WriteFile("CLR.ASC",
            "one\r\n"
            "\x0Ctwo\r\n"
            "three\r\n"
            "\x1B[2jfour\r\n");
  ShowFile(0, 0, 0, "clr", dir);
  // With the status lines shown the ANSI caller's whole screen is cleared in
  // black and homed; only the local text area is cleared.
  const std::string clear = "\x1B[0;0;37;40m\x1B[2J\x1B[H";
  EXPECT_EQ(Sent(), "one\r\n" + clear + "two\r\nthree\r\n" + clear + "four\r\n");
  EXPECT_EQ(ScreenText(1), "four");
  for (int line = 2; line <= 23; ++line) EXPECT_EQ(ScreenText(line), "") << line;
  EXPECT_EQ(ScreenText(24), " BAR");
  EXPECT_EQ(pc::Video().LineAttrs(24), std::string(80, '\x70'));
  EXPECT_EQ(pc::WhereY(), 2);
}

TEST_F(ShowFileTest, AnsiClearSequenceForAnAnsiCaller) {
  Door.AnsiGraphics = true;
  WriteFile("CLR.ASC", "\x1B[2Jx\r\n");
  ShowFile(0, 0, 0, "clr", dir);
  // Sent by the screen clear (colour, clear, home), not passed on.
  EXPECT_EQ(Sent(), "\x1B[0;1;37;40m\x1B[2J\x1B[Hx\r\n");
  EXPECT_EQ(ScreenText(1), "x");
}

// --- Paging ----------------------------------------------------------------

TEST_F(ShowFileTest, FirstPauseAfterTheScreenLengthCountingBlankLines) {
  std::string file;
  for (int i = 1; i <= 30; ++i) file += (i % 5 == 0) ? "\r\n" : "L" + std::to_string(i) + "\r\n";
  WriteFile("PAGE.ASC", file);
  driver->Type("x");
  ShowFile(7, 1, 7, "page", dir);
  std::string first, rest;
  for (int i = 1; i <= 30; ++i) {
    (i <= 24 ? first : rest) += (i % 5 == 0) ? "\r\n" : "L" + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(Sent(), first + kPaused + Erase(12) + rest);
  EXPECT_TRUE(driver->incoming.empty());
}

TEST_F(ShowFileTest, PausesRepeatEveryScreenLengthLines) {
  Door.ScreenLength = 10;
  WriteFile("PAGE.ASC", Lines(1, 25));
  driver->Type("12");
  ShowFile(7, 1, 7, "page", dir);
  EXPECT_EQ(Sent(), Lines(1, 10) + kPaused + Erase(12) + Lines(11, 20) + kPaused + Erase(12) +
                        Lines(21, 25));
}

// A file written on Linux (LF alone after every line) is shown whole, line
// by line with CR LF, and paged by its lines, not read as one cut line.
TEST_F(ShowFileTest, AnLfOnlyFileIsShownWholeAndPagedByItsLines) {
  Door.ScreenLength = 10;
  std::string file = Lines(1, 25);
  for (size_t p = file.find("\r\n"); p != std::string::npos; p = file.find("\r\n", p)) {
    file.erase(p, 1);
  }
  WriteFile("PAGE.ASC", file);
  driver->Type("12");
  ShowFile(7, 1, 7, "page", dir);
  EXPECT_EQ(Sent(), Lines(1, 10) + kPaused + Erase(12) + Lines(11, 20) + kPaused + Erase(12) +
                        Lines(21, 25));
  EXPECT_EQ(ScreenText(24), "L25");  // each line from column 1, no staircase
  EXPECT_EQ(ScreenText(23), "L24");
}

TEST_F(ShowFileTest, NoPausesWithPromptColourOrPauseStyleZero) {
  WriteFile("PAGE.ASC", Lines(1, 60));
  const std::pair<int, int> settings[] = {{1, 0}, {2, 0}, {0, 7}, {3, 7}, {1, 16}};
  for (const auto& s : settings) {
    driver->sent.clear();
    ShowFile(7, static_cast<uint8_t>(s.first), static_cast<uint8_t>(s.second), "page", dir);
    EXPECT_EQ(Sent(), Lines(1, 60)) << s.first << "/" << s.second;
  }
}

TEST_F(ShowFileTest, CtrlESuspendsPagingAcrossLinesUntilCtrlD) {
  std::string file = Lines(1, 1) + "\x05L2\r\n" + Lines(3, 34) + "L35\x04\r\n" + Lines(36, 40);
  WriteFile("PAGE.ASC", file);
  driver->Type("x");
  ShowFile(7, 1, 7, "page", dir);
  // The count went on while paging was off: the pause comes right after the
  // line that turned it back on.
  EXPECT_EQ(Sent(), Lines(1, 35) + kPaused + Erase(12) + Lines(36, 40));
}

TEST_F(ShowFileTest, MoreAnswers) {
  WriteFile("PAGE.ASC", Lines(1, 30));
  const std::string more = "More? (Y,n) ";
  struct Case {
    std::string keys;
    bool goes_on;
    size_t keys_left;
  };
  const Case cases[] = {
      {"Y", true, 0},  {"y", true, 0},    {"\r", true, 0},       {"N", false, 0},
      {"n", false, 0}, {"q zY", true, 0}, {"x\x1BNy", false, 1},
  };
  for (const Case& c : cases) {
    driver->sent.clear();
    driver->incoming.clear();
    driver->Type(c.keys);
    ShowFile(7, 2, 7, "page", dir);
    const std::string shown = Lines(1, 24) + more + Erase(12);
    EXPECT_EQ(Sent(), c.goes_on ? shown + Lines(25, 30) : shown) << testing::PrintToString(c.keys);
    EXPECT_EQ(driver->incoming.size(), c.keys_left) << testing::PrintToString(c.keys);
  }
}

TEST_F(ShowFileTest, ColoursAroundTheMorePromptForAnAnsiCaller) {
  Door.AnsiGraphics = true;
  Door.CurrentColor = Color();
  WriteFile("PAGE.ASC", Lines(1, 30));
  driver->Type("Y");
  ShowFile(7, 2, 14, "page", dir);
  // The text colour before the first line, the prompt colour for the prompt
  // (set, then Print's own colour change), the text colour again after it.
  EXPECT_EQ(Sent(), ColorSequence(0, 7, 0) + Lines(1, 24) + ColorSequence(0, 14, 0) +
                        ColorSequence(0, 14, 0) + "More? (Y,n) " + Erase(12) +
                        ColorSequence(0, 7, 0) + Lines(25, 30));
}

TEST_F(ShowFileTest, ThePausePromptStaysAboveTheStatusLines) {
  Door.StatusLineOn = true;
  Door.StatusTexts[0][4] = "BAR";
  Door.StatusPage = 4;
  WriteFile("PAGE.ASC", Lines(1, 30));
  // The key comes only once the pause waits, so the screen of the wait is seen.
  pc::VideoBuffer held;
  bool seen = false;
  const int hook = dos::AddBeforeBlockHook([&] {
    if (!seen) held = pc::Video();
    seen = true;
  });
  clock.After(1, [this] { driver->Type("x"); });
  ShowFile(7, 1, 7, "page", dir);
  dos::RemoveBeforeBlockHook(hook);
  ASSERT_TRUE(seen);
  auto text = [&held](int line) {
    std::string s = held.LineText(line);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  EXPECT_EQ(text(22), "L24");
  EXPECT_EQ(text(23), kPaused);
  EXPECT_EQ(text(24), " BAR");
  EXPECT_EQ(text(25), "");
  EXPECT_EQ(held.LineAttrs(25), std::string(80, '\x70'));
  EXPECT_EQ(ScreenText(22), "L30");
}

// --- Stop keys --------------------------------------------------------------

TEST_F(ShowFileTest, AStopKeyEndsTheDisplayAtOnce) {
  WriteFile("STOP.ASC", "abcdef\r\nsecond\r\n");
  struct Case {
    bool keep;
    std::string keys;
    std::string sent;
    uint8_t stacked;
  };
  const Case cases[] = {
      {false, "S", "a", 0},
      {true, "S", "a", 'S'},
      {true, "xs", "ab", 'S'},  // x is thrown away; s counts as S
  };
  for (const Case& c : cases) {
    driver->sent.clear();
    driver->incoming.clear();
    driver->Type(c.keys);
    Door.StackedKey = 0;
    KeySet keys;
    keys.set('S');
    EnableStopKeys(c.keep, keys);
    ShowFile(0, 0, 0, "stop", dir);
    EXPECT_EQ(Sent(), c.sent) << c.keys;
    EXPECT_TRUE(Door.OutputStopped) << c.keys;
    EXPECT_EQ(Door.StackedKey, c.stacked) << c.keys;
    EXPECT_TRUE(driver->incoming.empty());
  }
}

TEST_F(ShowFileTest, AStopKeyFromTheLocalKeyboard) {
  WriteFile("STOP.ASC", "abcdef\r\n");
  KeySet keys;
  keys.set('S');
  EnableStopKeys(true, keys);
  pc::QueueKeysForTests("ks");
  ShowFile(0, 0, 0, "stop", dir);
  EXPECT_EQ(Sent(), "ab");
  EXPECT_EQ(Door.StackedKey, 'S');
  EXPECT_EQ(GetKey(), 'S');  // kept for the next read
}

TEST_F(ShowFileTest, AnExtendedLocalKeyIsReadWholeAndThrownAway) {
  Door.StatusLineOn = true;
  BuildStatusTexts();
  WriteFile("STOP.ASC", "abcdef\r\n");
  KeySet keys;
  keys.set('S');
  EnableStopKeys(true, keys);
  pc::QueueKeysForTests(std::string("\0\x44", 2));  // F10
  ShowFile(0, 0, 0, "stop", dir);
  EXPECT_EQ(Sent(), "abcdef\r\n");
  EXPECT_TRUE(Door.ExtendedKey);
  EXPECT_FALSE(Door.OutputStopped);
  // Its scan code went with it: nothing is left to hide the status lines.
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_TRUE(Door.StatusLineOn);
}

TEST_F(ShowFileTest, WithoutStopKeysTypedKeysStayQueued) {
  WriteFile("STOP.ASC", "abcdef\r\n");
  driver->Type("xS");
  ShowFile(0, 0, 0, "stop", dir);
  EXPECT_EQ(Sent(), "abcdef\r\n");
  EXPECT_EQ(driver->incoming.size(), 2u);
  EXPECT_FALSE(Door.OutputStopped);
}

TEST_F(ShowFileTest, AStopKeySkipsTheFinalRedrawOfTheBar) {
  Door.StatusLineOn = true;
  Door.StatusTexts[0][4] = "~R";
  Door.StatusPage = 4;
  WriteFile("STOP.ASC",
            "\x17"
            "abcdef\r\n");  // the wait lets the time change
  clock.After(500, [] { Door.TimeLeft = 7; });
  KeySet keys;
  keys.set('S');

  EnableStopKeys(false, keys);
  driver->Type("S");
  ShowFile(0, 0, 0, "stop", dir);
  EXPECT_EQ(ScreenText(24), " 60 Min");  // drawn before the file only

  Door.TimeLeft = 60;
  UpdateStatusLine();
  clock.After(500, [] { Door.TimeLeft = 7; });
  DisableStopKeys();
  ShowFile(0, 0, 0, "stop", dir);
  EXPECT_EQ(ScreenText(24), " 7 Min");  // a display that ran to its end redraws
}

TEST_F(ShowFileTest, AnswerNSkipsTheFinalRedrawOfTheBar) {
  Door.StatusLineOn = true;
  Door.StatusTexts[0][4] = "~R";
  Door.StatusPage = 4;
  WriteFile("PAGE.ASC", "\x17" + Lines(1, 30));
  clock.After(500, [] { Door.TimeLeft = 7; });
  driver->Type("N");
  ShowFile(7, 2, 7, "page", dir);
  EXPECT_EQ(ScreenText(24), " 60 Min");
}

// --- The status lines during a display -------------------------------------

TEST_F(ShowFileTest, TextNeverStaysOnTheStatusLines) {
  Door.StatusLineOn = true;
  Door.StatusTexts[0][4] = "BAR";
  Door.StatusPage = 4;
  std::string file = Lines(1, 40);
  file += "\x1B[25;1Hstray\r\n";           // a cursor move onto the bar
  file += std::string(100, 'w') + "\r\n";  // a line that wraps past line 23
  file += "last\r\n";
  WriteFile("LONG.ASC", file);
  ShowFile(0, 0, 0, "long", dir);
  EXPECT_EQ(ScreenText(24), " BAR");
  EXPECT_EQ(ScreenText(25), "");
  EXPECT_EQ(pc::Video().LineAttrs(24), std::string(80, '\x70'));
  EXPECT_EQ(pc::Video().LineAttrs(25), std::string(80, '\x70'));
  EXPECT_EQ(ScreenText(22), "last");
  EXPECT_EQ(ScreenText(21), std::string(20, 'w'));
  EXPECT_EQ(ScreenText(20), std::string(80, 'w'));
  EXPECT_LE(pc::WhereY(), 23);
}

TEST_F(ShowFileTest, SnoopOffShowsNothingLocally) {
  Door.SnoopOn = false;
  WriteFile("X.ASC", "abc\r\n");
  ShowFile(0, 0, 0, "x", dir);
  EXPECT_EQ(Sent(), "abc\r\n");
  EXPECT_EQ(local, "");
}

}  // namespace
}  // namespace console_test

namespace console_test {
namespace {

// Open descriptors of this process.
size_t OpenFiles() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

TEST_F(ShowFileTest, TheFileIsClosedOnEveryWayOut) {
  WriteFile("PAGE.ASC", Lines(1, 30));
  const size_t before = OpenFiles();
  KeySet keys;
  keys.set('S');

  EnableStopKeys(false, keys);  // a stop key
  driver->Type("S");
  ShowFile(7, 2, 7, "page", dir);
  DisableStopKeys();
  EXPECT_EQ(OpenFiles(), before);

  driver->Type("N");  // the answer N
  ShowFile(7, 2, 7, "page", dir);
  EXPECT_EQ(OpenFiles(), before);

  driver->carrier = false;  // the carrier goes while the pause waits
  EXPECT_EQ(HaltCode([&] { ShowFile(7, 2, 7, "page", dir); }), 1);
  EXPECT_EQ(OpenFiles(), before);
}

}  // namespace
}  // namespace console_test
