// The library checker run in-process on small libraries: what it says of
// TAVLIN.CFG's numbers and settings, of catalogue lines, and of topics named
// more than once or seen by both kinds of caller, with nothing shown on the
// console or sent to a caller.
#include "app/check/library_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/host/options.h"

namespace {

using app_test::AppTest;

const std::string kPaths = "bbs/\r\nhelp/\r\nhelp/topics/\r\nOur Help\r\n\r\n";
const std::string kNumbers = "9600\r\n3\r\n14\r\n7\r\n9\r\n15\r\n";

class LibraryCheckTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    for (const char* d : {"bbs", "help", "help/topics"}) mkdir(dir.File(d).c_str(), 0755);
    dir.Write("TAVLIN.CFG", kPaths + kNumbers);
    Catalogue("TAVLIN.DAT", {"WELCOME       Welcome", "*MORE         More topics"});
    Catalogue("MORE.DAT", {"MODEMS        Modems", "*TAVLIN       Back to the start"});
    for (const char* t : {"WELCOME", "MODEMS"}) Topic(t);
  }

  void Catalogue(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    dir.Write("help/" + name, text);
  }
  void Topic(const std::string& name) {
    dir.Write("help/topics/" + name + ".ANS", "\x1B[1;33m" + name + "\x1B[0m\r\n");
    dir.Write("help/topics/" + name + ".ASC", name +
                                                  " for \x06"
                                                  "A\r\n");
  }

  // The report's lines, the summary last.
  std::vector<std::string> Run(const std::vector<std::string>& args = {}, int* status = nullptr) {
    std::string out, error;
    const int s = RunLibraryCheck(args, &out, &error);
    if (status) *status = s;
    EXPECT_EQ(error, "");
    EXPECT_EQ(local, "");  // not a word on the console
    EXPECT_EQ(Sent(), "");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(out.substr(start, end - start));
    }
    return lines;
  }

  // The problem lines only.
  std::vector<std::string> Problems(const std::vector<std::string>& args = {}) {
    std::vector<std::string> lines = Run(args);
    if (!lines.empty()) lines.pop_back();
    return lines;
  }
};

TEST_F(LibraryCheckTest, ACleanLibrary) {
  int status = -1;
  EXPECT_EQ(Run({}, &status), std::vector<std::string>{
                                  "2 catalogues, 2 topics and 4 files checked: no problems found"});
  EXPECT_EQ(status, kCheckClean);
}

TEST_F(LibraryCheckTest, ConfigurationNumbersAndSettings) {
  struct Case {
    std::string numbers;
    std::vector<std::string> problems;
  } cases[] = {
      {"115200\r\n3\r\n14\r\n7\r\n9\r\n15\r\n",
       {"TAVLIN.CFG:6: speed 115200 does not fit in 16 bits: the door reads it as 49664"}},
      {"9600\r\n3\r\n\r\n-1\r\n7\r\n9\r\n$10\r\n",
       {"TAVLIN.CFG:9: colour -1 is outside 0-15 (the colour of numbers and prompts)",
        "TAVLIN.CFG:12: colour $10 is outside 0-15 (the colour of the menu header)"}},
      {"9600\r\n0\r\n14\r\n7\r\n9\r\n15\r\n",
       {"TAVLIN.CFG:7: colour 0 is black on the black background: the colour of topic "
        "descriptions cannot be seen"}},
      {"9600\r\n3\r\n14\r\n",
       {"TAVLIN.CFG: the file ends before its number for the colour of topic text: it and the "
        "numbers after it read as 0 (a colour 0 is black on black)"}},
      // Settings after the sixth number: misspelt names and values a
      // setting does not take; notes stay notes.
      {kNumbers + "Notes: Find = on turns the search on\r\nFnd = on\r\nfind = maybe\r\n"
                  "CHARSET = utf8\r\nWidth = 80\r\nCharst=auto\r\n",
       {"TAVLIN.CFG:13: 'Fnd' is no setting: did you mean 'Find'? (the door reads this line as "
        "a note)",
        "TAVLIN.CFG:14: 'maybe' is not a value of Find, which takes on or off",
        "TAVLIN.CFG:17: 'Charst' is no setting: did you mean 'Charset'? (the door reads this "
        "line as a note)"}},
      // Every number that does not convert, not only the first.
      {"9600\r\n3x\r\n14\r\nseven\r\n9\r\n15\r\n",
       {"TAVLIN.CFG:7: '3x' is not a number (the colour of topic descriptions): the door ends "
        "with run-time error 106, Bad numeric format",
        "TAVLIN.CFG:9: 'seven' is not a number (the colour of topic text): the door ends with "
        "run-time error 106, Bad numeric format"}},
      // A number line missing: the notes after line 11 are read as numbers.
      {"9600\r\n3\r\n14\r\n7\r\n9\r\nAfter line 11 the notes.\r\nMore notes.\r\n",
       {"TAVLIN.CFG:11: a number line is missing: lines 6-11 hold six numbers, but only 5 "
        "numbers come before this line, so the door reads 'After' as the colour of the menu "
        "header and the sixth number from line 11: it ends with run-time error 106, Bad numeric "
        "format"}},
      {"9600\r\n3\r\n14\r\n7\r\nNotes start here.\r\nMore notes.\r\n",
       {"TAVLIN.CFG:10: a number line is missing: lines 6-11 hold six numbers, but only 4 "
        "numbers come before this line, so the door reads 'Notes' as the colour of the dashes "
        "under the header and the sixth number from line 11: it ends with run-time error 106, "
        "Bad numeric format"}},
      // Before the sixth number a setting-shaped line is a bad number.
      {"9600\r\n3\r\nFind = on\r\n",
       {"TAVLIN.CFG:8: 'Find' is not a number (the colour of numbers and prompts): the door "
        "ends with run-time error 106, Bad numeric format"}},
  };
  for (const Case& c : cases) {
    dir.Write("TAVLIN.CFG", kPaths + c.numbers);
    EXPECT_EQ(Problems(), c.problems) << c.numbers;
  }
}

// A usage log the door could not write: a directory, a missing directory,
// not a regular file. One it can create or append to is no problem, and
// the check creates nothing.
TEST_F(LibraryCheckTest, AUsageLogThatCannotBeWritten) {
  mkdir(dir.File("logs").c_str(), 0755);
  dir.Write("logs/old.log", "");
  struct Case {
    std::string log;
    std::vector<std::string> problems;
  } cases[] = {
      {"Log = logs/usage.log", {}},
      {"Log = logs\\old.log", {}},
      {"Log = logs",
       {"TAVLIN.CFG:12: usage log 'logs' cannot be written: is a directory, not a regular "
        "file (the door takes calls but logs nothing)"}},
      {"Log = gone/usage.log",
       {"TAVLIN.CFG:12: usage log 'gone/usage.log' cannot be written: its directory gone does "
        "not exist (the door takes calls but logs nothing)"}},
      {"Log = /dev/null",
       {"TAVLIN.CFG:12: usage log '/dev/null' cannot be written: is a device, not a regular "
        "file (the door takes calls but logs nothing)"}},
      {"Log = Q:\\USAGE.LOG",
       {"TAVLIN.CFG:12: usage log 'Q:\\USAGE.LOG' cannot be written: its drive is not mapped "
        "(set VX_DRIVE_Q) (the door takes calls but logs nothing)"}},
      {"Log-names = maybe", {"TAVLIN.CFG:12: 'maybe' is not a value of Log-names, which takes on or off"}},
  };
  for (const Case& c : cases) {
    dir.Write("TAVLIN.CFG", kPaths + kNumbers + c.log + "\r\n");
    EXPECT_EQ(Problems(), c.problems) << c.log;
  }
  EXPECT_EQ(dir.Read("logs/old.log"), "");
  EXPECT_FALSE(dir.Exists("logs/usage.log"));
}

TEST_F(LibraryCheckTest, ConfigurationPaths) {
  struct Case {
    std::string paths;
    std::vector<std::string> problems;
  } cases[] = {
      {"\r\nhelp/\r\nhelp/topics/\r\n", {}},  // an empty line 1 is the root
      {"C:\\BBS\\\r\nhelp/\r\nhelp/topics/\r\n",
       {"TAVLIN.CFG:1: directory 'C:\\BBS\\' not found (drive C: stands for no directory: set "
        "VX_DRIVE_C): the door ends with exit code 6 before it reads the drop files"}},
      {"bbs\r\nhelp/\r\nhelp/topics/\r\n", {}},  // the door gives line 1 its separator
      {"bbs/\r\nhelp/\r\nhelp/topics\r\n",
       {"TAVLIN.CFG:3: 'help/topics' does not end in a separator: the door looks for topics as "
        "'help/topicsWELCOME.ANS'",
        // The viewer puts the name right after it; ShowFile adds a separator.
        "help/TAVLIN.DAT:1: no file for topic 'WELCOME' for ANSI callers: they get "
        "\"DisplayFile Error! File not Found!\" (tried 'help/topicsWELCOME', "
        "'help/topicsWELCOME.ANS' and 'help/topicsWELCOME.ASC')",
        "help/MORE.DAT:1: no file for topic 'MODEMS' for ANSI callers: they get \"DisplayFile "
        "Error! File not Found!\" (tried 'help/topicsMODEMS', 'help/topicsMODEMS.ANS' and "
        "'help/topicsMODEMS.ASC')"}},
      {"bbs/\r\nhelp/\r\n./help/topics/\r\n",
       {"TAVLIN.CFG:3: './help/topics/' holds a dot: ShowFile then adds no .ASC to a topic name, "
        "so callers without ANSI do not find the topics",
        "help/TAVLIN.DAT:1: no file for topic 'WELCOME' for callers without ANSI: they get "
        "\"ShowFile Error: missing file\" (tried './help/topics/WELCOME')",
        "help/MORE.DAT:1: no file for topic 'MODEMS' for callers without ANSI: they get "
        "\"ShowFile Error: missing file\" (tried './help/topics/MODEMS')"}},
  };
  for (const Case& c : cases) {
    dir.Write("TAVLIN.CFG", c.paths + "Header\r\n\r\n" + kNumbers);
    EXPECT_EQ(Problems(), c.problems) << c.paths;
  }
  // A drop file named with --dropfile takes the place of line 1, which is
  // then not read.
  dir.Write("TAVLIN.CFG", "nodes/1/\r\nhelp/\r\nhelp/topics/\r\nHeader\r\n\r\n" + kNumbers);
  EXPECT_EQ(Problems().size(), 1u);
  CommandOptions.DropFile = "bbs/DOOR32.SYS";
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  CommandOptions = Options();
  // So does the host's BBSDEV_DRP.
  setenv("BBSDEV_DRP", "/run/bbs/session/BBSDEV.DRP", 1);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  unsetenv("BBSDEV_DRP");
}

TEST_F(LibraryCheckTest, CatalogueLines) {
  struct Case {
    std::string line;  // the first line of TAVLIN.DAT
    std::string problem;
  } cases[] = {
      {"", "empty line: the menu lists it as an entry without a name"},
      {"              A heading",
       "no name in columns 1-12: a caller who picks this entry finds "
       "no topic"},
      {"WELCOME     --Welcome",
       "columns 13-14 are not blank: the door reads the name as "
       "'WELCOME' and the description from column 15"},
      {"WELCOME       " + std::string(66, 'd'),
       "line is 80 columns long: the menu shows only columns 15-79 of the description"},
      {"WELCOME       Caf\xC3\xA9",
       "text looks like UTF-8 (the bytes C3 A9): the caller's screen "
       "shows it as CP437 characters; add \"Library-charset = auto\" after line 11 of TAVLIN.CFG, "
        "or save it in CP437 (iconv -f UTF-8 -t CP437//TRANSLIT)"},
      {"WELCOME       " + std::string(65, 'd') + "     ", ""},  // blanks past 79 are nothing
      {"WELCOME", ""},                                          // no description
  };
  for (const Case& c : cases) {
    Catalogue("TAVLIN.DAT", {c.line, "*MORE         More topics"});
    const std::vector<std::string> expected =
        c.problem.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{"help/TAVLIN.DAT:1: " + c.problem};
    EXPECT_EQ(Problems(), expected) << c.line;
  }
  // The name a tab leaves is looked up as the door reads it, and not found.
  Catalogue("TAVLIN.DAT", {"RULES\tRules"});
  EXPECT_EQ(
      Problems()[1],
      "help/TAVLIN.DAT:1: no file for topic 'RULES\\x09Rules': ANSI callers get "
      "\"DisplayFile Error! File not Found!\" (tried 'help/topics/RULES\\x09Rules', "
      "'help/topics/RULES\\x09Rules.ANS' and 'help/topics/RULES\\x09Rules.ASC'), callers "
      "without ANSI \"ShowFile Error: missing file\" (tried 'help/topics/RULES\\x09Rules.ASC')");
}

// The menu header (line 4) is text the setting governs as much as a
// description: read as the door reads it, under each setting.
TEST_F(LibraryCheckTest, MenuHeaderInTheLibraryCharacterSet) {
  const std::string utf8_header = "Caf\xC3\xA9 help\r\n";
  struct Case {
    std::string header;
    std::string settings;  // after the sixth number
    std::vector<std::string> problems;
  } cases[] = {
      {utf8_header, "",
       {"TAVLIN.CFG:4: text looks like UTF-8 (the bytes C3 A9): the caller's screen shows it as "
        "CP437 characters; add \"Library-charset = auto\" after line 11 of TAVLIN.CFG, or save it "
        "in CP437 (iconv -f UTF-8 -t CP437//TRANSLIT)"}},
      {utf8_header, "Library-charset = auto\r\n", {}},
      {utf8_header, "Library-charset = utf8\r\n", {}},
      {"Caf\x82 help\r\n", "", {}},  // CP437 as written
      {"Caf\x82 help\r\n", "Library-charset = utf8\r\n",
       {"TAVLIN.CFG:4: byte 82 is not UTF-8: the caller sees a '?' for it (the file is read as "
        "UTF-8)"}},
      // Under auto a CP437 note elsewhere makes the file CP437: the header
      // alone is UTF-8.
      {utf8_header, "Library-charset = auto\r\nNote \xB0\r\n",
       {"TAVLIN.CFG:4: line 4 looks like UTF-8 while the rest of the file is CP437"}},
  };
  for (const Case& c : cases) {
    dir.Write("TAVLIN.CFG", "bbs/\r\nhelp/\r\nhelp/topics/\r\n" + c.header + "\r\n" + kNumbers +
                                c.settings);
    EXPECT_EQ(Problems(), c.problems) << c.header << c.settings;
  }
}

TEST_F(LibraryCheckTest, EntriesOfACatalogue) {
  // Names listed twice, case-blind, sub-catalogues included.
  Catalogue("TAVLIN.DAT", {"WELCOME       Welcome", "*MORE         More", "welcome       Again",
                           "*More         More again"});
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "help/TAVLIN.DAT:3: 'welcome' is listed twice (first on line 1)",
                            "help/TAVLIN.DAT:4: '*More' is listed twice (first on line 2)"}));

  // More than 99 lines: the first 99 are checked, the rest are left out.
  std::vector<std::string> lines;
  for (int i = 1; i <= 101; ++i) {
    const std::string name = "T" + std::to_string(i);
    Topic(name);
    lines.push_back(name + std::string(14 - name.size(), ' ') + "Topic " + std::to_string(i));
  }
  lines[100] = "MISSING       Never listed, never looked up";
  Catalogue("TAVLIN.DAT", lines);
  EXPECT_EQ(Problems(), std::vector<std::string>{"help/TAVLIN.DAT:100: more than 99 entries (101 "
                                                 "lines): the menu lists only the first 99"});
}

TEST_F(LibraryCheckTest, EachFileOnceAndForBothReadersWhenTheyShare) {
  // Two entries name the same topic; a name with an extension is one file
  // for both kinds of caller; the start topic comes from the command line.
  Catalogue("TAVLIN.DAT", {"WELCOME       Welcome", "RULES.TXT     House rules",
                           "*MORE         More", "WELCOME2      Welcome again"});
  Catalogue("MORE.DAT", {"WELCOME       Welcome from here", "RULES.TXT     Rules again"});
  dir.Write("help/topics/WELCOME2.ANS", "x\r\n");
  dir.Write("help/topics/WELCOME2.ASC", "x\r\n");
  dir.Write("help/topics/WELCOME.ASC", std::string(80, 'w') +
                                           "\r\n\x0B"
                                           "B\r\n");
  // The viewer shows the Ctrl-K B as glyphs; ShowFile shows N/A; both count
  // the long line.
  dir.Write("help/topics/RULES.TXT", std::string(81, 'r') +
                                         "\r\n\x0B"
                                         "Q\r\n");
  int status = -1;
  EXPECT_EQ(Run({"welcome2", "DEBUG", "tavlin.dat"}, &status),
            (std::vector<std::string>{
                "help/topics/WELCOME.ASC:1: line is 80 columns wide on the caller's screen (79 "
                "fit)",
                "help/topics/WELCOME.ASC:2: Ctrl-K B shows \"N/A\" whatever the drop file says",
                "help/topics/RULES.TXT:1: line is 81 columns wide on the caller's screen (79 fit)",
                "help/topics/RULES.TXT:2: Ctrl-K Q shows \"N/A\" whatever the drop file says",
                "2 catalogues, 6 topics and 5 files checked: 4 problems found"}));
  EXPECT_EQ(status, kCheckProblems);
}

TEST_F(LibraryCheckTest, TopicsNotFoundAndUnreadable) {
  dir.Write("help/topics/MODEMS.ASC", "");
  ::unlink(dir.File("help/topics/MODEMS.ASC").c_str());
  mkdir(dir.File("help/topics/MODEMS.ASC").c_str(), 0755);  // a directory where a file belongs
  ::unlink(dir.File("help/topics/WELCOME.ANS").c_str());
  ::unlink(dir.File("help/topics/WELCOME.ASC").c_str());
  EXPECT_EQ(Problems({"START"}),
            (std::vector<std::string>{
                "command line: no file for topic 'START': ANSI callers get \"DisplayFile Error! "
                "File not Found!\" (tried 'help/topics/START', 'help/topics/START.ANS' and "
                "'help/topics/START.ASC'), callers without ANSI \"ShowFile Error: missing file\" "
                "(tried 'help/topics/START.ASC')",
                "help/TAVLIN.DAT:1: no file for topic 'WELCOME': ANSI callers get \"DisplayFile "
                "Error! File not Found!\" (tried 'help/topics/WELCOME', 'help/topics/WELCOME.ANS' "
                "and 'help/topics/WELCOME.ASC'), callers without ANSI \"ShowFile Error: missing "
                "file\" (tried 'help/topics/WELCOME.ASC')",
                "help/MORE.DAT:1: no file for topic 'MODEMS' for callers without ANSI: they get "
                "\"ShowFile Error: missing file\" (tried 'help/topics/MODEMS.ASC')",
                "help/topics/MODEMS.ASC: is a directory, not a file: the door passes it over"}));
}

TEST_F(LibraryCheckTest, MissingCataloguesAndAMissingConfiguration) {
  EXPECT_EQ(Problems({"GAMES.DAT"}),
            std::vector<std::string>{
                "help/GAMES.DAT: catalogue not found: the door ends with run-time error 2 before "
                "the menu"});
  ::unlink(dir.File("TAVLIN.CFG").c_str());
  int status = -1;
  const std::vector<std::string> lines = Run({}, &status);
  ASSERT_EQ(lines.size(), 2u);
  // The directory looked in (the sample library's place depends on where
  // the program runs from: the end-to-end test looks at it).
  const std::string head = "TAVLIN.CFG: not found in " + dir.path() +
                           " (the door reads it from the directory it is started in); ";
  EXPECT_EQ(lines[0].substr(0, head.size()), head);
  EXPECT_NE(lines[0].find("sample library"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "0 catalogues, 0 topics and 0 files checked: 1 problem found");
  EXPECT_EQ(status, kCheckProblems);
}

// A second catalogue or a second topic is a usage error; DEBUG is taken as
// the door takes it, wherever it stands.
TEST_F(LibraryCheckTest, SecondArgumentOfAKind) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" : the check runs
  } cases[] = {
      {{"GAMES.DAT", "more.dat"}, "two catalogues named, 'GAMES.DAT' and 'more.dat': check one at a time"},
      {{"WELCOME", "DEBUG", "rules"}, "two topics named, 'WELCOME' and 'rules': check one at a time"},
      {{"DEBUG", "MORE.DAT", "debug", "WELCOME"}, ""},
  };
  for (const Case& c : cases) {
    std::string out, error;
    const int status = RunLibraryCheck(c.args, &out, &error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(status, *c.error ? kCheckCouldNotRun : kCheckClean) << out;
    if (*c.error) {
      EXPECT_EQ(out, "");
    }
  }
}

}  // namespace
