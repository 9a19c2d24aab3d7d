// The caller's search: the search over a library (sub-catalogues, loops,
// missing files, one entry per file, the file this caller is shown, the
// limit of 99), and the flow at the menu: the question, the results as a
// menu of their own, a result opened at its match, F in the viewer, and
// the way back to the page the caller left.
#include "app/find/find.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/find/find_search.h"
#include "app/library/catalogue.h"
#include "kit/bbs/text_utils.h"

namespace {

using app_test::AppTest;
using app_test::kBarAttr;

constexpr int kInactive = 3;  // exit code once the keys run out

std::string Line(const std::string& name, const std::string& description) {
  return PadRight(name, 14) + description + "\r\n";
}

class FindTest : public AppTest {
 protected:
  bool HasSent(const std::string& text) const { return Sent().find(text) != std::string::npos; }

  void SetUp() override {
    AppTest::SetUp();
    AddSearchToMenu();  // as the start-up wires it
    Config.FindOn = true;
    // The main catalogue: two topics, a sub-catalogue, one that is missing.
    dir.Write("TAVLIN.DAT", Line("WELCOME", "Welcome aboard") + Line("RULES", "House rules") +
                                Line("*MODEMS", "More: modems and terminals") +
                                Line("*GONE", "A catalogue nobody wrote") +
                                Line("NOFILE", "A topic about zmodem without a file"));
    // The sub-catalogue leads back to the main one: a loop.
    dir.Write("MODEMS.DAT", Line("SETUP", "Setting up your modem") +
                                Line("PROTO", "File transfer protocols") +
                                Line("*TAVLIN", "Back to the main topics"));
    dir.Write("WELCOME.ANS", "Hello and welcome.\r\nRead the rules.\r\n");
    dir.Write("RULES.ANS", "Be kind.\r\nNo \x1B[1;31mZMO\x1B[0mDEM flames.\r\n");
    dir.Write("SETUP.ANS", "AT commands\r\n");
    std::string proto;
    for (int i = 1; i <= 40; ++i) proto += "Protocol line " + std::to_string(i) + "\r\n";
    dir.Write("PROTO.ANS", proto + "Zmodem resumes a transfer.\r\nAnd zmodem is quick.\r\n");
    // The plain variants differ, so which file was searched shows.
    dir.Write("WELCOME.ASC", "Plain welcome with \x0B[1Ezmo\x06Xdem\r\n");
    dir.Write("RULES.ASC", "Plain rules.\r\n");
    dir.Write("SETUP.ASC", "Plain setup.\r\n");
    dir.Write("PROTO.ASC", "Plain protocols.\r\n");
  }

  std::vector<std::string> NamesFound(const std::string& typed) {
    std::vector<std::string> names;
    for (const FoundTopic& t : SearchLibrary("", ParseFindWords(typed)).topics) {
      names.push_back(TrimRight(t.name));
    }
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(FindTest, SearchGoesThroughEveryCatalogueOnceAndSkipsWhatIsMissing) {
  // RULES has it in its text between colour codes, PROTO (in the
  // sub-catalogue) twice, NOFILE only in its description but has no file.
  EXPECT_EQ(NamesFound("zmodem"), (Names{"RULES", "PROTO"}));
  // In a description only.
  EXPECT_EQ(NamesFound("terminals"), Names{});  // a "*" entry is no topic
  EXPECT_EQ(NamesFound("setting"), (Names{"SETUP"}));
  // Several words must all occur in the topic, on any of its lines.
  EXPECT_EQ(NamesFound("zmodem QUICK"), (Names{"PROTO"}));
  EXPECT_EQ(NamesFound("welcome rules"), (Names{"WELCOME"}));
  EXPECT_EQ(NamesFound("zmodem kind flames"), (Names{"RULES"}));
  EXPECT_EQ(NamesFound("zmodem nowhere"), Names{});
  EXPECT_EQ(NamesFound("  "), Names{});
}

TEST_F(FindTest, TheFileSearchedIsTheOneThisCallerIsShown) {
  // For a caller without ANSI, ShowFile's .ASC with its codes left out.
  Door.AnsiGraphics = false;
  EXPECT_EQ(NamesFound("zmodem"), (Names{"WELCOME"}));
  EXPECT_EQ(NamesFound("plain"), (Names{"WELCOME", "RULES", "SETUP", "PROTO"}));
  Door.AnsiGraphics = true;
  EXPECT_EQ(NamesFound("plain"), Names{});
}

TEST_F(FindTest, FirstMatchingLineAndOneEntryPerFile) {
  dir.Write("MORE.DAT", Line("PROTO", "The same file once more") + Line("*MODEMS", "Modems"));
  const FindResult r = SearchLibrary("MORE", ParseFindWords("quick zmodem"));
  ASSERT_EQ(r.topics.size(), 1u);
  EXPECT_EQ(r.topics[0].description, "The same file once more");
  EXPECT_EQ(r.topics[0].first_line, 40);  // the first line holding either word
  EXPECT_EQ(r.topics[0].path, dir.path() + "/PROTO.ANS");
  // A file two entries name is searched with each entry's description: the
  // word only in the second one's still finds it, listed once, with that
  // description.
  dir.Write("TWICE.DAT", Line("SETUP", "Modem set-up") + Line("WELCOME", "Hello") +
                             Line("SETUP", "Hayes commands, Xmodem too"));
  const FindResult twice = SearchLibrary("TWICE", ParseFindWords("xmodem"));
  ASSERT_EQ(twice.topics.size(), 1u);
  EXPECT_EQ(twice.topics[0].description, "Hayes commands, Xmodem too");
  EXPECT_EQ(twice.topics[0].first_line, -1);
  // Words from the file and from the second description together.
  const FindResult both = SearchLibrary("TWICE", ParseFindWords("xmodem commands"));
  ASSERT_EQ(both.topics.size(), 1u);
  EXPECT_EQ(both.topics[0].first_line, 0);  // "AT commands"
  // A match in the description only opens at the start.
  const FindResult d = SearchLibrary("", ParseFindWords("setting"));
  ASSERT_EQ(d.topics.size(), 1u);
  EXPECT_EQ(d.topics[0].first_line, -1);
  // A start catalogue that cannot be read finds nothing.
  EXPECT_TRUE(SearchLibrary("NONE", ParseFindWords("zmodem")).topics.empty());
}

TEST_F(FindTest, AtMost99ResultsAndTheRestCounted) {
  std::string cat;
  for (int i = 1; i <= 98; ++i) {
    const std::string name = "T" + std::to_string(i);
    cat += Line(name, "Topic " + std::to_string(i));
    dir.Write(name + ".ANS", "common word\r\n");
  }
  dir.Write("BIG.DAT", cat + Line("*MODEMS", "more"));
  dir.Write("SETUP.ANS", "common\r\n");
  dir.Write("PROTO.ANS", "common\r\n");
  FindResult r = SearchLibrary("BIG", ParseFindWords("common"));
  EXPECT_EQ(r.topics.size(), 99u);
  EXPECT_TRUE(r.more);
  EXPECT_EQ(ResultsTable(r).EntryCount, 99);
  dir.Write("PROTO.ANS", "rare\r\n");
  r = SearchLibrary("BIG", ParseFindWords("common"));
  EXPECT_EQ(r.topics.size(), 99u);
  EXPECT_FALSE(r.more);
}

TEST_F(FindTest, NextMatchingLineWrapsToTheFirst) {
  dir.Write("N.ANS", "zmodem\r\nno\r\nZMODEM\r\nno\r\n");
  TopicLines lines;
  OpenTopicLines(dir.path() + "/N.ANS", &lines);
  const FindWords w = ParseFindWords("zmodem");
  EXPECT_EQ(NextMatchingLine(&lines, -1, w), 0);
  EXPECT_EQ(NextMatchingLine(&lines, 0, w), 2);
  EXPECT_EQ(NextMatchingLine(&lines, 2, w), 0);
  EXPECT_EQ(NextMatchingLine(&lines, 3, w), 0);
  EXPECT_EQ(NextMatchingLine(&lines, 0, ParseFindWords("none")), -1);
}

// --- The flow at the menu -------------------------------------------------

class FindFlowTest : public FindTest {
 protected:
  void SetUp() override {
    FindTest::SetUp();
    Fresh();
  }
  // Each run starts at the first page of the main catalogue.
  void Fresh() {
    LoadCatalogue("");
    Menu = MenuState();
    FirstShown = 1;
    LeaveFlag = false;
    ClearOutput();
  }
  int Run(const std::string& keys) {
    Fresh();
    return RunMenu(keys);
  }
};

TEST_F(FindFlowTest, PromptsNameTheKeyOnlyWhenTheSettingIsOn) {
  Config.FindOn = false;
  EXPECT_EQ(Run(""), kInactive);
  EXPECT_EQ(Screen().Row(22), TrimRight(CenterText("Enter your choice, or [E] to exit", 79)));
  // F without the setting is a typed number, as it always was.
  EXPECT_EQ(Run("F\r"), kInactive);
  EXPECT_TRUE(HasSent("Error in user input!"));
  EXPECT_FALSE(HasSent("Find what?"));

  Config.FindOn = true;
  EXPECT_EQ(Run(""), kInactive);
  EXPECT_EQ(Screen().Row(22),
            TrimRight(CenterText("Enter your choice, [F] to find, or [E] to exit", 79)));
}

TEST_F(FindFlowTest, AnsiCallerFindsOpensAtTheMatchAndComesBack) {
  // Down to entry 2 first: the way back must find the highlight there.
  EXPECT_EQ(Run("2fzmodem\r"), kInactive);
  auto s = Screen();
  EXPECT_EQ(s.Row(1), TrimRight(CenterText("Topics with: zmodem", 79)));
  EXPECT_EQ(s.Row(2), TrimRight(CenterText(std::string(19, '-'), 79)));
  EXPECT_EQ(s.Row(4), "  1. House rules");
  EXPECT_EQ(s.Row(5), "  2. File transfer protocols");
  EXPECT_EQ(s.Row(6), "");
  EXPECT_EQ(s.Row(22),
            TrimRight(CenterText("Enter your choice, [F] to find, or [E] to go back", 79)));
  EXPECT_EQ(s.Attr(3, 4), kBarAttr);

  // Entry 2 opens with line 41 on top, but no further than the last page
  // starts (42 lines, 21 a page: line 22), marked grey on blue.
  EXPECT_EQ(Run("2fzmodem\r2\r"), kInactive);
  s = Screen();
  EXPECT_EQ(s.Row(2), "Protocol line 22");
  EXPECT_EQ(s.Row(21), "Zmodem resumes a transfer.");
  EXPECT_EQ(s.Attr(1, 21), kBarAttr);
  EXPECT_EQ(s.Attr(1, 20), 0x03);
  EXPECT_EQ(s.Row(24), TrimRight(CenterText(
                           "Press (S) or [ESC] twice to Exit, [T] for Topics, [F] Find next", 79)));

  // F: the next line holding the word, then round to the first again.
  EXPECT_EQ(Run("2fzmodem\r2\rf"), kInactive);
  s = Screen();
  EXPECT_EQ(s.Row(22), "And zmodem is quick.");
  EXPECT_EQ(s.Attr(1, 22), kBarAttr);
  EXPECT_NE(s.Attr(1, 21), kBarAttr);

  // T back to the results, E back to the menu with the highlight on entry 2.
  EXPECT_EQ(Run("2fzmodem\r2\rffT1\rTE"), kInactive);
  s = Screen();
  EXPECT_EQ(s.Row(1), TrimRight(CenterText("Help Topics", 79)));
  EXPECT_EQ(s.Row(5), "  2. House rules");
  EXPECT_EQ(s.Attr(3, 5), kBarAttr);
  EXPECT_NE(s.Attr(3, 4), kBarAttr);
  EXPECT_FALSE(LeaveFlag);
}

TEST_F(FindFlowTest, AResultOpenedFromTheResultsOnlyHasFInTheViewer) {
  // The first result (RULES): its line 2 on top; the file fits one page.
  EXPECT_EQ(Run("fzmodem\r\r"), kInactive);
  auto s = Screen();
  EXPECT_EQ(s.Row(2), "Be kind.");
  EXPECT_EQ(s.Row(3), "No ZMODEM flames.");
  EXPECT_EQ(s.Attr(1, 3), kBarAttr);
  // From the catalogue itself: no mark, no F.
  EXPECT_EQ(Run("2\r"), kInactive);
  s = Screen();
  EXPECT_EQ(s.Row(3), "No ZMODEM flames.");
  EXPECT_NE(s.Attr(1, 3), kBarAttr);
  EXPECT_EQ(s.Row(24),
            TrimRight(CenterText("Press (S) or [ESC] twice to Exit, [T] for Topics", 79)));
}

TEST_F(FindFlowTest, NothingFoundAndEmptyAnswers) {
  EXPECT_EQ(Run("fnowhere\r"), kInactive);
  // The message on the prompt line for two seconds, then the page again.
  const size_t message = Sent().find(CenterText("Nothing found for: nowhere", 79));
  ASSERT_NE(message, std::string::npos);
  EXPECT_NE(Sent().find(CenterText("Help Topics", 79), message), std::string::npos);
  EXPECT_EQ(Screen().Row(1), TrimRight(CenterText("Help Topics", 79)));
  // Two seconds, as the menu's other messages; an empty answer waits for
  // nothing.
  int64_t start = clock.MonotonicMs();
  EXPECT_EQ(Run("fnowhere\rEY"), -1);
  EXPECT_GE(clock.MonotonicMs() - start, 2000);
  start = clock.MonotonicMs();
  EXPECT_EQ(Run("f\rEY"), -1);
  EXPECT_LT(clock.MonotonicMs() - start, 2000);

  EXPECT_EQ(Run("f\r"), kInactive);
  EXPECT_FALSE(HasSent("Nothing found"));
  // The page, and the same page again.
  EXPECT_EQ(Count(Sent(), CenterText("Help Topics", 79)), 2u);
  EXPECT_EQ(Screen().Row(1), TrimRight(CenterText("Help Topics", 79)));

  // F in the results: nothing found keeps the results; a new search
  // replaces them, and E still goes back to the catalogue.
  EXPECT_EQ(Run("fzmodem\rfnowhere\r"), kInactive);
  EXPECT_EQ(Screen().Row(1), TrimRight(CenterText("Topics with: zmodem", 79)));
  EXPECT_EQ(Run("fzmodem\rfat  Commands\r"), kInactive);
  auto s = Screen();
  EXPECT_EQ(s.Row(1), TrimRight(CenterText("Topics with: at Commands", 79)));
  EXPECT_EQ(s.Row(4), "  1. Setting up your modem");
  EXPECT_EQ(Run("fzmodem\rfat\rE"), kInactive);
  EXPECT_EQ(Screen().Row(1), TrimRight(CenterText("Help Topics", 79)));
}

// Cursor keys in the search's flow: End (ESC [ F) at the menu is no F, End in
// the form ESC O F in a result is no "find next", a cursor key in the
// question types nothing, and the results menu takes Down and Esc as the
// menu does.
TEST_F(FindFlowTest, CursorKeysAreNeverTheLettersOfTheirSequences) {
  EXPECT_EQ(Run("\x1B[F\x1BOF\x1B[1;5F"), kInactive);
  EXPECT_FALSE(HasSent("Find what?"));
  EXPECT_FALSE(HasSent("Error in user input!"));
  EXPECT_EQ(Screen().Row(1), TrimRight(CenterText("Help Topics", 79)));

  // Entry 2 of the results opens on its last page, its match marked on row
  // 21; End keeps the page and marks nothing, where F would mark row 22.
  EXPECT_EQ(Run("fzmodem\r2\r\x1BOF"), kInactive);
  auto s = Screen();
  EXPECT_EQ(s.Row(2), "Protocol line 22");
  EXPECT_NE(s.Attr(1, 21), kBarAttr);
  EXPECT_NE(s.Attr(1, 22), kBarAttr);
  EXPECT_EQ(Run("fzmodem\r2\r\x1BOF\x1BOH"), kInactive);
  EXPECT_EQ(Screen().Row(2), "Protocol line 1");

  EXPECT_EQ(Run("f\x1B[A\x1BOB\x1B[6~\r"), kInactive);
  EXPECT_TRUE(HasSent("Find what? \r\n"));
  EXPECT_FALSE(HasSent("Nothing found"));
  EXPECT_FALSE(HasSent("Find what? ["));

  EXPECT_EQ(Run("fzmodem\r\x1B[B\r"), kInactive);
  EXPECT_EQ(Screen().Row(21), "Zmodem resumes a transfer.");
  EXPECT_EQ(Run("fzmodem\r\x1B" "E"), kInactive);
  EXPECT_EQ(Screen().Row(1), TrimRight(CenterText("Help Topics", 79)));
}

TEST_F(FindFlowTest, LeavingTheDoorFromAResult) {
  EXPECT_EQ(Run("fzmodem\r\rS"), -1);
  EXPECT_TRUE(LeaveFlag);
  EXPECT_FALSE(HasSent("Are you sure"));
}

TEST_F(FindFlowTest, PlainCallerTypesTheChoices) {
  Door.AnsiGraphics = false;
  // Keys typed during ShowFile's display are read as stop keys and lost:
  // the caller answers the prompt after it.
  clock.After(1000, [this] { driver->Type("\rE\r"); });
  EXPECT_EQ(Run("F\rzmodem\r1\r"), kInactive);
  const std::string& sent = Sent();
  const std::string want[] = {
      "Enter your choice, [F] to find, [E] to exit: F\r\nFind what? zmodem\r\n",
      CenterText("Topics with: zmodem", 79),
      "  1. Welcome aboard\r\n\r\nEnter your choice, [F] to find, [E] to go back: 1\r\n",
      "Plain welcome with zmo",  // ShowFile's .ASC, from the start
      "Press (Enter) to continue:",
      "Enter your choice, [F] to find, [E] to go back: E\r\n",
      CenterText("Help Topics", 79),
      "Enter your choice, [F] to find, [E] to exit: ",
  };
  size_t at = 0;
  for (const std::string& w : want) {
    at = sent.find(w, at);
    ASSERT_NE(at, std::string::npos) << w;
  }
  EXPECT_FALSE(HasSent("Are you sure"));
  EXPECT_EQ(Run("f\rnowhere\r"), kInactive);
  EXPECT_TRUE(HasSent("Find what? nowhere\r\nNothing found for: nowhere\r\n"));
}

}  // namespace
