// Line input and prompts: the editing keys, the length limit and its bell,
// masked echo, control characters, the prompt that wipes itself, and the
// caller's ANSI cursor moves.
#include "kit/terminal/line_input.h"

#include <gtest/gtest.h>

#include "kit/terminal/terminal_test_fixture.h"

namespace terminal_test {
namespace {

using LineInputTest = TerminalTest;

// Builds the two bytes an extended key queues: zero, then its scan code. The zero comes from the
// count constructor because a "\0" literal would convert to an empty string.
std::string Extended(uint8_t scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// With a maximum of 2, a and b are echoed, c is refused with \a in place of its echo, and the CR
// still ends the line.
TEST_F(LineInputTest, FullLineRingsTheBellAndStillTakesEnter) {
  driver->Type("abc\r");
  EXPECT_EQ(InputLine("", 0, 2), "ab");
  EXPECT_EQ(Sent(), "ab\a\r\n");
  EXPECT_EQ(local, "ab\r\n");  // the bell reaches the caller only
}

TEST_F(LineInputTest, ZeroMaximumTakesOnlyEnter) {
  driver->Type("x\r");
  EXPECT_EQ(InputLine("", 0, 0), "");
  EXPECT_EQ(Sent(), "\a\r\n");
}

TEST_F(LineInputTest, BackspaceKeysEraseAndDoNothingOnAnEmptyLine) {
  // Five erase keys give only three "\b \b" groups: the first \b and the third 0x10 meet an empty
  // line. The literals are split because a hex escape would swallow a following c or d.
  driver->Type(std::string("\b") + "ab\x7F" + "c\x10\x10\x10" + "d\r");
  EXPECT_EQ(InputLine("", 0, 10), "d");
  EXPECT_EQ(Sent(), "ab\b \bc\b \b\b \bd\r\n");
}

TEST_F(LineInputTest, MaskEchoesTheMaskButReturnsTheRealCharacters) {
  driver->Type("pw1\r");
  EXPECT_EQ(InputLine("*", 0, 10), "pw1");
  EXPECT_EQ(Sent(), "***\r\n");
  EXPECT_EQ(local, "***\r\n");
}

TEST_F(LineInputTest, CaseModeOneUpperCasesLettersOnly) {
  driver->Type("aZ1\xE4\x7D\r");
  Door.ControlCharsOn = true;  // let 0xE4 through
  // Only a changes; 0xE4 and 0x7D have no upper-case form here and pass through as typed.
  EXPECT_EQ(InputLine("", 1, 10), "AZ1\xE4\x7D");
  Door.ControlCharsOn = false;
  driver->Type("ab\r");
  EXPECT_EQ(InputLine("", 0, 10), "ab");
}

TEST_F(LineInputTest, ControlCharactersFollowTheKeyTable) {
  std::string ignored;
  // 8, 13 and 16 are left out because they edit or end the line instead of being dropped.
  for (int c : {1, 2, 3, 4, 5, 6, 9, 14, 15, 17, 20, 27, 28, 128, 200, 255}) {
    ignored += static_cast<char>(c);
  }
  const std::string taken = "\x07\x0A\x0B\x0C\x1D\x1E\x1F \x7E";

  driver->Type(ignored + taken + "\r");
  EXPECT_EQ(InputLine("", 0, 100), taken);
  // The 0x07 here is the echo of a typed character, not the bell of a full line: the maximum of
  // 100 is never reached.
  EXPECT_EQ(Sent(), taken + "\r\n");

  ClearOutput();
  Door.ControlCharsOn = true;
  driver->Type(ignored + "\r");
  EXPECT_EQ(InputLine("", 0, 100), ignored);
  EXPECT_EQ(Sent(), ignored + "\r\n");
}

// The search's input takes the letters of code page 437 (128-255) as typed
// characters, but the control characters stay ignored.
TEST_F(LineInputTest, HighCharactersCanBeTakenWithoutTheControlCharacters) {
  // The literal breaks after \x01 because c, a and f are hex digits and would join the escape.
  driver->Type(
      "\x01"
      "caf\x82\x09\x8E\xFF\x1B\r");
  EXPECT_EQ(InputLine("", 0, 30, true), "caf\x82\x8E\xFF");
  EXPECT_EQ(Sent(), "caf\x82\x8E\xFF\r\n");
  ClearOutput();
  driver->Type("caf\x82\r");
  EXPECT_EQ(InputLine("", 0, 30, false), "caf");
}

TEST_F(LineInputTest, SysopKeysDuringInputNeverReachTheLine) {
  Door.StatusLineOn = false;
  // Each pair must be consumed whole: a leaked scan code would show up in the line as '<' (0x3C)
  // or 'H' (0x48).
  pc::QueueKeysForTests("a" + Extended(0x3C) + Extended(0x48) + "b\r");
  EXPECT_EQ(InputLine("", 0, 10), "ab");
  EXPECT_TRUE(Door.StatusLineOn);  // F2 acted
  EXPECT_EQ(Door.StatusPage, 2);
  EXPECT_EQ(Sent(), "ab\r\n");
}

TEST_F(LineInputTest, EchoIsInTheCurrentColourAndLeavesIt) {
  Door.AnsiGraphics = true;
  // Setting the cache directly sends nothing, so any escape sequence in the output would have to
  // come from InputLine.
  Door.CurrentColor.background = 1;
  Door.CurrentColor.foreground = 14;
  driver->Type("hi\r");
  const Color before = Door.CurrentColor;
  EXPECT_EQ(InputLine("", 0, 10), "hi");
  EXPECT_EQ(Sent(), "hi\r\n");  // no colour sequence at all
  EXPECT_EQ(Door.CurrentColor, before);
}

TEST_F(LineInputTest, EndsWithALineEndOnTheLocalScreen) {
  Door.LocalMode = true;
  pc::GotoXY(1, 5);
  pc::QueueKeysForTests("sysop\r");
  EXPECT_EQ(InputLine("", 0, 10), "sysop");
  EXPECT_EQ(ScreenText(5), "sysop");
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 6);
}

TEST_F(LineInputTest, RedrawsTheStatusBarAfterTheLineWhenItIsShown) {
  for (bool shown : {false, true}) {
    Door.StatusLineOn = shown;
    // Resetting the cell on each pass means 0x70 can only come from a redraw during this input.
    pc::Video().At(1, 24).attr = 0x07;
    driver->Type("ok\r");
    EXPECT_EQ(InputLine("", 0, 10), "ok");
    EXPECT_EQ(pc::Video().At(1, 24).attr, shown ? 0x70 : 0x07) << shown;
  }
}

TEST_F(LineInputTest, MaximumBeyondTheBufferIsHeldAt254) {
  driver->Type(std::string(260, 'x') + "\r");
  const std::string line = InputLine("", 0, 300);
  EXPECT_EQ(line, std::string(254, 'x'));
  // Of the 260 characters 254 fit, and each of the 6 refused rings its own bell.
  EXPECT_EQ(Sent(), std::string(254, 'x') + std::string(6, '\a') + "\r\n");
}

TEST_F(LineInputTest, PromptKeyShowsThePromptAndWipesItAfterAnyKey) {
  Door.AnsiGraphics = true;
  driver->Type("q");
  PromptKey("More", 14);
  // One "\b \b" per prompt character, four for "More"; the colour is not restored afterwards.
  EXPECT_EQ(Sent(), "\x1B[0;1;33;40mMore\b \b\b \b\b \b\b \b");
  EXPECT_EQ(Door.CurrentColor.foreground, 14);
  EXPECT_TRUE(driver->incoming.empty());
}

TEST_F(LineInputTest, PromptKeyWithAnEmptyPromptStillWaits) {
  // The key arrives only once the fake clock has moved 10000 ms, so an early return would fail the
  // time check below.
  clock.After(10000, [this] { driver->Type("q"); });
  PromptKey("", 15);
  EXPECT_EQ(Sent(), "");
  EXPECT_GE(clock.MonotonicMs(), 10000);
}

TEST_F(LineInputTest, AnsiGotoXYTakesTheRowFirstAndKeepsToTheScreen) {
  Door.AnsiGraphics = true;
  // Zero is passed on unchanged, while a negative value, a row above 25 or a column above 80
  // suppresses the whole move.
  const struct {
    int row, column;
    const char* sent;
  } cases[] = {
      {5, 10, "\x1B[5;10H"}, {25, 80, "\x1B[25;80H"}, {0, 0, "\x1B[0;0H"}, {26, 1, ""}, {1, 81, ""},
      {-1, 5, ""},
  };
  for (const auto& c : cases) {
    ClearOutput();
    AnsiGotoXY(c.row, c.column);
    EXPECT_EQ(Sent(), c.sent) << c.row << "," << c.column;
  }

  // The local screen follows the move too.
  ClearOutput();
  AnsiGotoXY(7, 12);
  EXPECT_EQ(local, "\x1B[7;12H");
  EXPECT_EQ(pc::WhereY(), 7);
  EXPECT_EQ(pc::WhereX(), 12);

  ClearOutput();
  Door.AnsiGraphics = false;
  AnsiGotoXY(5, 10);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(local, "");
}

}  // namespace
}  // namespace terminal_test
