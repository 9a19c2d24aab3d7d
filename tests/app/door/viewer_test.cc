// The topic viewer: the ANSI pager's header, page and footer rows, paging and
// scrolling on fast and slow lines, the minutes field, file resolution, and
// the way out to the menu or the BBS.
#include "app/door/viewer.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "kit/bbs/text_utils.h"

namespace {

using app_test::AppTest;
using app_test::kFooterAttr;

constexpr int kInactive = 3;

std::string Centred(const std::string& s) { return CenterText(s, 79); }
std::string LineText(int n) { return "Line " + PadLeft(std::to_string(n), 5); }

class ViewerTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Door.UserCity = "NYHAMN";
    Door.LocalMode = false;
  }

  // A topic of n lines "Line     1" ... with CR LF line ends.
  void WriteLines(const std::string& name, int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += LineText(i) + "\r\n";
    dir.Write(name, text);
  }

  int View(const std::string& name, const std::string& keys) {
    driver->Type(keys);
    return HaltCode([&] { DisplayFile(name); });
  }

  // Checks rows 2..L-2 show lines first..last, then blank rows.
  void ExpectPage(const app_test::CallerScreen& screen, int first, int last) {
    const int page = Door.ScreenLength - 3;
    for (int r = 0; r < page; ++r) {
      const int line = first + r;
      EXPECT_EQ(screen.Row(2 + r), line <= last ? LineText(line) : "") << "row " << 2 + r;
    }
  }
};

TEST_F(ViewerTest, LayoutOfHeaderPageAndFooters) {
  WriteLines("GUIDE.ANS", 50);
  EXPECT_EQ(View("GUIDE   ", ""), kInactive);
  const auto screen = Screen();
  std::string header = "Astrid Lindqvist from Nyhamn at 9600 baud";
  header.resize(64, ' ');
  header += "Time:  60";
  EXPECT_EQ(screen.Row(1), header);
  ExpectPage(screen, 1, 21);
  EXPECT_EQ(screen.Row(23), TrimRight(Centred("(8,\x18)Up, (2,\x19)Down, (9)PgUp, (3)PgDn, "
                                              "(7,Home)Top, (1,End)Bottom")));
  EXPECT_EQ(screen.Row(24), TrimRight(Centred("Press (S) or [ESC] twice to Exit, [T] for Topics")));
  for (int column : {1, 40, 80}) {
    EXPECT_EQ(screen.Attr(column, 1) & 0x70, 0x70) << column;
    EXPECT_EQ(screen.Attr(column, 23) & 0x70, 0x70) << column;
    EXPECT_EQ(screen.Attr(column, 24) & 0x70, 0x70) << column;
  }
  EXPECT_EQ(screen.Attr(1, 1), kFooterAttr);
  EXPECT_EQ(screen.Attr(1, 2), 0x03);  // ViewTextColor on black
}

TEST_F(ViewerTest, AnEmptyCityLeavesNoGapInTheHeader) {
  WriteLines("GUIDE.ANS", 5);
  for (const char* city : {"", "NYHAMN"}) {
    SCOPED_TRACE(city);
    Door.UserCity = city;
    EXPECT_EQ(View("GUIDE", ""), kInactive);
    const std::string row = Screen().Row(1);
    EXPECT_EQ(
        row.substr(0, row.find(" baud") + 5),
        *city ? "Astrid Lindqvist from Nyhamn at 9600 baud" : "Astrid Lindqvist at 9600 baud");
  }
}

TEST_F(ViewerTest, PageBytes) {
  WriteLines("GUIDE.ANS", 3);
  View("GUIDE", "");
  const std::string page = "\x1B[24;1H\x1B[23;1H\x1B[K\x1B[24;1H\x1B[K\x1B[K" +
                           Centred("Displaying File...") + "\x1B[2;1H\x1B[0;0;36;40m\x1B[K" +
                           LineText(1) + "\r\n\x1B[K" + LineText(2) + "\r\n\x1B[K" +
                           LineText(3) + "\r\n\x1B[0;0;37;40m\x1B[K\r\n\x1B[K\r\n";
  EXPECT_NE(Sent().find(page), std::string::npos);
  EXPECT_NE(Sent().find("\x1B[24;1H\x1B[K" + Centred("Sizing File...")), std::string::npos);
}

TEST_F(ViewerTest, PagingAFiftyLineFile) {
  struct Case {
    const char* keys;
    int first;
  } cases[] = {
      {"", 1},          {"3", 22},          {"33", 30},        {"333", 30},
      {"1", 30},        {"18", 29},         {"19", 9},         {"37", 1},
      {"32", 23},       {"9", 1},           {"2", 2},          {"\x19", 2},
      {"28", 1},        {"3\x18", 21},      {"\x1B[B", 2},     {"3\x1B[A", 21},
      {"\x1B[K", 30},   {"1\x1B[H", 1},     {"3\x1Bx", 22},    {"3Q", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys ") + c.keys);
    SetUp();
    WriteLines("GUIDE.ANS", 50);
    EXPECT_EQ(View("GUIDE", c.keys), kInactive);
    ExpectPage(Screen(), c.first, c.first + 20);
  }
}

// Every cursor-key form does what its keypad digit does (Up 8, Down 2,
// PgUp 9, PgDn 3, Home 7, End 1); Up and Down scroll on a slow line too.
TEST_F(ViewerTest, CursorKeysOfEveryFormOnFastAndSlowLines) {
  struct Case {
    std::string keys;
    int first;
  } cases[] = {
      {"\x1B[6~", 22},         {"\x1B[U", 22},          {"\x1B[6;5~", 22},
      {"\x1B[6~\x1B[6~", 30},  {"\x1B[6~\x1B[5~", 1},   {"\x1B[6~\x1B[V", 1},
      {"\x1B[4~", 30},         {"\x1B[8~", 30},         {"\x1B[F", 30},
      {"\x1BOF", 30},          {"\x1B[K", 30},          {"\x1B[1;5F", 30},
      {"1\x1B[1~", 1},         {"1\x1B[7~", 1},         {"1\x1BOH", 1},
      {"1\x1B[H", 1},          {"\x1B[B\x1BOB", 3},     {"3\x1B[A", 21},
      {"3\x1BOA", 21},         {"3\x1B[1;2A", 21},      {"\x1B[B\x1B[1;5B", 3},
      // Sequences of no key of ours, whole or broken off, change nothing.
      {"3\x1B[C\x1B[D\x1B[[A\x1B[2~", 22},            {"3\x1B[2\r", 22},
      {"3\x1B[" + std::string(40, '5') + "~", 22},
  };
  for (int speed : {9600, 2400}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(speed) + " baud, keys " + c.keys);
      SetUp();
      ConnectSpeed = static_cast<uint16_t>(speed);
      WriteLines("GUIDE.ANS", 50);
      EXPECT_EQ(View("GUIDE", c.keys), kInactive);
      ExpectPage(Screen(), c.first, c.first + 20);
    }
  }
}

// The sysop's cursor block in the viewer, with the meaning of the caller's.
TEST_F(ViewerTest, SysopCursorKeysPageAndScroll) {
  const std::string nul(1, '\0');
  struct Case {
    std::string keys;
    int first;
  } cases[] = {
      {nul + "\x51", 22},                 // PgDn
      {nul + "\x51" + nul + "\x49", 1},   // PgDn, PgUp
      {nul + "\x4F", 30},                 // End
      {nul + "\x4F" + nul + "\x47", 1},   // End, Home
      {nul + "\x50" + nul + "\x50", 3},   // Down twice
      {nul + "\x4F" + nul + "\x48", 29},  // End, Up
      {nul + "\x53" + nul + "\x4D" + nul + "\x54", 1},  // Delete, Right, Shift-F1: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    SetUp();
    ConnectSpeed = 2400;  // Up and Down act on a slow line too
    WriteLines("GUIDE.ANS", 50);
    pc::QueueKeysForTests(c.keys);
    EXPECT_EQ(View("GUIDE", ""), kInactive);
    ExpectPage(Screen(), c.first, c.first + 20);
    EXPECT_FALSE(Viewer.LeaveViewer);
  }
}

TEST_F(ViewerTest, KeyThatChangesNothingRedrawsButOthersAreDropped) {
  WriteLines("GUIDE.ANS", 50);
  EXPECT_EQ(View("GUIDE", "8Q\x1Bx9z"), kInactive);
  // 8 at the top, ESC x and 9 at the top redraw; Q and z are dropped.
  EXPECT_EQ(Count(Sent(), "Displaying File..."), 4u);
}

TEST_F(ViewerTest, ShortAndExactFilesKeepOnePage) {
  struct Case {
    int lines;
    const char* keys;
  } cases[] = {{5, "3"}, {5, "9"}, {5, "1"}, {5, "7"}, {5, "2"}, {21, "3"}, {21, "1"}, {21, "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, keys " + c.keys);
    SetUp();
    WriteLines("GUIDE.ANS", c.lines);
    EXPECT_EQ(View("GUIDE", c.keys), kInactive);
    ExpectPage(Screen(), 1, c.lines);
  }
}

TEST_F(ViewerTest, EmptyFileShowsABlankPage) {
  dir.Write("EMPTY.ANS", "");
  EXPECT_EQ(View("EMPTY", "31"), kInactive);
  ExpectPage(Screen(), 1, 0);
}

TEST_F(ViewerTest, SlowLineOffersPagesOnly) {
  WriteLines("GUIDE.ANS", 50);
  ConnectSpeed = 2400;
  struct Case {
    const char* keys;
    int first;
  } cases[] = {{"2", 1}, {"\x19", 1}, {"3 8", 22}, {"\x1B[B", 2}, {"3\x1B[A", 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ClearOutput();
    EXPECT_EQ(View("GUIDE", c.keys), kInactive);
    const auto screen = Screen();
    ExpectPage(screen, c.first, c.first + 20);
    EXPECT_EQ(screen.Row(23), TrimRight(Centred("(9)PgUp, (3)PgDn, (7,Home)Top, (1,End)Bottom")));
  }
  // A local call scrolls line by line at any speed.
  Door.LocalMode = true;
  ClearOutput();
  EXPECT_EQ(View("GUIDE", "2"), kInactive);
  EXPECT_NE(local.find("(8,\x18)Up"), std::string::npos);
}

TEST_F(ViewerTest, MinutesBlinkBelowFiveAndAreRewrittenOnlyWhenChanged) {
  WriteLines("GUIDE.ANS", 50);
  Door.TimeLeft = 4;
  View("GUIDE", "333");  // the wait then ends with the time limit
  auto screen = Screen();
  EXPECT_EQ(screen.Row(1).substr(64), "Time:   4");
  EXPECT_EQ(screen.Attr(73, 1), 0x80 | kFooterAttr);
  EXPECT_EQ(Count(Sent(), "\x1B[1;71H"), 1u);

  SetUp();
  WriteLines("GUIDE.ANS", 50);
  Door.TimeLeft = 60;
  // A key a minute into the wait: the page drawn after it shows the minute gone.
  clock.After(61000, [this] { driver->Type("3"); });
  EXPECT_EQ(View("GUIDE", ""), kInactive);
  screen = Screen();
  EXPECT_EQ(screen.Row(1).substr(64), "Time:  59");
  EXPECT_EQ(screen.Attr(73, 1), kFooterAttr);
  EXPECT_EQ(Count(Sent(), "\x1B[1;71H"), 2u);
}

// Three columns hold the minutes: up to 999 as they are, more as 999.
TEST_F(ViewerTest, MinutesAboveNineHundredNinetyNineShowAs999) {
  for (int16_t minutes : {999, 1000, 1001, 3276, 32767}) {
    SCOPED_TRACE(minutes);
    SetUp();
    WriteLines("GUIDE.ANS", 50);
    Door.TimeLeft = minutes;
    clock.After(1000, [this] { driver->Type("3"); });
    EXPECT_EQ(View("GUIDE", ""), kInactive);
    EXPECT_EQ(Screen().Row(1).substr(64), "Time: 999");
  }
  SetUp();
  WriteLines("GUIDE.ANS", 50);
  Door.TimeLeft = 100;
  View("GUIDE", "3");
  EXPECT_EQ(Screen().Row(1).substr(64), "Time: 100");
}

TEST_F(ViewerTest, LeavingTheViewer) {
  struct Case {
    const char* keys;
    bool leave;
  } cases[] = {{"T", false}, {"t", false}, {"S", true}, {"s", true}, {"3\x1B\x1B", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    WriteLines("GUIDE.ANS", 50);
    LeaveFlag = !c.leave;
    Door.StatusLineOn = false;
    driver->Type(c.keys);
    EXPECT_EQ(HaltCode([] { ShowTopic("GUIDE"); }), -1);
    EXPECT_EQ(LeaveFlag, c.leave);
    EXPECT_TRUE(Door.StatusLineOn);
    const std::string tail = "\x1B[0;0;37;40m\x1B[2J\x1B[H\r\n";
    ASSERT_GE(Sent().size(), tail.size());
    EXPECT_EQ(Sent().substr(Sent().size() - tail.size()), tail);
  }
}

// The sysop presses F10 while a topic shows: local lines 24 and 25 (the
// second footer bar, black on grey, and the line under it) are cleared to
// black, and lines 1-23 show what the caller's screen shows, cell for cell.
TEST_F(ViewerTest, F10DuringTheViewerClearsTheBottomLinesBlack) {
  WriteLines("GUIDE.ANS", 50);
  pc::QueueKeysForTests(std::string("\0\x44", 2));
  pc::VideoBuffer local_screen;
  app_test::CallerScreen screen;
  clock.After(1000, [&] {
    local_screen = pc::Video();
    screen = Screen();
    driver->Type("T");
  });
  EXPECT_EQ(View("GUIDE   ", ""), -1);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(local_screen.LineText(row), screen.FullRow(row)) << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(local_screen.At(column, row).attr, screen.Attr(column, row))
          << column << "," << row;
    }
  }
  EXPECT_EQ(screen.Attr(1, 24), kFooterAttr);
  for (int row : {24, 25}) {
    EXPECT_EQ(local_screen.LineText(row), std::string(80, ' ')) << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(local_screen.At(column, row).attr, 0x07) << column << "," << row;
    }
  }
}

TEST_F(ViewerTest, MissingTopicBlinksAnErrorForOneSecond) {
  for (bool leave : {false, true}) {
    SetUp();
    LeaveFlag = leave;
    const int64_t start = clock.MonotonicMs();
    DisplayFile("NOPE");
    EXPECT_GE(clock.MonotonicMs() - start, 1000);
    EXPECT_LT(clock.MonotonicMs() - start, 1100);
    EXPECT_EQ(LeaveFlag, leave);
    const auto screen = Screen();
    EXPECT_EQ(screen.Row(1), "DisplayFile Error! File not Found!");
    EXPECT_EQ(screen.Attr(1, 1), 0x8E);  // PromptColor, blinking
  }
}

TEST_F(ViewerTest, ResolveTriesNameThenAnsThenAsc) {
  struct Case {
    std::vector<std::string> files;
    const char* name;
    std::string want;
  } cases[] = {
      {{"GUIDE", "GUIDE.ANS", "GUIDE.ASC"}, "GUIDE       ", "GUIDE"},
      {{"GUIDE.ANS", "GUIDE.ASC"}, "GUIDE   ", "GUIDE.ANS"},
      {{"GUIDE.ASC"}, "GUIDE", "GUIDE.ASC"},
      {{}, "GUIDE", "GUIDE.ASC"},
      {{"INTRO.TXT"}, "INTRO.TXT   ", "INTRO.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here(false);
    Config.TextPath = here.path() + "/";
    for (const std::string& f : c.files) here.Write(f, "x\r\n");
    EXPECT_EQ(ResolveTopicFile(c.name), Config.TextPath + c.want);
  }
}

TEST_F(ViewerTest, FileOpensIsFalseForDirectoriesAndMissingFiles) {
  dir.Write("REAL.ANS", "x");
  EXPECT_TRUE(FileOpens(dir.File("REAL.ANS")));
  EXPECT_FALSE(FileOpens(dir.File("MISSING.ANS")));
  EXPECT_FALSE(FileOpens(dir.path()));
}

// Positions are 32-bit: files past 32767 lines page to their end.
TEST_F(ViewerTest, FileOfFortyThousandLines) {
  WriteLines("BIG.ANS", 40000);
  struct Case {
    const char* keys;
    int first;
  } cases[] = {{"1", 39980}, {"19", 39959}, {"18", 39979}, {"17", 1}, {"\x1B[K\x1B[A", 39979}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ClearOutput();
    EXPECT_EQ(View("BIG", c.keys), kInactive);
    ExpectPage(Screen(), c.first, c.first + 20);
  }
}

TEST_F(ViewerTest, ShortScreenSizesThePage) {
  Door.ScreenLength = 10;
  WriteLines("GUIDE.ANS", 50);
  EXPECT_EQ(View("GUIDE", "3"), kInactive);
  const auto screen = Screen();
  ExpectPage(screen, 8, 14);
  EXPECT_EQ(screen.Row(10), TrimRight(Centred("Press (S) or [ESC] twice to Exit, [T] for Topics")));
}

TEST_F(ViewerTest, PlainCallerGetsShowFileAndAKeyPrompt) {
  Door.AnsiGraphics = false;
  dir.Write("GUIDE.ASC", "Plain guide text\r\n");
  // Keys typed while the file is shown are read as possible stop keys and
  // dropped: the key for the prompt comes after it.
  clock.After(1000, [this] { driver->Type("x"); });
  EXPECT_EQ(HaltCode([] { ShowTopic("GUIDE   "); }), -1);
  EXPECT_EQ(Sent().find('\x1B'), std::string::npos);
  EXPECT_NE(Sent().find(TrimRight(Centred("Press [S] to Stop"))), std::string::npos);
  EXPECT_NE(Sent().find("Plain guide text"), std::string::npos);
  EXPECT_NE(Sent().find("Press (Enter) to continue:"), std::string::npos);
  EXPECT_FALSE(LeaveFlag);
  EXPECT_FALSE(Door.StopKeysOn);
}

}  // namespace
