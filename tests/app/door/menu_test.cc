// The topic menu: exact bytes of a page, the pages and prompts of long
// lists, the highlight bar, the questions, two-digit entry and typed choices.
#include "app/door/menu.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "kit/bbs/text_utils.h"

namespace {

using app_test::AppTest;
using app_test::kBarAttr;

std::string Centred(const std::string& s) { return CenterText(s, 79); }
std::string Row(int entry) {
  const std::string nn = (entry < 10 ? "0" : "") + std::to_string(entry);
  return " " + PadLeft(std::to_string(entry), 2) + ". Topic number " + nn;
}

const char kYellow[] = "\x1B[0;1;33;40m";  // PromptColor 14
const char kCyan[] = "\x1B[0;1;36;40m";    // DescColor 11
const char kBar[] = "\x1B[0;0;37;44m";     // grey on blue
constexpr int kInactive = 3;               // exit code once the keys run out

class MenuTest : public AppTest {};

// The inactivity warning rings the bell while the menu waits.
std::string WithoutBells(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\a'), s.end());
  return s;
}

TEST_F(MenuTest, PageOfThreeEntriesExactBytes) {
  UseCatalogue(3);
  EXPECT_EQ(RunMenu("EY"), -1);
  std::string want = "\x1B[0;0;37;40m\x1B[2J\x1B[H";  // cleared in black, cursor home
  want += "\x1B[0;1;31;40m" + Centred("Help Topics") + "\r\n";
  want += "\x1B[0;1;34;40m" + Centred("-----------") + "\r\n";
  want += "\r\n";
  for (int i = 1; i <= 3; ++i) {
    const std::string nn = "0" + std::to_string(i);
    want += std::string(kYellow) + "  " + std::to_string(i) + ". ";
    want += std::string(kCyan) + "Topic number " + nn + "\r\n";
  }
  want += "\r\n";
  want += "\x1B[22;0H" + std::string(kYellow) + Centred("Enter your choice, or [E] to exit") +
          "\r\n";
  want += "\x1B[4;0H" + std::string(kBar) + "  1. Topic number 01 ";
  // [E]: both prompt lines cleared, one line up, the question.
  want += "\x1B[22;0H" + std::string(kYellow) + "\x1B[K\r\n\x1B[K";
  want += "\x1B[A\x1B[K";
  want += "Are you sure [Y/N] ? Yes\r\n";
  EXPECT_EQ(Sent(), want);
  EXPECT_TRUE(LeaveFlag);
}

// Pages, prompts and the highlight of longer lists on a 24-line screen, seen
// where the menu waits for the next key.
TEST_F(MenuTest, PagesAndPromptsOfLongLists) {
  const std::string more = "[T] will take you to the top of the list, [M] for more choices";
  const std::string top = "[T] will take you to the top of the list";
  struct Case {
    int entries;
    const char* keys;
    int first, last;  // entries listed from row 4
    std::string prompt2;
  } cases[] = {
      {17, "", 1, 17, ""},
      {18, "", 1, 17, more},
      {18, "M", 18, 18, top},
      {18, "MTY", 1, 17, more},
      {40, "MM", 35, 40, top},
      // [T] answered N on the third page: the list is drawn from 41 - 18 + 1.
      {40, "MMTN", 24, 40, top},
      {40, "MTN", 18, 34, more},
      // [M] with nothing after the page is ignored.
      {18, "MM", 18, 18, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, keys " + c.keys);
    SetUp();
    UseCatalogue(c.entries);
    EXPECT_EQ(RunMenu(c.keys), kInactive);
    const auto screen = Screen();
    EXPECT_EQ(screen.Row(1), Centred("Help Topics").substr(0, 45));
    for (int e = c.first; e <= c.last; ++e) EXPECT_EQ(screen.Row(4 + e - c.first), Row(e));
    EXPECT_EQ(screen.Row(5 + c.last - c.first), "");
    EXPECT_EQ(screen.Row(22), TrimRight(Centred("Enter your choice, or [E] to exit")));
    EXPECT_EQ(screen.Row(23), TrimRight(Centred(c.prompt2)));
    // The bar is on the first entry of the page and shows that entry.
    EXPECT_EQ(screen.Attr(2, 4), kBarAttr);
    EXPECT_EQ(screen.Row(4), Row(c.first));
  }
}

TEST_F(MenuTest, HighlightMovesWithEightAndTwoWithinThePage) {
  struct Case {
    int entries;
    std::string keys;
    int bar_row;
  } cases[] = {
      {17, "222", 7},
      {17, "2228", 6},
      {17, "8", 4},                     // nothing above the first row
      {17, std::string(20, '2'), 20},   // stops at the last entry
      {18, std::string(20, '2'), 20},   // stops at the page's end
      {1, "2828", 4},                   // one entry: neither key moves it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, keys " + c.keys);
    SetUp();
    UseCatalogue(c.entries);
    EXPECT_EQ(RunMenu(c.keys), kInactive);
    const auto screen = Screen();
    const int last_row = 3 + std::min(c.entries, 17);
    for (int r = 4; r <= last_row; ++r) {
      EXPECT_EQ(screen.Attr(2, r), r == c.bar_row ? kBarAttr : 0x0E) << "row " << r;
      EXPECT_EQ(screen.Row(r), Row(r - 3));
    }
  }
}

// The cursor keys of today's terminals at the menu: Up and Down move the bar
// as 8 and 2, PgDn turns the page as M (ignored where M is), and every other
// sequence does nothing: no message, no stray character, no number field.
TEST_F(MenuTest, CursorKeysMoveTheBarAndTurnThePage) {
  struct Case {
    int entries;
    std::string keys;
    int bar_row;
    int first;  // entry listed on row 4
  } cases[] = {
      {17, "\x1B[B\x1B[B\x1BOB", 7, 1},
      {17, "\x1B[B\x1B[B\x1B[A", 5, 1},
      {17, "\x1BOB\x1BOB\x1BOA", 5, 1},
      {17, "\x1B[1;5B\x1B[1;2B", 6, 1},  // with modifiers
      {17, "\x1B[A", 4, 1},               // nothing above the first row
      {17, "2\x1B[B8", 5, 1},             // the digits and the keys together
      {18, "\x1B[6~", 4, 18},
      {18, "\x1B[U", 4, 18},
      {40, "\x1B[6~\x1B[6~", 4, 35},
      {17, "\x1B[6~\x1B[U", 4, 1},  // no page follows: ignored, as M is
      {18, "\x1B[5~\x1B[V\x1B[H\x1B[1~\x1B[7~\x1BOH\x1B[F\x1B[4~\x1B[8~\x1BOF\x1B[K", 4, 1},
      {18, "\x1B[C\x1B[D\x1B[[A\x1B[2~\x1B[200~\x1B[" + std::string(30, '9') + "~", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, keys " + c.keys.substr(1));
    SetUp();
    UseCatalogue(c.entries);
    EXPECT_EQ(RunMenu(c.keys), kInactive);
    const auto screen = Screen();
    EXPECT_EQ(screen.Row(4), Row(c.first));
    EXPECT_EQ(screen.Attr(2, c.bar_row), kBarAttr);
    for (int r = 4; r <= 20; ++r) {
      if (r != c.bar_row) {
        EXPECT_NE(screen.Attr(2, r), kBarAttr) << "row " << r;
      }
    }
    EXPECT_EQ(Count(Sent(), "Error in user input!"), 0u);
    EXPECT_EQ(Count(Sent(), "Enter File Number"), 0u);
  }
}

// The sysop's cursor block acts at the menu as the caller's keys do; the
// other extended keys (Delete would be S, Right M, Shift-F1 T) do nothing.
TEST_F(MenuTest, SysopCursorKeysMoveTheBarOtherExtendedKeysDoNothing) {
  UseCatalogue(18);
  const std::string down = std::string(1, '\0') + "\x50";
  pc::QueueKeysForTests(down + down + std::string(1, '\0') + "\x53" + std::string(1, '\0') +
                        "\x4D" + std::string(1, '\0') + "\x54");
  EXPECT_EQ(HaltCode([] { TopicMenu(); }), kInactive);
  const auto screen = Screen();
  EXPECT_EQ(screen.Row(4), Row(1));
  EXPECT_EQ(screen.Attr(2, 6), kBarAttr);
  EXPECT_EQ(Count(Sent(), "Enter File Number"), 0u);
  EXPECT_EQ(Count(Sent(), "Return to top"), 0u);
  SetUp();
  UseCatalogue(18);
  pc::QueueKeysForTests(std::string(1, '\0') + "\x51");  // PgDn
  EXPECT_EQ(HaltCode([] { TopicMenu(); }), kInactive);
  EXPECT_EQ(Screen().Row(4), Row(18));
}

// A lone Esc is dropped and the key after it is a key of its own.
TEST_F(MenuTest, LoneEscIsDroppedAndTheNextKeyActs) {
  UseCatalogue(17);
  EXPECT_EQ(RunMenu("\x1B" "EY"), -1);
  EXPECT_TRUE(LeaveFlag);
  EXPECT_EQ(Count(Sent(), "Are you sure [Y/N] ? Yes"), 1u);
  SetUp();
  UseCatalogue(17);
  EXPECT_EQ(RunMenu("\x1B\x1B" "2\x1B" "2"), kInactive);
  EXPECT_EQ(Screen().Attr(2, 6), kBarAttr);
  EXPECT_EQ(Count(Sent(), "Enter File Number"), 0u);
}

// DEL, what today's Backspace key sends, erases in the number field as
// backspace does; a cursor key as the field's second key is dropped.
TEST_F(MenuTest, DeleteErasesInTheNumberFieldAsBackspaceDoes) {
  UseCatalogue(17);
  WriteTopic(12);
  EXPECT_EQ(RunMenu("1\b12\r"), kInactive);
  const std::string with_backspace = Sent();
  EXPECT_NE(with_backspace.find("This is topic 12"), std::string::npos);
  SetUp();
  UseCatalogue(17);
  EXPECT_EQ(RunMenu("1\x7F" "12\r"), kInactive);
  EXPECT_EQ(Sent(), with_backspace);

  SetUp();
  UseCatalogue(17);
  EXPECT_EQ(RunMenu("1\x1B[B\x1BOA2"), kInactive);
  EXPECT_NE(Sent().find("This is topic 12"), std::string::npos);
  EXPECT_EQ(Count(Sent(), "Error in user input!"), 0u);
}

TEST_F(MenuTest, OneEntryCatalogueDrawsTheBarOnce) {
  UseCatalogue(1);
  EXPECT_EQ(RunMenu("2828"), kInactive);
  EXPECT_EQ(Count(Sent(), "\x1B[4;0H"), 1u);
}

TEST_F(MenuTest, ExitAnsweredNoKeepsPageAndHighlight) {
  UseCatalogue(40);
  EXPECT_EQ(RunMenu("M22EN"), kInactive);
  const auto screen = Screen();
  EXPECT_EQ(screen.Row(4), Row(18));
  EXPECT_EQ(screen.Row(6), Row(20));
  EXPECT_EQ(screen.Attr(2, 6), kBarAttr);
  EXPECT_EQ(screen.Attr(2, 4), 0x0E);
  EXPECT_NE(Sent().find("Are you sure [Y/N] ? No\r\n"), std::string::npos);
}

TEST_F(MenuTest, ExitQuestionOnLastPageOfLongListGoesUpTwoLines) {
  UseCatalogue(18);
  EXPECT_EQ(RunMenu("MEY"), -1);
  const std::string tail = std::string("\x1B[A\x1B[A\x1B[K\r\n\x1B[K") + "Are you sure [Y/N] ? Yes\r\n";
  ASSERT_GE(Sent().size(), tail.size());
  EXPECT_EQ(Sent().substr(Sent().size() - tail.size()), tail);
}

TEST_F(MenuTest, QuestionsDropKeysOtherThanYesAndNo) {
  UseCatalogue(3);
  EXPECT_EQ(RunMenu("Ex1\ry"), -1);
  EXPECT_NE(Sent().find("Are you sure [Y/N] ? Yes\r\n"), std::string::npos);
  EXPECT_TRUE(LeaveFlag);
}

TEST_F(MenuTest, TwoDigitEntrySelectsTopics) {
  struct Case {
    const char* keys;
    int topic;
  } cases[] = {
      {"12", 12},            // two digits select at once
      {"7\r", 7},            // one digit and Enter
      {"1\b15\r", 15},       // backspace opens a fresh two-character field
      {"08", 8},             // 8 and 2 move the bar, so 08 reaches entry 8
      {"22\r", 3},           // ... and 2 2 Enter is the bar on entry 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    UseCatalogue(17);
    WriteTopic(c.topic);
    EXPECT_EQ(RunMenu(std::string(c.keys) + "TEY"), -1);
    const std::string nn = (c.topic < 10 ? "0" : "") + std::to_string(c.topic);
    EXPECT_NE(Sent().find("This is topic " + nn), std::string::npos);
    EXPECT_EQ(Count(Sent(), "This is topic "), 1u);
  }
}

TEST_F(MenuTest, NumberFieldBytes) {
  UseCatalogue(17);
  WriteTopic(15);
  RunMenu("1\b15\rTEY");
  const std::string field = std::string("\x1B[22;0H") + "\x1B[0;0;37;40m\x1B[K\r\n\x1B[K" +
                            "\x1B[22;0H" + kYellow + "Enter File Number to View: " +
                            "\x1B[0;0;30;44m   \x1B[22;28H" + kBar + "1\b \b15\r\n";
  EXPECT_NE(Sent().find(field), std::string::npos);
}

TEST_F(MenuTest, BadNumbersShowAMessageForTwoSeconds) {
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {
      {"xy", "Error in user input!"},
      {"99", "Not a valid File Number"},
      {"0\r", "Not a valid File Number"},
      {"1\b\r", "Error in user input!"},  // an empty field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    UseCatalogue(17);
    const int64_t start = clock.MonotonicMs();
    EXPECT_EQ(RunMenu(std::string(c.keys) + "EY"), -1);
    const int64_t elapsed = clock.MonotonicMs() - start;
    EXPECT_GE(elapsed, 2000);
    EXPECT_LT(elapsed, 3000);
    EXPECT_NE(Sent().find("\x1B[22;0H" + std::string(kYellow) + Centred(c.message)),
              std::string::npos);
    // The prompt is written again after the message, and the bar comes back.
    EXPECT_EQ(Count(Sent(), "Enter your choice, or [E] to exit"), 2u);
    EXPECT_EQ(Count(Sent(), "\x1B[4;0H" + std::string(kBar)), 2u);
  }
}

// The two questions after the prompt lines are cleared: one line up for [E]
// unless the long list's last page is on screen, two lines up for [T] always;
// callers without ANSI get the bare question where their cursor stands.
TEST_F(MenuTest, QuestionBytesAfterEAndT) {
  const std::string cleared = "\x1B[22;0H" + std::string(kYellow) + "\x1B[K\r\n\x1B[K";
  const std::string up1 = "\x1B[A\x1B[K";
  const std::string up2 = "\x1B[A\x1B[A\x1B[K\r\n\x1B[K";
  struct Case {
    bool ansi;
    int entries;
    const char* keys;
    std::string want;
  } cases[] = {
      {true, 3, "EN", cleared + up1 + "Are you sure [Y/N] ? No\r\n"},
      {true, 18, "EN", cleared + up1 + "Are you sure [Y/N] ? No\r\n"},      // entries follow
      {true, 18, "MEN", cleared + up2 + "Are you sure [Y/N] ? No\r\n"},     // last page of two
      {true, 40, "MEN", cleared + up1 + "Are you sure [Y/N] ? No\r\n"},     // middle page
      {true, 3, "TN", cleared + up2 + "Return to top of list? [Y/N] No\r\n"},
      {true, 40, "MMTY", cleared + up2 + "Return to top of list? [Y/N] Yes\r\n"},
      {false, 3, "e\rN", "\r\nAre you sure [Y/N] ? No\r\n"},
      {false, 40, "m\rm\rt\ry", "t\r\nReturn to top of list? [Y/N] Yes\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ansi ? "ANSI, " : "plain, ") + std::to_string(c.entries) +
                 " entries, keys " + c.keys);
    SetUp();
    Door.AnsiGraphics = c.ansi;
    UseCatalogue(c.entries);
    EXPECT_EQ(RunMenu(c.keys), kInactive);
    EXPECT_NE(WithoutBells(Sent()).find(c.want), std::string::npos);
    if (!c.ansi) {
      EXPECT_EQ(Sent().find('\x1B'), std::string::npos);
    }
  }
}

TEST_F(MenuTest, BarMoveRedrawsTheRowItLeaves) {
  UseCatalogue(3);
  EXPECT_EQ(RunMenu("28"), kInactive);
  const std::string bar1 = "\x1B[4;0H" + std::string(kBar) + "  1. Topic number 01 ";
  const std::string plain1 =
      "\x1B[4;0H" + std::string(kYellow) + "  1. " + kCyan + "Topic number 01 ";
  const std::string bar2 = "\x1B[5;0H" + std::string(kBar) + "  2. Topic number 02 ";
  const std::string plain2 =
      "\x1B[5;0H" + std::string(kYellow) + "  2. " + kCyan + "Topic number 02 ";
  EXPECT_NE(Sent().find(bar1 + plain1 + bar2 + plain2 + bar1), std::string::npos);
}

// The two-second messages of the number field, byte for byte: the prompt
// lines cleared in grey, the message, then the prompt again.
TEST_F(MenuTest, NumberFieldMessageBytes) {
  const std::string grey = "\x1B[0;0;37;40m";
  const std::string clear = "\x1B[22;0H" + grey + "\x1B[K\r\n\x1B[K";
  const std::string prompt = Centred("Enter your choice, or [E] to exit") + "\r\n";
  struct Case {
    const char* keys;
    std::string want;
  } cases[] = {
      {"99", "\x1B[22;28H" + std::string(kBar) + "9" + clear + "\x1B[22;0H\x1B[22;0H" + kYellow +
                 Centred("Not a valid File Number") + "\r\n\x1B[22;0H" + grey +
                 "\x1B[K\x1B[22;0H\x1B[22;0H" + kYellow + prompt},
      {"x?", "\x1B[22;28H" + std::string(kBar) + "x" + clear + "\x1B[22;0H\x1B[22;0H" + kYellow +
                 Centred("Error in user input!") + "\x1B[22;0H\x1B[22;0H" + prompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    UseCatalogue(17);
    std::string at_message;
    // The message stands for two seconds before the prompt comes back.
    clock.After(1990, [&] { at_message = Sent(); });
    EXPECT_EQ(RunMenu(c.keys), kInactive);
    EXPECT_NE(Sent().find(c.want), std::string::npos);
    EXPECT_EQ(Count(at_message, "Enter your choice"), 1u);
    EXPECT_EQ(Count(Sent(), "Enter your choice"), 2u);
  }
}

// After a topic the list is drawn again from FirstShown - S; the bar must
// show the entry listed on its row, so it goes to that page's first entry.
TEST_F(MenuTest, AfterTopicFromLaterPageBarShowsEntryOnItsRow) {
  UseCatalogue(40);
  WriteTopic(36);
  EXPECT_EQ(RunMenu("MM36T"), kInactive);
  // The third page (35-40) left FirstShown at 41: the list starts at 23.
  const auto screen = Screen();
  EXPECT_EQ(screen.Row(4), Row(23));
  EXPECT_EQ(screen.Attr(2, 4), kBarAttr);
  EXPECT_EQ(screen.Row(20), Row(39));
}

TEST_F(MenuTest, AfterTopicFromFirstPageListStartsAtOne) {
  UseCatalogue(40);
  WriteTopic(5);
  EXPECT_EQ(RunMenu("05T"), kInactive);
  const auto screen = Screen();
  EXPECT_EQ(screen.Row(4), Row(1));
  EXPECT_EQ(screen.Attr(2, 4), kBarAttr);
}

TEST_F(MenuTest, TopicLeftWithStopEndsMenuWithoutQuestion) {
  for (const char* leave : {"S", "s", "\x1B\x1B"}) {
    SetUp();
    UseCatalogue(3);
    WriteTopic(1);
    EXPECT_EQ(RunMenu(std::string("\r") + leave), -1);
    EXPECT_TRUE(LeaveFlag);
    EXPECT_EQ(Sent().find("Are you sure"), std::string::npos);
  }
}

TEST_F(MenuTest, StarEntryLoadsSubCatalogueWithBarOnFirstEntry) {
  UseCatalogue(3);
  Catalogue.EntryName[2] = "*MORE       ";
  dir.Write("MORE.DAT",
            "FIRST         First of more\r\n"
            "SECOND        Second of more\r\n");
  EXPECT_EQ(RunMenu("2\r"), kInactive);
  EXPECT_EQ(Catalogue.EntryCount, 2);
  const auto screen = Screen();
  EXPECT_EQ(screen.Row(4), "  1. First of more");
  EXPECT_EQ(screen.Row(5), "  2. Second of more");
  EXPECT_EQ(screen.Attr(2, 4), kBarAttr);
  EXPECT_EQ(screen.Attr(2, 5), 0x0E);
}

TEST_F(MenuTest, MissingSubCatalogueIsFileNotFound) {
  UseCatalogue(3);
  Catalogue.EntryName[1] = "*NOWHERE";
  driver->Type("\r");
  try {
    TopicMenu();
    FAIL() << "no run-time error";
  } catch (const dos::RunTimeFault& f) {
    EXPECT_EQ(f.number, 2);
  }
}

// Callers without ANSI type their choice on a line after the list.
class TypedMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Door.AnsiGraphics = false;
  }
};

TEST_F(TypedMenuTest, PromptsOfTheThreeSituations) {
  struct Case {
    int entries;
    const char* keys;
    const char* prompt;
  } cases[] = {
      {17, "", "\r\nEnter your choice, [E] to exit: "},
      {18, "", "\r\nEnter your choice, [M] for more, [E] to exit: "},
      {18, "m\r", "\r\nEnter your choice, [E] to exit,\r\n[T] returns to top of list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    UseCatalogue(c.entries);
    EXPECT_EQ(RunMenu(c.keys), kInactive);
    const std::string sent = WithoutBells(Sent());
    ASSERT_GE(sent.size(), std::string(c.prompt).size());
    EXPECT_EQ(sent.substr(sent.size() - std::string(c.prompt).size()), c.prompt);
    // No colour or cursor sequence reaches a caller without ANSI.
    EXPECT_EQ(sent.find('\x1B'), std::string::npos);
  }
}

TEST_F(TypedMenuTest, InvalidChoicesWriteThePromptAgain) {
  UseCatalogue(17);
  EXPECT_EQ(RunMenu("0\r18\rx\rm\re\rN"), kInactive);
  const std::string prompt = "Enter your choice, [E] to exit: ";
  // Four refused texts, then e (answered N) redraws the page and prompts again.
  EXPECT_EQ(Count(Sent(), prompt), 6u);
  EXPECT_NE(Sent().find("Are you sure [Y/N] ? No\r\n"), std::string::npos);
}

TEST_F(TypedMenuTest, NumberShowsTopicThroughShowFile) {
  UseCatalogue(17);
  dir.Write("TOPIC05.ASC", "Plain topic five\r\n");
  clock.After(1000, [this] { driver->Type(" x\re\rY"); });
  EXPECT_EQ(RunMenu("5\r"), -1);
  EXPECT_NE(Sent().find("Plain topic five"), std::string::npos);
  EXPECT_NE(Sent().find("Are you sure [Y/N] ? Yes"), std::string::npos);
}

TEST_F(TypedMenuTest, TopAnsweredNoGoesBackOnePage) {
  UseCatalogue(40);
  EXPECT_EQ(RunMenu("m\rm\rt\rN"), kInactive);
  EXPECT_NE(Sent().find("Return to top of list? [Y/N] No\r\n"), std::string::npos);
  // The last page drawn starts at entry 24.
  const std::string& sent = Sent();
  const size_t last_page = sent.rfind('\f');
  ASSERT_NE(last_page, std::string::npos);
  EXPECT_NE(sent.find(Row(24) + "\r\n", last_page), std::string::npos);
  EXPECT_EQ(sent.find(Row(23) + "\r\n", last_page), std::string::npos);
}

}  // namespace
