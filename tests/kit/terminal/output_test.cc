// Text output and colour: the exact bytes the caller and the local channel
// receive, the colour cache, stop keys during output, both forms of the
// screen clear and the local scroll that keeps the status lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "kit/terminal/output.h"
#include "kit/terminal/terminal_test_fixture.h"

namespace terminal_test {
namespace {

const std::string kEsc = "\x1B";

struct ColorCase {
  uint8_t background, foreground, blink;
  const char* sequence;
};

TEST(ColorSequenceTest, BuildsBoldBlinkAndMappedDigits) {
  const ColorCase cases[] = {
      {0, 15, 0, "\x1B[0;1;37;40m"},  // bright white: bold digit after "0;"
      {0, 7, 0, "\x1B[0;0;37;40m"},
      {1, 14, 1, "\x1B[1;5;33;44m"},  // blink: bold digit first, then ";5"
      {4, 3, 1, "\x1B[0;5;36;41m"},
      {6, 1, 0, "\x1B[0;0;34;43m"},   // PC blue is ANSI 4, PC brown is ANSI 3
      {2, 13, 2, "\x1B[0;1;35;42m"},  // blink counts only when it is 1
      // Out-of-range colours (a file's colour code, say) keep to the map.
      {9, 20, 0, "\x1B[0;1;31;44m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorSequence(c.background, c.foreground, c.blink), c.sequence)
        << int(c.background) << "/" << int(c.foreground) << "/" << int(c.blink);
  }
}

using OutputTest = TerminalTest;

TEST_F(OutputTest, SetColorGoesToBothSidesOnlyInAnsiMode) {
  Door.SnoopOn = false;  // the sequence reaches the local channel anyway
  SetColor(1, 14, 1);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(local, "");

  Door.AnsiGraphics = true;
  SetColor(1, 14, 1);
  EXPECT_EQ(Sent(), kEsc + "[1;5;33;44m");
  EXPECT_EQ(local, kEsc + "[1;5;33;44m");
  EXPECT_EQ(Door.CurrentColor, Color());  // SetColor leaves the cache alone

  ClearOutput();
  Door.LocalMode = true;
  SetColor(0, 7, 0);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(local, kEsc + "[0;0;37;40m");
}

TEST_F(OutputTest, ColourCacheSendsSequencesOnlyOnChange) {
  Door.AnsiGraphics = true;
  Print(0, 15, 0, "Hi");  // the start colour: no sequence
  EXPECT_EQ(Sent(), "Hi");

  Print(1, 14, 0, "A");
  Print(1, 14, 0, "B");  // unchanged colour, no sequence
  Print(4, 3, 1, "");    // empty text still applies a changed colour
  EXPECT_EQ(Sent(), "Hi" + kEsc + "[0;1;33;44mAB" + kEsc + "[0;5;36;41m");
  EXPECT_EQ(local, Sent());
  Color expected;
  expected.background = 4;
  expected.foreground = 3;
  expected.blink = 1;
  EXPECT_EQ(Door.CurrentColor, expected);
}

TEST_F(OutputTest, NoColourSequencesWithoutAnsiButTheCacheFollows) {
  Print(1, 14, 0, "x");
  EXPECT_EQ(Sent(), "x");
  EXPECT_EQ(local, "x");
  EXPECT_EQ(Door.CurrentColor.foreground, 14);
  EXPECT_EQ(Door.CurrentColor.background, 1);
}

TEST_F(OutputTest, LocalScreenShowsTextInTheColourSent) {
  Door.AnsiGraphics = true;
  Print(1, 14, 0, "Yo");
  EXPECT_EQ(ScreenText(1), "Yo");
  EXPECT_EQ(pc::Video().At(1, 1).attr, 0x1E);  // yellow on blue
}

TEST_F(OutputTest, BelGoesToTheCallerOnlyUnlessInLocalMode) {
  Print(0, 15, 0, "a\ab");
  EXPECT_EQ(Sent(), "a\ab");
  EXPECT_EQ(local, "ab");

  ClearOutput();
  Door.LocalMode = true;
  Print(0, 15, 0, "a\ab");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(local, "a\ab");
}

TEST_F(OutputTest, SnoopOffHidesCallerTextButNotTheRest) {
  Door.SnoopOn = false;
  Door.AnsiGraphics = true;
  PrintLn(1, 7, 0, "secret");
  NewLine();
  EXPECT_EQ(Sent(), kEsc + "[0;0;37;44msecret\r\n\r\n");
  EXPECT_EQ(local, kEsc + "[0;0;37;44m");  // only the colour

  ClearOutput();
  BackErase('x');
  LocalPrint(0, 7, 0, "sysop");
  EXPECT_EQ(local, "\bx\b" + kEsc + "[0;0;37;40m" + kEsc + "[0;0;37;40m" + "sysop" + kEsc +
                       "[0;0;37;44m");
}

TEST_F(OutputTest, LocalPrintLnSendsTheCallerOnlyColours) {
  Door.AnsiGraphics = true;
  LocalPrintLn(0, 12, 0, "note");
  const std::string red = kEsc + "[0;1;31;40m";
  const std::string current = kEsc + "[0;1;37;40m";
  EXPECT_EQ(Sent(), red + red + current);  // the caller's terminal ends in CurrentColor
  EXPECT_EQ(local, red + red + "note\r\n" + current);
  EXPECT_EQ(Door.CurrentColor, Color());
}

TEST_F(OutputTest, LineEndIsCutAt255Characters) {
  const struct {
    size_t length;
    std::string ending;
  } cases[] = {{253, "\r\n"}, {254, "\r"}, {255, ""}, {300, ""}};
  for (const auto& c : cases) {
    ClearOutput();
    PrintLn(0, 15, 0, std::string(c.length, 'x'));
    EXPECT_EQ(Sent(), std::string(std::min<size_t>(c.length, 255), 'x') + c.ending)
        << c.length;
    ClearOutput();
    LocalPrintLn(0, 15, 0, std::string(c.length, 'x'));
    EXPECT_EQ(local, std::string(std::min<size_t>(c.length, 255), 'x') + c.ending)
        << "local " << c.length;
  }
}

TEST_F(OutputTest, WriteTextAddsLineEndOnlyForCrLf) {
  const struct {
    const char* mode;
    const char* sent;
  } cases[] = {{"CrLf", "a\r\n"}, {"NoCrLf", "a"}, {"CrLfX", "a"}, {"crlf", "a"}, {"", "a"}};
  for (const auto& c : cases) {
    ClearOutput();
    WriteText("a", c.mode, 0, 15, 0);
    EXPECT_EQ(Sent(), c.sent) << c.mode;
  }
}

TEST_F(OutputTest, NewLineAndBackEraseBytes) {
  NewLine();
  BackErase(' ');
  EXPECT_EQ(Sent(), "\r\n\b \b");
  EXPECT_EQ(local, "\r\n\b \b");

  ClearOutput();
  Door.LocalMode = true;
  Door.SnoopOn = false;  // local mode echoes regardless
  NewLine();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(local, "\r\n");
}

TEST_F(OutputTest, KeysTypedDuringOutputStayQueuedWhileStopKeysAreOff) {
  driver->Type("s");
  pc::QueueKeysForTests("k");
  PrintLn(0, 15, 0, "hello");
  EXPECT_EQ(Sent(), "hello\r\n");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(GetKey(), 's');
}

// Stop keys on with the set {"S"}; the caller or the sysop types during a line.
struct StopCase {
  const char* name;
  bool keep;
  bool from_caller;
  std::string key;
};

class StopKeyTest : public TerminalTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopKeyTest, StopKeyEndsTheLineAndSilencesPrintUntilCleared) {
  const StopCase& c = GetParam();
  KeySet keys;
  keys.set('S');
  EnableStopKeys(c.keep, keys);
  if (c.from_caller) {
    driver->Type(c.key);
  } else {
    pc::QueueKeysForTests(c.key);
  }

  PrintLn(0, 15, 0, "hello");
  EXPECT_EQ(Sent(), "h");  // the poll after the first character stopped it, CR LF too
  EXPECT_TRUE(Door.OutputStopped);
  EXPECT_EQ(Door.StackedKey, c.keep ? 'S' : 0);

  Print(0, 15, 0, "more");
  PrintLn(0, 15, 0, "more");
  NewLine();
  LocalPrint(0, 15, 0, "L");
  EXPECT_EQ(Sent(), "h\r\n");
  EXPECT_EQ(ScreenText(2), "L");

  if (c.keep) {
    EXPECT_EQ(GetKey(), 'S');  // the kept key comes back first...
    EXPECT_FALSE(Door.OutputStopped);
    Print(0, 15, 0, "on");  // ...and output runs again
    EXPECT_EQ(Sent(), "h\r\non");
  } else {
    Print(0, 15, 0, "x");
    EXPECT_EQ(Sent(), "h\r\n");  // still silent
    DisableStopKeys();
    Print(0, 15, 0, "back");
    EXPECT_EQ(Sent(), "h\r\nback");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopKeyTest,
    ::testing::Values(StopCase{"CallerLowerCaseDropped", false, true, "s"},
                      StopCase{"CallerKept", true, true, "S"},
                      StopCase{"LocalKept", true, false, "s"},
                      StopCase{"LocalDropped", false, false, "S"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(OutputTest, OtherKeysDuringStoppableOutputAreThrownAway) {
  KeySet keys;
  keys.set('S');
  EnableStopKeys(false, keys);
  driver->Type("xy");
  pc::QueueKeysForTests("z");
  PrintLn(0, 15, 0, "hello");
  EXPECT_EQ(Sent(), "hello\r\n");
  EXPECT_FALSE(Door.OutputStopped);
  EXPECT_EQ(Door.StackedKey, 0);
  EXPECT_TRUE(driver->incoming.empty());
  EXPECT_FALSE(pc::KeyPressed());
}

TEST_F(OutputTest, ExtendedKeyIsTestedAsAStopKeyByItsScanCode) {
  KeySet keys;
  keys.set(0x44);  // F10
  EnableStopKeys(true, keys);
  pc::QueueKeysForTests(std::string("\0\x44", 2));
  Print(0, 15, 0, "abc");
  EXPECT_EQ(Sent(), "a");
  EXPECT_TRUE(Door.ExtendedKey);
  EXPECT_EQ(Door.StackedKey, 0x44);
}

TEST_F(OutputTest, ClearScreenWithoutStatusLines) {
  // ANSI: bright white on black, then clear and home; the local channel
  // gets the colour and ESC [2J as it always did.
  Door.AnsiGraphics = true;
  Door.CurrentColor.foreground = 7;
  ClearScreen();
  EXPECT_EQ(Sent(), kEsc + "[0;1;37;40m" + kEsc + "[2J" + kEsc + "[H");
  EXPECT_EQ(local, kEsc + "[0;1;37;40m" + kEsc + "[2J");
  // Snoop off: the colour still reaches the local channel (as SetColor's
  // does), the clear does not.
  ClearOutput();
  Door.SnoopOn = false;
  Door.CurrentColor.foreground = 7;
  ClearScreen();
  EXPECT_EQ(Sent(), kEsc + "[0;1;37;40m" + kEsc + "[2J" + kEsc + "[H");
  EXPECT_EQ(local, kEsc + "[0;1;37;40m");
  Door.SnoopOn = true;

  // No ANSI: a form feed to the caller, the whole local screen cleared.
  ClearOutput();
  Door.AnsiGraphics = false;
  for (int line = 1; line <= 25; ++line) pc::Video().At(1, line).ch = '#';
  pc::GotoXY(30, 12);
  ClearScreen();
  EXPECT_EQ(Sent(), "\f");
  for (int line = 1; line <= 25; ++line) EXPECT_EQ(ScreenText(line), "") << line;
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 1);
}

TEST_F(OutputTest, ClearScreenWithStatusLinesKeepsLines24And25) {
  // An ANSI caller's screen is cleared in black and homed; the local screen
  // keeps its status lines and gets no clear, only the colour the cache now
  // holds.
  Door.AnsiGraphics = true;
  Door.StatusLineOn = true;
  for (int line = 1; line <= 25; ++line) pc::Video().At(5, line).ch = '#';
  pc::GotoXY(30, 12);
  ClearScreen();
  EXPECT_EQ(Sent(), kEsc + "[0;0;37;40m" + kEsc + "[2J" + kEsc + "[H");
  EXPECT_EQ(local, kEsc + "[0;0;37;40m");
  for (int line = 1; line <= 23; ++line) EXPECT_EQ(ScreenText(line), "") << line;
  EXPECT_EQ(pc::Video().At(5, 24).ch, '#');
  EXPECT_EQ(pc::Video().At(5, 25).ch, '#');
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 1);
  EXPECT_EQ(pc::TextAttr(), 0x07);  // light grey on black
  // No ANSI: a form feed, as before.
  ClearOutput();
  Door.AnsiGraphics = false;
  ClearScreen();
  EXPECT_EQ(Sent(), "\f");
}

// The clear sends its colour even when the cache already holds it (a display
// file's own colour codes pass the cache by), and the cache then holds what
// was sent, so the next text in another colour gets its sequence.
TEST_F(OutputTest, AnsiClearSendsItsColourWhateverTheCacheAndKeepsTheCacheTrue) {
  Door.AnsiGraphics = true;
  for (bool status_lines : {false, true}) {
    SCOPED_TRACE(status_lines);
    ClearOutput();
    Door.StatusLineOn = status_lines;
    const uint8_t fg = status_lines ? 7 : 15;
    Print(0, fg, 0, "\x1B[44m");  // the terminal is blue now; the cache does not know
    ClearOutput();
    ClearScreen();
    const std::string colour = ColorSequence(0, fg, 0);
    EXPECT_EQ(Sent(), colour + kEsc + "[2J" + kEsc + "[H");
    EXPECT_EQ(Door.CurrentColor, (Color{0, fg, 0}));
    ClearOutput();
    Print(0, fg, 0, "a");
    Print(1, 7, 0, "b");
    EXPECT_EQ(Sent(), "a" + ColorSequence(1, 7, 0) + "b");
  }
  // In a local call the caller gets nothing.
  ClearOutput();
  Door.LocalMode = true;
  Door.StatusLineOn = true;
  ClearScreen();
  EXPECT_EQ(Sent(), "");
}

// ClearScreen sets the console's own colour to grey for its clearing; the
// colour of the text that follows is the caller's. The ANSI caller's clear
// leaves both screens in grey on black, so the text after it gets its own
// colour's sequence, and shows in it on both screens.
TEST_F(OutputTest, AfterClearScreenTextInAnUnchangedColourKeepsItOnTheLocalScreen) {
  Door.AnsiGraphics = true;
  Door.StatusLineOn = true;
  PrintLn(1, 14, 0, "before");  // yellow on blue, sequence sent
  ClearOutput();
  ClearScreen();
  Print(1, 14, 0, "after");
  EXPECT_EQ(Sent(), kEsc + "[0;0;37;40m" + kEsc + "[2J" + kEsc + "[H" + kEsc + "[0;1;33;44mafter");
  EXPECT_EQ(ScreenText(1), "after");
  for (int column = 1; column <= 5; ++column) {
    EXPECT_EQ(pc::Video().At(column, 1).attr, 0x1E) << column;
  }
  // The lines ClearScreen cleared are grey on black blanks.
  for (int line = 2; line <= 23; ++line) {
    EXPECT_EQ(ScreenText(line), "") << line;
    EXPECT_EQ(pc::Video().At(1, line).attr, 0x07) << line;
    EXPECT_EQ(pc::Video().At(80, line).attr, 0x07) << line;
  }
  EXPECT_EQ(pc::Video().At(6, 1).attr, 0x07);

  // Text in the clear's own colour needs no sequence, and is grey on black
  // on the local screen as on the caller's.
  ClearScreen();
  ClearOutput();
  Print(0, 7, 0, "grey");
  EXPECT_EQ(Sent(), "grey");
  EXPECT_EQ(pc::Video().At(1, 1).attr, 0x07);
}

TEST_F(OutputTest, ClearScreenWithStatusLinesAndSnoopOffLeavesTheTextArea) {
  Door.StatusLineOn = true;
  Door.SnoopOn = false;
  pc::Video().At(5, 3).ch = '#';
  pc::GotoXY(30, 12);
  ClearScreen();
  EXPECT_EQ(Sent(), "\f");
  EXPECT_EQ(pc::Video().At(5, 3).ch, '#');
  EXPECT_EQ(pc::WhereY(), 1);
}

TEST_F(OutputTest, ClearScreenInLocalModeSendsNothingToThePort) {
  Door.LocalMode = true;
  ClearScreen();
  Door.StatusLineOn = true;
  ClearScreen();
  const std::vector<uint8_t> functions = driver->Functions();
  EXPECT_EQ(std::count(functions.begin(), functions.end(), 0x01), 0);
}

TEST_F(OutputTest, LocalScrollCheckScrollsLines1To23AndKeepsTheColumn) {
  for (int line = 1; line <= 25; ++line) {
    pc::Video().At(1, line).ch = static_cast<uint8_t>('A' + line - 1);
  }
  pc::GotoXY(7, 24);
  LocalScrollCheck();
  EXPECT_EQ(ScreenText(1), "B");
  EXPECT_EQ(ScreenText(22), "W");
  EXPECT_EQ(ScreenText(23), "");
  EXPECT_EQ(ScreenText(24), "X");
  EXPECT_EQ(ScreenText(25), "Y");
  EXPECT_EQ(pc::WhereX(), 7);
  EXPECT_EQ(pc::WhereY(), 23);

  pc::GotoXY(3, 23);  // above the status lines nothing happens
  LocalScrollCheck();
  EXPECT_EQ(ScreenText(1), "B");
  EXPECT_EQ(pc::WhereY(), 23);
}

TEST_F(OutputTest, PrintLnOnLine23ScrollsTheTextAreaWhenStatusLinesShow) {
  Door.StatusLineOn = true;
  pc::Video().At(1, 1).ch = 'T';
  pc::Video().At(1, 24).ch = 'S';
  pc::Video().At(1, 25).ch = 's';
  pc::GotoXY(1, 23);
  PrintLn(0, 15, 0, "last");
  EXPECT_EQ(ScreenText(22), "last");
  EXPECT_EQ(ScreenText(23), "");
  EXPECT_EQ(ScreenText(24).substr(0, 1), "S");
  EXPECT_EQ(ScreenText(25).substr(0, 1), "s");
  EXPECT_EQ(pc::WhereY(), 23);
  EXPECT_EQ(pc::WhereX(), 1);
}

TEST_F(OutputTest, TimeRunningOutEndsOutput) {
  Door.TimeLeft = 1;
  clock.Advance(60 * 1000);  // a new clock minute
  EXPECT_EQ(HaltCode([] { PrintLn(0, 15, 0, "text"); }), 2);
  EXPECT_EQ(Sent(), "");
}

TEST_F(OutputTest, CarrierLostDuringOutputEndsTheDoor) {
  driver->carrier_drops_after = 3;
  EXPECT_EQ(HaltCode([] { PrintLn(0, 15, 0, "a long line"); }), 1);
}

TEST_F(OutputTest, TerminationSignalEndsLongLocalOutput) {
  dos::InstallSignalHandlers();
  raise(SIGTERM);
  Door.LocalMode = true;
  EXPECT_EQ(HaltCode([] { LocalPrint(0, 15, 0, "text"); }), 1);
  EXPECT_EQ(local, "");
  dos::ClearPendingTerminationForTests();
  LocalPrint(0, 15, 0, "ok");
  EXPECT_EQ(local, "ok");
}

}  // namespace
}  // namespace terminal_test
