// TAVLIN.CFG: text lines, number tokens, defaults, errors.
#include "app/library/config.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "platform/dos/env.h"

namespace {

using app_test::AppTest;

const std::string kPaths = "C:\\BBS\\\r\nC:\\HELP\\\r\nC:\\HELP\\TEXT\\\r\nOur Help\r\nignored\r\n";

class ConfigTest : public AppTest {
 protected:
  // Reads dir/TAVLIN.CFG (the fixture's directory is the current one).
  bool Read(const std::string& contents) {
    dir.Write("TAVLIN.CFG", contents);
    return ReadConfiguration();
  }
  int FaultOf(const std::string& contents) {
    try {
      Read(contents);
    } catch (const dos::RunTimeFault& f) {
      return f.number;
    }
    return 0;
  }
};

TEST_F(ConfigTest, TextLinesAndNumbers) {
  ASSERT_TRUE(Read(kPaths + "9600\r\n11\r\n14\r\n7\r\n9\r\n15\r\nmore notes\r\n"));
  EXPECT_EQ(Config.DorinfoPath, "C:\\BBS\\");
  EXPECT_EQ(Config.CataloguePath, "C:\\HELP\\");
  EXPECT_EQ(Config.TextPath, "C:\\HELP\\TEXT\\");
  EXPECT_EQ(Config.MenuHeader, "Our Help");
  EXPECT_EQ(Config.MinScrollSpeed, 9600);
  EXPECT_EQ(Config.DescColor, 11);
  EXPECT_EQ(Config.PromptColor, 14);
  EXPECT_EQ(Config.ViewTextColor, 7);
  EXPECT_EQ(Config.UnderlineColor, 9);
  EXPECT_EQ(Config.HeaderColor, 15);
  EXPECT_NE(local.find("\xFE Getting Configuration\r\n"), std::string::npos);
}

// Lines 6-11 as number tokens: blanks and line ends before a token are
// skipped, the rest of a token's line is skipped, end of file reads 0.
TEST_F(ConfigTest, NumberTokens) {
  struct Case {
    std::string numbers;
    uint16_t speed;
    uint8_t desc, prompt, view, underline, header;
  } cases[] = {
      {"2400\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", 2400, 1, 2, 3, 4, 5},
      {"  2400 bps\r\n\t1 blue\r\n2\r\n3\r\n4\r\n5", 2400, 1, 2, 3, 4, 5},
      // A blank line shifts the values after it up; the last reads 0.
      {"2400\r\n\r\n1\r\n2\r\n3\r\n4\r\n", 2400, 1, 2, 3, 4, 0},
      {"$2580\r\n$0B\r\n$e\r\n-1\r\n+9\r\n$FF", 9600, 11, 14, 255, 9, 255},
      // Low 16 bits of the speed, low 8 bits of each colour.
      {"70000\r\n256\r\n263\r\n-256\r\n-9\r\n$1FF\r\n", 4464, 0, 7, 0, 247, 255},
      {"-1\r\n", 65535, 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0},
      {"38400\r\n3\r\n", 38400, 3, 0, 0, 0, 0},
      // Several tokens on one line: only the first counts.
      {"1 2 3\r\n4\r\n", 1, 4, 0, 0, 0, 0},
      {"9600\r\n1\x1A" "2\r\n3\r\n", 9600, 1, 0, 0, 0, 0},  // Ctrl-Z ends the file
      {"\x01\x02 9600\r\n", 9600, 0, 0, 0, 0, 0},  // control bytes are blanks here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    ASSERT_TRUE(Read(kPaths + c.numbers));
    EXPECT_EQ(Config.MinScrollSpeed, c.speed);
    EXPECT_EQ(Config.DescColor, c.desc);
    EXPECT_EQ(Config.PromptColor, c.prompt);
    EXPECT_EQ(Config.ViewTextColor, c.view);
    EXPECT_EQ(Config.UnderlineColor, c.underline);
    EXPECT_EQ(Config.HeaderColor, c.header);
  }
}

TEST_F(ConfigTest, BadNumberIsRunTimeError106) {
  for (const char* bad : {"96OO\r\n", "9600\r\n1\r\nyellow\r\n", "$\r\n", "-\r\n", "$G1\r\n",
                          "99999999999\r\n", "1.5\r\n", "\xFF\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FaultOf(kPaths + bad), 106);
  }
}

TEST_F(ConfigTest, MissingFileIsRunTimeError2) {
  EXPECT_EQ(FaultOf("unused"), 0);
  ::unlink(dir.File("TAVLIN.CFG").c_str());
  try {
    ReadConfiguration();
    FAIL() << "no run-time error";
  } catch (const dos::RunTimeFault& f) {
    EXPECT_EQ(f.number, 2);
  }
  // The message comes before the file is opened.
  EXPECT_NE(local.find("\xFE Getting Configuration"), std::string::npos);
}

// The quiet reader the checker uses: the same values as the door's reader,
// the line of every number (blank lines shift them), the number that does
// not convert, what follows the sixth number; no word on the console and no
// run-time error raised.
// After a number that does not convert the door still ends with its error
// 106, but the settings after the sixth number are read for the checker, so
// that it reads the library's files as the door would once the number is
// mended.
TEST_F(ConfigTest, SettingsAfterABadNumberAreStillReadButTheFirstFaultStays) {
  dir.Write("TAVLIN.CFG", kPaths + "9600\r\n1\r\nyellow\r\n3\r\n4\r\n5\r\n" +
                              "Library-charset = utf8\r\nFind = on\r\na note\r\n");
  ConfigurationFile file;
  EXPECT_FALSE(ReadConfigurationFile("TAVLIN.CFG", true, &file));
  EXPECT_EQ(file.Fault.number, 106);
  EXPECT_EQ(file.BadNumber, 2);
  EXPECT_EQ(file.Values.LibraryCharset, "utf8");
  EXPECT_TRUE(file.Values.FindOn);
  EXPECT_EQ(file.NotesFirstLine, 12);
  EXPECT_EQ(file.Notes,
            (std::vector<std::string>{"Library-charset = utf8", "Find = on", "a note"}));
  // The door raises the same fault from the same place.
  try {
    ReadConfiguration();
    FAIL() << "no run-time error";
  } catch (const dos::RunTimeFault& f) {
    EXPECT_EQ(f.number, 106);
    EXPECT_EQ(f.segment, file.Fault.segment);
    EXPECT_EQ(f.offset, file.Fault.offset);
  }
}

TEST_F(ConfigTest, QuietReaderKnowsTheLineOfEveryNumber) {
  struct Case {
    std::string numbers;
    int lines[kConfigNumbers];
    int bad;         // BadNumber
    int notes_from;  // NotesFirstLine
    std::vector<std::string> notes;
  } cases[] = {
      {"9600\r\n1\r\n2\r\n3\r\n4\r\n5\r\nFind = on\r\nnote", {6, 7, 8, 9, 10, 11}, -1, 12,
       {"Find = on", "note"}},
      {"9600\n\n1\n2\r\r\n3\n4\n\n\n5 white\nafter\n", {6, 8, 9, 11, 12, 15}, -1, 16, {"after"}},
      {"  9600 bps\r\n1 2\r\n3\r\n4\r\n5\r\n6", {6, 7, 8, 9, 10, 11}, -1, 12, {}},
      {"9600\r\n1\r\n", {6, 7, 0, 0, 0, 0}, -1, 8, {}},  // ends early: no notes
      // The numbers after a bad one are read on, for the checker.
      {"9600\r\n1\r\n\r\nyellow\r\n4\r\n", {6, 7, 9, 10, 0, 0}, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    dir.Write("TAVLIN.CFG", kPaths + c.numbers);
    local.clear();
    ConfigurationFile file;
    EXPECT_EQ(ReadConfigurationFile("TAVLIN.CFG", true, &file), c.bad < 0);
    EXPECT_EQ(local, "");
    for (int i = 0; i < kConfigNumbers; ++i) EXPECT_EQ(file.Numbers[i].Line, c.lines[i]) << i;
    EXPECT_EQ(file.BadNumber, c.bad);
    if (c.bad >= 0) {
      EXPECT_EQ(file.Fault.number, 106);
      EXPECT_EQ(file.Numbers[c.bad].Token, "yellow");
      continue;
    }
    EXPECT_EQ(file.NotesFirstLine, c.notes_from);
    EXPECT_EQ(file.Notes, c.notes);
    // The door's reader gives the same values.
    ASSERT_TRUE(Read(kPaths + c.numbers));
    EXPECT_EQ(Config.MinScrollSpeed, file.Values.MinScrollSpeed);
    EXPECT_EQ(Config.HeaderColor, file.Values.HeaderColor);
    EXPECT_EQ(Config.TextPath, file.Values.TextPath);
  }
  ::unlink(dir.File("TAVLIN.CFG").c_str());
  ConfigurationFile missing;
  EXPECT_FALSE(ReadConfigurationFile("TAVLIN.CFG", true, &missing));
  EXPECT_FALSE(missing.Opened);
  EXPECT_EQ(missing.Fault.number, 2);
}

// The door's reader raises the quiet reader's fault as it was raised, so
// the error report shows the same place.
TEST_F(ConfigTest, TheDoorRaisesTheFaultFromWhereItWasRaised) {
  dir.Write("TAVLIN.CFG", kPaths + "x\r\n");
  ConfigurationFile file;
  ReadConfigurationFile("TAVLIN.CFG", false, &file);
  try {
    ReadConfiguration();
    FAIL() << "no run-time error";
  } catch (const dos::RunTimeFault& f) {
    EXPECT_EQ(f.number, 106);
    EXPECT_EQ(f.segment, file.Fault.segment);
    EXPECT_EQ(f.offset, file.Fault.offset);
    EXPECT_EQ(f.segment, dos::SourceFileNumber("app/config.cc"));
  }
}

TEST_F(ConfigTest, DefaultsAndMissingPaths) {
  struct Case {
    std::string contents;
    bool complete;
    const char* header;
  } cases[] = {
      {"C:\\BBS\\\r\nC:\\HELP\\\r\nC:\\TEXT\\\r\n", true, "Tavlin!"},
      {"\r\nhelp/\r\ntext/", true, "Tavlin!"},
      {"C:\\BBS\\\r\n\r\nC:\\TEXT\\\r\nHeader\r\n", false, "Header"},
      {"C:\\BBS\\\r\nC:\\HELP\\\r\n\r\nHeader\r\n", false, "Header"},
      {"C:\\BBS\\\r\nC:\\HELP\\", false, "Tavlin!"},
      {"", false, "Tavlin!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    Config.MinScrollSpeed = 1;
    Config.HeaderColor = 1;
    EXPECT_EQ(Read(c.contents), c.complete);
    EXPECT_EQ(Config.MenuHeader, c.header);
    EXPECT_EQ(Config.MinScrollSpeed, 0);
    EXPECT_EQ(Config.HeaderColor, 0);
  }
  ASSERT_TRUE(Read("\r\nhelp/\r\ntext/"));
  EXPECT_EQ(Config.DorinfoPath, "");
}

TEST_F(ConfigTest, LongLinesKeepTheirFirst128Characters) {
  const std::string long_path = "C:\\" + std::string(200, 'P');
  ASSERT_TRUE(Read("C:\\BBS\\\r\n" + long_path + "\r\nC:\\TEXT\\\r\n" + std::string(130, 'H') +
                   "\r\nline 5\r\n300\r\n"));
  EXPECT_EQ(Config.CataloguePath, long_path.substr(0, 128));
  EXPECT_EQ(Config.TextPath, "C:\\TEXT\\");
  EXPECT_EQ(Config.MenuHeader, std::string(128, 'H'));
  EXPECT_EQ(Config.MinScrollSpeed, 300);
}

TEST_F(ConfigTest, LineEndsOfEveryKind) {
  ASSERT_TRUE(Read("a\nb\rc\r\nd\n\n12\r13\n"));
  EXPECT_EQ(Config.CataloguePath, "b");
  EXPECT_EQ(Config.TextPath, "c");
  EXPECT_EQ(Config.MenuHeader, "d");
  EXPECT_EQ(Config.MinScrollSpeed, 12);
  EXPECT_EQ(Config.DescColor, 13);
}

}  // namespace
