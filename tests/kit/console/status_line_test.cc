// The status bar: page 1 of a typical call cell by cell, the tilde codes and
// the "?" rule, page 3 rebuilt at every drawing, empty pages, hiding and
// showing with the function keys, the snoop toggle, and the cursor kept.
#include "kit/console/status_line.h"

#include <gtest/gtest.h>

#include "console_fixture.h"
#include "kit/console/window.h"

namespace console_test {
namespace {

class StatusLineTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Door.UserName = "JOHN SMITH";
    Door.UserCity = "SPRINGFIELD";
    Door.BaudText = "300 BAUD,N,8,1";
    Door.TimeLeft = 45;
    Door.SecurityLevel = 100;
    Door.AnsiGraphics = true;
    Door.LineNumber = "01";
    Door.ProgramTitle = "Tavlin v1.3";
    Door.BbsName = "THE CELLAR BBS";
    Door.SysopName = "sam sysop";
    Door.StartDate = "03-14-24";
    Door.StartTime = "11:58:07";
    Door.StatusLineOn = true;
  }

  // The text drawn from column 2 of a bar line, trailing blanks removed.
  std::string Bar(int line) const {
    std::string s = pc::Video().LineText(line).substr(1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  void ExpectBarAttributes() const {
    for (int line = 24; line <= 25; ++line) {
      EXPECT_EQ(pc::Video().LineAttrs(line), std::string(80, '\x70')) << "line " << line;
    }
  }
};

TEST_F(StatusLineTest, PageOneOfTheExampleCallCellByCell) {
  BuildStatusTexts();
  UpdateStatusLine();
  struct Span {
    int line, first, last;
    std::string text;
  };
  const Span spans[] = {
      {24, 1, 1, " "},
      {24, 2, 11, "John Smith"},
      {24, 12, 15, " of "},
      {24, 16, 26, "Springfield"},
      {24, 27, 30, " at "},
      {24, 31, 40, "300 Bps   "},
      {24, 41, 69, std::string(29, ' ')},
      {24, 70, 78, "[Line 01]"},
      {24, 79, 80, "  "},
      {25, 1, 1, " "},
      {25, 2, 11, "Security: "},
      {25, 12, 16, "100  "},
      {25, 17, 25, "  Time : "},
      {25, 26, 33, "45 Min  "},
      {25, 34, 38, "     "},
      {25, 39, 44, "[ANSI]"},
      {25, 45, 58, std::string(14, ' ')},
      {25, 59, 78, "         Tavlin v1.3"},
      {25, 79, 80, "  "},
  };
  for (const Span& s : spans) {
    EXPECT_EQ(Cells(s.line, s.first, s.last - s.first + 1), s.text)
        << "line " << s.line << " columns " << s.first << "-" << s.last;
  }
  ExpectBarAttributes();
}

TEST_F(StatusLineTest, PageOneWithoutAnsiAndWithANegativeTimeLeft) {
  Door.AnsiGraphics = false;
  Door.TimeLeft = -1;
  Door.BaudText = "";  // a missing speed shows " Bps" and blanks
  BuildStatusTexts();
  UpdateStatusLine();
  EXPECT_EQ(Cells(25, 26, 8), "-1 Min  ");
  EXPECT_EQ(Cells(25, 39, 6), "      ");
  EXPECT_EQ(Cells(24, 31, 10), " Bps      ");
}

// The speed on the bar is the one the rest of the door takes: a speed
// written without line settings or with a comma after it shows as a number.
TEST_F(StatusLineTest, TheSpeedIsTheNumberUpToABlankOrComma) {
  for (const char* baud : {"57600", "57600,N,8,1", "57600 BAUD,N,8,1"}) {
    Door.BaudText = baud;
    BuildStatusTexts();
    UpdateStatusLine();
    EXPECT_EQ(Cells(24, 31, 10), "57600 Bps ") << baud;
  }
}

// A speed text that is no number shows its first word in proper case.
TEST_F(StatusLineTest, ASpeedTextThatIsNoNumberShowsItsFirstWord) {
  const struct {
    const char* baud;
    const char* shown;
  } cases[] = {{"LOCAL MODE", "Local Bps "}, {"LOCAL", "Local Bps "}, {"tcp/ip link", "Tcp/ip Bps"},
               {"$2580 BAUD", "9600 Bps  "}};
  for (const auto& c : cases) {
    Door.BaudText = c.baud;
    BuildStatusTexts();
    UpdateStatusLine();
    EXPECT_EQ(Cells(24, 31, 10), c.shown) << c.baud;
  }
}

TEST_F(StatusLineTest, LongNameAndCityGetNoBlanksAndLoseTheLineNumberAtColumn79) {
  Door.UserName = std::string(30, 'N');
  Door.UserCity = std::string(30, 'C');
  BuildStatusTexts();
  // 30 + " of " + 30 + " at ~B" + "[Line 01]" is 79 characters: stored as 78.
  EXPECT_EQ(Door.StatusTexts[0][1].str(),
            "N" + std::string(29, 'n') + " of C" + std::string(29, 'c') + " at ~B[Line 01");
  UpdateStatusLine();
  // ~B widens the text by eight; the drawn text is cut to 78 characters,
  // which the speed fills exactly.
  const std::string drawn =
      "N" + std::string(29, 'n') + " of C" + std::string(29, 'c') + " at 300 Bps   ";
  EXPECT_EQ(pc::Video().LineText(24).substr(1, 78), drawn);
  EXPECT_EQ(Cells(24, 79, 2), "  ");
}

TEST_F(StatusLineTest, TheLineNumberClosesInColumn78UpToFiftyCharacters) {
  const std::pair<int, int> lengths[] = {{1, 1}, {10, 11}, {35, 15}, {25, 25}, {0, 0}};
  for (const auto& l : lengths) {
    Door.UserName = std::string(static_cast<size_t>(l.first), 'N');
    Door.UserCity = std::string(static_cast<size_t>(l.second), 'C');
    BuildStatusTexts();
    UpdateStatusLine();
    EXPECT_EQ(Cells(24, 70, 9), "[Line 01]") << l.first << "+" << l.second;
    EXPECT_EQ(Cells(24, 79, 2), "  ") << l.first << "+" << l.second;
  }
  // One character more and the blanks are gone: the bracket moves on.
  Door.UserName = std::string(26, 'N');
  Door.UserCity = std::string(25, 'C');
  BuildStatusTexts();
  UpdateStatusLine();
  EXPECT_EQ(Cells(24, 71, 8), "[Line 01");
  EXPECT_EQ(Cells(24, 79, 1), "]");
}

TEST_F(StatusLineTest, NodesFromTenUpAreShownWhole) {
  for (const char* line : {"12", "123"}) {
    SCOPED_TRACE(line);
    Door.LineNumber = line;
    BuildStatusTexts();
    UpdateStatusLine();
    const std::string shown = std::string("[Line ") + line + "]";
    EXPECT_NE(Bar(24).find(shown), std::string::npos) << Bar(24);
  }
}

TEST_F(StatusLineTest, PageTwoNamesTheBbsAndTheSysop) {
  BuildStatusTexts();
  SelectStatusPage(2);
  EXPECT_EQ(Bar(24), "BBS Name:   The Cellar Bbs");
  EXPECT_EQ(Bar(25), "Sysop Name: Sam Sysop");
}

TEST_F(StatusLineTest, TildeCodesAndTheQuestionMarkRule) {
  struct Case {
    std::string text, drawn;
  };
  const Case cases[] = {
      {"~R|~S|~A|~B|~C", "45 Min  |100  |[ANSI]|300 Bps   |12:00"},
      {"a~Xb", "a?Xb"},  // not a code letter
      {"~r", "?r"},      // codes are capital letters
      {"end~", "end?"},  // a tilde at the end
      {"~~R", "?45 Min"},
      {"~", "?"},
  };
  for (const Case& c : cases) {
    Door.StatusTexts[0][4] = c.text;
    Door.StatusPage = 4;
    UpdateStatusLine();
    EXPECT_EQ(Bar(24), c.drawn) << c.text;
  }
}

TEST_F(StatusLineTest, ACodeThatWidensTheTextPastColumn79IsCut) {
  Door.StatusTexts[0][4] = std::string(74, '.') + "~R";  // 76 + 6 = 82 characters
  Door.StatusPage = 4;
  UpdateStatusLine();
  EXPECT_EQ(Bar(24), std::string(74, '.') + "45 M");  // columns 2-79
  EXPECT_EQ(Cells(24, 80, 1), " ");
}

TEST_F(StatusLineTest, PageThreeIsCurrentAtEveryDrawing) {
  Door.UserFlags[1] = "X-------";
  Door.UserFlags[2] = "-X------";
  Door.UserFlags[3] = "--X-----";
  Door.UserFlags[4] = "---X----";
  Door.StatusPage = 3;
  UpdateStatusLine();
  EXPECT_EQ(Bar(24),
            "Program started on: 03-14-24 at 11:58   Current Time : 12:00   45 Min   Left");
  EXPECT_EQ(Bar(25), "Flags:  A:[X-------]  B:[-X------]  C:[--X-----]  D:[---X----]   [Snoop ON]");

  clock.Advance(61 * 1000);
  Door.TimeLeft = 44;
  Door.ReadExitInfo = false;  // the flags are then not known
  UpdateStatusLine();
  EXPECT_EQ(Bar(24),
            "Program started on: 03-14-24 at 11:58   Current Time : 12:01   44 Min   Left");
  EXPECT_EQ(Bar(25), "Flags:  A:[        ]  B:[        ]  C:[        ]  D:[        ]   [Snoop ON]");
  ExpectBarAttributes();
}

TEST_F(StatusLineTest, PagesFourToNineAreEmptyGreyBars) {
  BuildStatusTexts();
  for (uint8_t page = 4; page <= 9; ++page) {
    pc::Video().Clear();
    SelectStatusPage(page);
    EXPECT_EQ(pc::Video().LineText(24), std::string(80, ' ')) << int(page);
    EXPECT_EQ(pc::Video().LineText(25), std::string(80, ' ')) << int(page);
    ExpectBarAttributes();
  }
}

TEST_F(StatusLineTest, DrawingLeavesTheCursorAndTheTextAreaAlone) {
  pc::GotoXY(17, 9);
  pc::ConsoleWrite(std::string("text"));
  BuildStatusTexts();
  UpdateStatusLine();
  EXPECT_EQ(pc::WhereX(), 21);
  EXPECT_EQ(pc::WhereY(), 9);
  EXPECT_EQ(Cells(9, 17, 4), "text");
  EXPECT_EQ(local, "");   // nothing of the bar went through the local channel
  EXPECT_EQ(Sent(), "");  // nor to the caller
}

TEST_F(StatusLineTest, F10HidesTheBarAndF1ToF9ShowItAgain) {
  BuildStatusTexts();
  UpdateStatusLine();
  pc::QueueKeysForTests(std::string("\0\x44", 2) + "x");  // F10, then a key
  EXPECT_EQ(GetKey(), 'x');
  EXPECT_FALSE(Door.StatusLineOn);
  EXPECT_EQ(ScreenText(24), "");
  EXPECT_EQ(ScreenText(25), "");

  // While hidden, the clock does not redraw it.
  clock.Advance(10 * 1000);
  CheckTime();
  EXPECT_EQ(ScreenText(24), "");

  pc::QueueKeysForTests(std::string("\0\x3C", 2) + "y");  // F2
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_TRUE(Door.StatusLineOn);
  EXPECT_EQ(Bar(24), "BBS Name:   The Cellar Bbs");
  ExpectBarAttributes();
}

TEST_F(StatusLineTest, TheClockRedrawsTheBarEveryFiveSeconds) {
  Door.StatusTexts[0][4] = "~R";
  Door.StatusPage = 4;
  UpdateStatusLine();
  Door.TimeLeft = 12;
  CheckTime();  // same five-second slot: no redraw
  EXPECT_EQ(Bar(24), "45 Min");
  clock.Advance(5 * 1000);
  CheckTime();
  EXPECT_EQ(Bar(24), "12 Min");
}

TEST_F(StatusLineTest, TheSnoopToggleRedrawsPageThreeAtOnce) {
  Door.StatusPage = 3;
  UpdateStatusLine();
  EXPECT_NE(Bar(25).find("[Snoop ON]"), std::string::npos);
  pc::QueueKeysForTests(std::string("\0\x20", 2) + "k");  // Alt-D
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_FALSE(Door.SnoopOn);
  EXPECT_NE(Bar(25).find("[Snoop OFF]"), std::string::npos);
}

TEST_F(StatusLineTest, RepairPutsBackABarThatTextRanOver) {
  BuildStatusTexts();
  UpdateStatusLine();
  const std::string line24 = pc::Video().LineText(24);
  const std::string line25 = pc::Video().LineText(25);
  VideoWrite(10, 25, 0x07, "stray");
  Door.TimeLeft = 3;  // the repair does not rebuild the texts
  RepairStatusBar();
  EXPECT_EQ(pc::Video().LineText(24), line24);
  EXPECT_EQ(pc::Video().LineText(25), line25);
  ExpectBarAttributes();
}

TEST_F(StatusLineTest, RepairBeforeAnyDrawingLeavesTheScreen) {
  VideoWrite(1, 24, 0x07, "text on line 24");
  RepairStatusBar();
  EXPECT_EQ(ScreenText(24), "text on line 24");
}

}  // namespace
}  // namespace console_test
