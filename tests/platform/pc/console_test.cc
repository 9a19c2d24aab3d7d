// The local console driver: golden video buffer contents (line text,
// attributes, cursor) for byte streams of the local channel, and the
// console operations on the same screen.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"

namespace {

// Feeds byte streams to the console and checks the resulting text, attributes and cursor in the
// in-memory video buffer. Each test starts from a cleared screen, reset keyboard and console, and
// no local display target. The golden table drives a parameterised test that compares the whole
// screen, while the other tests mix ConsoleWrite with direct calls such as GotoXY and ClrEol. Both
// routes share one buffer and one cursor but keep separate colours, so the order of writes and
// colour changes within a test decides the expected attributes.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    pc::ResetKeyboardForTests();
    pc::ResetConsoleForTests();
    pc::Video().Clear();
  }
  // Only trailing blanks are cut, so leading ones still show the column at which text was written.
  // A blank line gives an empty string, and a space written at the end of a line cannot be told
  // from an untouched cell.
  static std::string Text(int line) {
    std::string s = pc::Video().LineText(line);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Column comes first and both count from 1, the reverse of the row-then-column order in
  // ESC[row;colH.
  static uint8_t AttrAt(int column, int line) { return pc::Video().At(column, line).attr; }
};

struct Golden {
  const char* name;
  std::string input;
  std::vector<std::string> lines;  // lines 1.. trimmed; lines past these are blank
  int column, line;                // the cursor afterwards
};

class ConsoleGoldenTest : public ConsoleTest, public ::testing::WithParamInterface<Golden> {};

TEST_P(ConsoleGoldenTest, ShowsTheBytesAsTheDosConsoleDid) {
  const Golden& g = GetParam();
  pc::ConsoleWrite(g.input);
  for (int line = 1; line <= pc::kLines; ++line) {
    // Lines beyond the listed ones are compared with an empty string, so stray text anywhere on
    // the screen fails the case.
    const std::string want = line <= static_cast<int>(g.lines.size()) ? g.lines[line - 1] : "";
    EXPECT_EQ(Text(line), want) << "line " << line;
  }
  EXPECT_EQ(pc::WhereX(), g.column);
  EXPECT_EQ(pc::WhereY(), g.line);
}

std::string Esc(const std::string& rest) { return "\x1B" + rest; }

// Each row starts on a cleared screen with the cursor at 1,1. In TabToNextStop, 'a' leaves the
// cursor at column 2, the tab goes to 9, 'b' leaves it at 10, the next tab goes to 17 and 'c' ends
// at 18. Strings holding a NUL need an explicit length, or they would end at it.
const Golden kGolden[] = {
    {"CrLf", "ab\r\ncd", {"ab", "cd"}, 3, 2},
    {"LfKeepsTheColumn", "ab\ncd", {"ab", "  cd"}, 5, 2},
    {"BackspaceMovesWithoutErasing", "abc\b\bX", {"aXc"}, 3, 1},
    {"BackspaceStopsAtColumnOne", "\b\bA", {"A"}, 2, 1},
    {"TabToNextStop", "a\tb\tc", {"a       b       c"}, 18, 1},
    {"TabAtColumn80WrapsWithOneBlank", std::string(79, '.') + "\tZ", {std::string(79, '.'), "Z"}, 2, 2},
    {"BelShowsNothing", "a\ab", {"ab"}, 3, 1},
    {"OtherControlsAreGlyphs", std::string("\x01\x0C\x00\x7F", 4) + "\x1A", {std::string("\x01\x0C\x00\x7F\x1A", 5)}, 6, 1},
    {"CupRowThenColumn", Esc("[5;10HX"), {"", "", "", "", "         X"}, 11, 5},
    {"HvpAndMissingParameters", Esc("[3;4f") + Esc("[;2fY"), {" Y"}, 3, 1},
    {"CupZeroIsOne", Esc("[0;0HQ"), {"Q"}, 2, 1},
    {"CupClampsToTheScreen", Esc("[99;99H"), {}, 80, 25},
    {"CursorMovesWithCounts", Esc("[10;10H") + Esc("[3A") + Esc("[2D") + "a" + Esc("[B") + Esc("[C") + "b",
     {"", "", "", "", "", "", "       a", "         b"}, 11, 8},
    {"CursorMovesStopAtEdges", Esc("[5;5H") + Esc("[99A") + Esc("[99D") + "a" + Esc("[99C") + Esc("[99B"),
     {"a"}, 80, 25},
    // The cell at the bottom right moves the cursor on at once: the screen scrolls.
    {"WritingTheLastCellScrolls", "a" + Esc("[25;80Hz"), {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", std::string(79, ' ') + "z"}, 1, 25},
    {"CursorMoveZeroMeansOne", Esc("[5;5H") + Esc("[0C") + "x", {"", "", "", "", "     x"}, 7, 5},
    {"Ed2ClearsAndHomes", "junk\r\nmore" + Esc("[2J") + "n", {"n"}, 2, 1},
    {"ElFromCursor", "abcdef" + Esc("[4D") + Esc("[K"), {"ab"}, 3, 1},
    {"ElWholeLine", "abcdef" + Esc("[2D") + Esc("[2K"), {}, 5, 1},
    {"ElToCursor", "abcdef" + Esc("[3D") + Esc("[1K"), {"    ef"}, 4, 1},
    {"SaveRestore", "ab" + Esc("[s") + Esc("[10;10Hxy") + Esc("[u") + "c", {"abc", "", "", "", "", "", "", "", "", "         xy"}, 4, 1},
    {"WrapAfterColumn80", std::string(80, 'a') + "b", {std::string(80, 'a'), "b"}, 2, 2},
    {"LfOnLastLineScrolls", "top" + Esc("[25;1H") + "bottom\n!",
     {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "bottom", "      !"}, 8, 25},
    {"EscWithoutBracketIsAGlyph", Esc("Ma"), {"\x1B" "Ma"}, 4, 1},
    {"EscEscBracket", Esc("\x1B[2Cz"), {"\x1B  z"}, 5, 1},
    {"BrokenSequenceShowsTheBreakingByte", Esc("[1;\xFEx"), {"\xFEx"}, 3, 1},
    {"ControlBreaksSequence", Esc("[12\rok"), {"ok"}, 3, 1},
    {"UnknownSequencesAreSwallowed", Esc("[6n") + Esc("[?25l") + Esc("[1 q") + Esc("[>0c") + "k", {"k"}, 2, 1},
    {"HugeParametersAreHeld", Esc("[99999999999999999999;3H") + "v",
     {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "  v"}, 4, 25},
    {"ManyParametersAreSafe", Esc("[" + std::string(200, ';') + "1;1H") + "w", {"w"}, 2, 1},
};

// The name field becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConsoleGoldenTest, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Golden>& i) { return std::string(i.param.name); });

TEST_F(ConsoleTest, ScrollMovesEveryLineUpAndBlanksTheLastInTheCurrentColour) {
  pc::ConsoleWrite("first\r\nsecond");
  pc::ConsoleWrite(Esc("[25;1H") + Esc("[0;1;37;44m") + "last\n");
  EXPECT_EQ(Text(1), "second");
  EXPECT_EQ(Text(23), "");
  EXPECT_EQ(Text(24), "last");
  EXPECT_EQ(AttrAt(1, 24), 0x1F);
  EXPECT_EQ(Text(25), "");
  EXPECT_EQ(AttrAt(40, 25), 0x1F);
}

struct SgrCase {
  const char* sequence;
  uint8_t attr;
};

TEST_F(ConsoleTest, SgrGivesThePcAttribute) {
  // ANSI and PC number the colours differently, with red and blue swapped. For 1;5;33;44, ANSI 3
  // becomes PC 6, bold adds 8, background ANSI 4 becomes 1 and blink sets 0x80, giving 0x9E.
  // Reverse swaps the colours but leaves the intensity bit in the foreground, hence 0x78 for 1;7.
  const SgrCase cases[] = {
      {"\x1B[0;1;37;40m", 0x0F},   {"\x1B[0;0;37;40m", 0x07},   {"\x1B[1;5;33;44m", 0x9E},
      {"\x1B[0;5;36;41m", 0xC3},   {"\x1B[31m", 0x04},          {"\x1B[1;32m", 0x0A},
      {"\x1B[34;47m", 0x71},       {"\x1B[7m", 0x70},           {"\x1B[1;7m", 0x78},
      {"\x1B[1;33;44m\x1B[m", 0x07}, {"\x1B[1;35m\x1B[22m", 0x05}, {"\x1B[5;32m\x1B[25m", 0x02},
      {"\x1B[36;8m", 0x00},
  };
  for (const SgrCase& c : cases) {
    // The channel's colour lasts from one write to the next, so each case needs a fresh start;
    // otherwise a bare ESC[31m would inherit the previous background or blink.
    SetUp();
    pc::ConsoleWrite(std::string(c.sequence) + "x");
    // Adding 1 skips the ESC, which keeps the failure message printable.
    EXPECT_EQ(AttrAt(1, 1), c.attr) << c.sequence + 1;
    EXPECT_EQ(pc::TextAttr(), 0x07) << c.sequence + 1;  // the console's own colour stays
  }
}

TEST_F(ConsoleTest, ClearingUsesTheCurrentColour) {
  pc::ConsoleWrite("text" + Esc("[44m") + Esc("[2J"));
  EXPECT_EQ(AttrAt(1, 1), 0x17);  // ANSI 4 is PC blue (1)
  EXPECT_EQ(AttrAt(80, 25), 0x17);
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 1);
}

TEST_F(ConsoleTest, ConsoleOperationsShareTheCursorAndHaveTheirOwnColour) {
  pc::GotoXY(70, 3);
  // These calls take PC colour numbers, not ANSI ones: 14 on background 1 is 0x1E.
  pc::TextColor(14);
  pc::TextBackground(1);
  EXPECT_EQ(pc::TextAttr(), 0x1E);
  pc::ConsoleWrite("ab");
  EXPECT_EQ(pc::Video().At(70, 3).ch, 'a');
  EXPECT_EQ(AttrAt(71, 3), 0x07);  // the channel's text keeps the channel's colour
  EXPECT_EQ(pc::WhereX(), 72);

  pc::GotoXY(0, 5);  // out of the screen: ignored, as the CRT unit did
  pc::GotoXY(81, 5);
  pc::GotoXY(5, 26);
  EXPECT_EQ(pc::WhereX(), 72);
  EXPECT_EQ(pc::WhereY(), 3);

  pc::GotoXY(71, 3);
  pc::TextBackground(4);
  pc::ClrEol();
  // Column 71 held the 'b', which ClrEol erased; 69 blanks and the 'a' remain.
  EXPECT_EQ(Text(3).size(), 70u);
  EXPECT_EQ(AttrAt(80, 3), 0x4E);
  EXPECT_EQ(AttrAt(70, 3), 0x07);  // left of the cursor untouched
  EXPECT_EQ(pc::WhereX(), 71);     // ClrEol does not move the cursor

  pc::TextColor(4 + 16);  // 16 and up blink
  // Blink 0x80, the background 4 set earlier and foreground 4 make 0xC4.
  EXPECT_EQ(pc::TextAttr(), 0xC4);
  pc::ClrScr();
  EXPECT_EQ(AttrAt(1, 25), 0xC4);
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 1);
}

// The channel's colour (set by its ANSI sequences: text, ESC[K, ESC[2J,
// scrolling) and the console's own colour (TextColor/TextBackground: ClrEol,
// ClrScr) never change each other.
TEST_F(ConsoleTest, TheChannelsColourAndTheConsolesOwnColourAreApart) {
  pc::ConsoleWrite(Esc("[1;33;44m") + "a");
  pc::TextColor(7);
  pc::TextBackground(0);
  pc::ConsoleWrite("b");
  pc::ClrEol();
  EXPECT_EQ(AttrAt(1, 1), 0x1E);
  EXPECT_EQ(AttrAt(2, 1), 0x1E);
  EXPECT_EQ(AttrAt(3, 1), 0x07);
  EXPECT_EQ(AttrAt(80, 1), 0x07);
  pc::ConsoleWrite("\r\n" + Esc("[K"));
  EXPECT_EQ(AttrAt(80, 2), 0x1E);

  pc::TextBackground(4);
  pc::ConsoleWrite(Esc("[0;32m") + "c");
  EXPECT_EQ(AttrAt(1, 2), 0x02);
  EXPECT_EQ(pc::TextAttr(), 0x47);
  pc::GotoXY(1, 25);
  // GotoXY also placed the channel's cursor, so this line feed scrolls. Green from the earlier
  // ESC[0;32m persists, and the new blue background makes 0x12.
  pc::ConsoleWrite(Esc("[44m") + "\n");  // the line scrolled in is blank in the channel's colour
  EXPECT_EQ(AttrAt(1, 25), 0x12);
  pc::ClrScr();
  EXPECT_EQ(AttrAt(1, 1), 0x47);
  EXPECT_EQ(AttrAt(80, 25), 0x47);
  pc::ConsoleWrite("d" + Esc("[2J"));
  EXPECT_EQ(AttrAt(1, 1), 0x12);
  EXPECT_EQ(AttrAt(80, 25), 0x12);
}

TEST_F(ConsoleTest, StatusReportRequestNeverTurnsIntoKeys) {
  // A terminal would answer these requests through its input, where the reply could be taken for
  // typing.
  pc::ConsoleWrite(Esc("[6n") + Esc("[5n"));
  EXPECT_FALSE(pc::KeyPressed());
}

TEST_F(ConsoleTest, ArbitraryBytesKeepTheCursorOnTheScreen) {
  // The fixed seed makes a failing run repeatable.
  std::mt19937 rng(1234);
  // Bytes drawn mostly from the sequence alphabet, so that many sequences form.
  const std::string alphabet = "\x1B[;0123456789HfABCDJKmsu?=\r\n\b\t\a x\xFE";
  for (int run = 0; run < 200; ++run) {
    // Drops any half-read sequence and the old cursor position; the screen's contents may stay,
    // since only the cursor is checked.
    pc::ResetConsoleForTests();
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
      // About one byte in eight can have any value, including NUL and those above 0x7F, to break
      // sequences at odd points.
      bytes += (rng() % 8 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    pc::ConsoleWrite(bytes);
    ASSERT_GE(pc::WhereX(), 1);
    ASSERT_LE(pc::WhereX(), 80);
    ASSERT_GE(pc::WhereY(), 1);
    ASSERT_LE(pc::WhereY(), 25);
  }
}

}  // namespace
