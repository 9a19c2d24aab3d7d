// ShowFile's codes: every Ctrl-F and Ctrl-K letter against a known
// exit-information record (read again from EXITINFO.BBS), the "N/A" rules
// while the record is not read, the prompt numbers, the colour code and
// SetHexColor, and codes cut off by the end of the line.
#include <gtest/gtest.h>

#include "console_fixture.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/show_file.h"
#include "kit/terminal/output.h"
#include "platform/dos/exit.h"

namespace console_test {
namespace {

constexpr char kCtrlF = 6;
constexpr char kCtrlK = 11;

struct CodeCase {
  char letter;
  const char* with_record;  // ReadExitInfo set
  const char* without;      // ReadExitInfo clear
};

class ShowFileCodesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Door.UserName = "JOHN SMITH";
    Door.UserFirstName = "JOHN";
    Door.UserCity = "SPRINGFIELD";
    Door.BaudText = "38400 BAUD,N,8,1";
    Door.TimeLeft = 42;
    Door.UserFlags[1] = "X-------";
    Door.UserFlags[2] = "-X------";
    Door.UserFlags[3] = "--X-----";
    Door.UserFlags[4] = "---X----";
    WriteExitInfo(Record());
  }

  static ExitInfo Record() {
    ExitInfo r;
    PutLong32(r, 2, 70000);
    PutString(r, 319, "555-1234");
    PutString(r, 332, "555-9876");
    PutString(r, 345, "21:45");
    PutString(r, 351, "03-01-24");
    PutByte(r, 360, 0x44);  // bits 2 and 6
    PutWord16(r, 365, 65535);
    PutWord16(r, 369, 12);
    PutWord16(r, 371, 345);
    PutWord16(r, 373, 100);
    PutWord16(r, 375, 77);
    PutWord16(r, 377, 3);
    PutWord16(r, 379, 4);
    PutWord16(r, 381, 50);
    PutWord16(r, 383, 60);
    PutWord16(r, 387, 0xFFFE);  // -2 minutes used
    PutWord16(r, 389, 24);
    PutByte(r, 392, 0x01);
    PutWord16(r, 449, 9);
    PutString(r, 929, "Jay");
    PutString(r, 1046, "01-01-90");
    PutString(r, 1080, "07-04-70");
    PutString(r, 1089, "12-31-99");
    PutByte(r, 1102, 3);
    return r;
  }

  // What the caller receives for a one-line file.
  std::string Show(const std::string& line) {
    WriteFile("CODE.ASC", line + "\r\n");
    driver->sent.clear();
    ShowFile(0, 0, 0, "code", dir);
    return Sent();
  }

  // Each code letter after `ctrl` shows its value with the record read, and
  // its other value without it.
  template <size_t N>
  void ExpectCodes(char ctrl, const char* name, const CodeCase (&cases)[N]) {
    for (const CodeCase& c : cases) {
      Door.ReadExitInfo = true;
      EXPECT_EQ(Show(std::string("[") + ctrl + c.letter + "]"),
                std::string("[") + c.with_record + "]\r\n")
          << name << " " << c.letter;
      Door.ReadExitInfo = false;
      EXPECT_EQ(Show(std::string("[") + ctrl + c.letter + "]"),
                std::string("[") + c.without + "]\r\n")
          << name << " " << c.letter << " without the record";
    }
  }
};

TEST_F(ShowFileCodesTest, CtrlFLetters) {
  const CodeCase cases[] = {
      {'A', "John Smith", "John Smith"},
      {'B', "Springfield", "Springfield"},
      {'C', "Hidden", "Hidden"},
      {'D', "555-1234", "N/A"},
      {'E', "555-9876", "N/A"},
      {'F', "03-01-24", "N/A"},
      {'G', "21:45", "N/A"},
      {'H', "X-------", "N/A"},
      {'I', "-X------", "N/A"},
      {'J', "--X-----", "N/A"},
      {'K', "---X----", "N/A"},
      {'L', "65535", "N/A"},
      {'M', "12", "N/A"},
      {'N', "345", "N/A"},
      {'O', "100", "N/A"},
      {'P', "77", "N/A"},
      {'Q', "3", "N/A"},
      {'R', "50", "N/A"},
      {'S', "4", "N/A"},
      {'T', "60", "N/A"},
      {'U', "-2", "N/A"},
      {'V', "24", "N/A"},
      {'W', "John", "John"},
      {'X', "NO", "NO"},
      {'Y', "YES", "N/A"},
      {'Z', "NO", "N/A"},
      {'0', "YES", "N/A"},
      {'1', "NO", "N/A"},
      {'2', "YES", "N/A"},
      {'3', "Jay", "N/A"},
      {'4', "01-01-90", "N/A"},
      {'5', "07-04-70", "N/A"},
      {'6', "12-31-99", "N/A"},
      {'<', "DD-Mmm-YY", "N/A"},
      {'?', "N/A", "N/A"},
      {'a', "N/A", "N/A"},
  };
  ExpectCodes(kCtrlF, "Ctrl-F", cases);
}

TEST_F(ShowFileCodesTest, CtrlKLetters) {
  const CodeCase cases[] = {
      {'A', "70000", "N/A"},
      {'B', "N/A", "N/A"},
      {'C', "N/A", "N/A"},
      {'D', "N/A", "N/A"},
      {'E', "N/A", "N/A"},
      {'F', "9", "N/A"},
      {'G', "N/A", "N/A"},
      {'H', "N/A", "N/A"},
      {'I', "12:00:30", "12:00:30"},
      {'J', "03-14-24", "03-14-24"},
      {'K', "N/A", "N/A"},
      {'L', "0", "0"},
      {'M', "-2", "N/A"},
      {'N', "0", "0"},
      {'O', "42", "42"},
      {'P', "0", "0"},
      {'Q', "N/A", "N/A"},
      {'R', "38400", "38400"},
      {'S', "4", "N/A"},
      {'T', "60", "N/A"},
      {'U', "-2", "N/A"},
      {'V', "24", "N/A"},
      {'W', "JOHN", "JOHN"},
      {'X', "NO", "NO"},
      {'Y', "YES", "N/A"},
      {'Z', "NO", "N/A"},
      {'0', "YES", "N/A"},
      {'1', "NO", "N/A"},
      {'2', "YES", "N/A"},
      {'3', "N/A", "N/A"},
  };
  ExpectCodes(kCtrlK, "Ctrl-K", cases);
}

TEST_F(ShowFileCodesTest, ValuesFollowTheDoorState) {
  Door.AnsiGraphics = true;
  Door.TimeLeft = -3;
  Door.BaudText = "LOCAL";  // no blank: no speed
  WriteFile("CODE.ASC", std::string("\x06X|\x0BO|\x0BR|") + "\r\n");
  ShowFile(0, 0, 0, "code", dir);
  EXPECT_EQ(Sent(), "YES|-3||\r\n");
  // Ctrl-K R takes the speed as start-up does: up to a blank or a comma.
  for (const char* baud : {"57600", "57600,N,8,1", "$E100 BAUD"}) {
    Door.BaudText = baud;
    driver->sent.clear();
    ShowFile(0, 0, 0, "code", dir);
    EXPECT_EQ(Sent(), "YES|-3|57600|\r\n") << baud;
  }
  // A text that is no number: up to its first blank.
  Door.BaudText = "LOCAL MODE";
  driver->sent.clear();
  ShowFile(0, 0, 0, "code", dir);
  EXPECT_EQ(Sent(), "YES|-3|LOCAL|\r\n");
}

TEST_F(ShowFileCodesTest, DateFormatPatterns) {
  const char* patterns[] = {"DD-MM-YY ", "MM-DD-YY ", "YY-MM-DD ", "DD-Mmm-YY", "", ""};
  for (int format = 0; format < 6; ++format) {
    ExitInfo r = Record();
    PutByte(r, 1102, static_cast<uint8_t>(format == 5 ? 255 : format));
    WriteExitInfo(r);
    EXPECT_EQ(Show(std::string("<") + kCtrlF + "<>"), std::string("<") + patterns[format] + ">\r\n")
        << format;
  }
}

TEST_F(ShowFileCodesTest, TheRecordIsReadAgainFromTheFileAtEveryCall) {
  ExitInfo changed = Record();
  PutString(changed, 319, "999-0000");
  WriteExitInfo(changed);
  EXPECT_EQ(Show(std::string(1, kCtrlF) + "D"), "999-0000\r\n");
  EXPECT_EQ(Door.ExitInfoRecord.bytes[320], '9');
}

TEST_F(ShowFileCodesTest, TheRecordIsReadAgainUnderTheSpellingReadAtStart) {
  // A stale exitinfo.bbs of another set-up beside the BBS's EXITINFO.BBS:
  // the spelling the drop-file reader kept is the one read again.
  ExitInfo stale = Record();
  PutString(stale, 319, "000-STALE");
  WriteFile("exitinfo.bbs", std::string(stale.bytes, stale.bytes + kExitInfoSize));
  Door.ExitInfoPath = dir + "/EXITINFO.BBS";
  EXPECT_EQ(Show(std::string(1, kCtrlF) + "D"), "555-1234\r\n");
  Door.ExitInfoPath = dir + "/exitinfo.bbs";
  EXPECT_EQ(Show(std::string(1, kCtrlF) + "D"), "000-STALE\r\n");
}

TEST_F(ShowFileCodesTest, AMissingExitInfoEndsTheDoorWithCode5) {
  std::filesystem::remove(dir + "/EXITINFO.BBS");
  WriteFile("CODE.ASC", "text\r\n");
  EXPECT_EQ(HaltCode([&] { ShowFile(0, 0, 0, "code", dir); }), 5);
  EXPECT_EQ(Sent(), "");

  Door.ReadExitInfo = false;  // not looked for when it is not read
  EXPECT_EQ(HaltCode([&] { ShowFile(0, 0, 0, "code", dir); }), -1);
  EXPECT_EQ(Sent(), "text\r\n");
}

TEST_F(ShowFileCodesTest, PromptNumbers) {
  struct Case {
    std::string after, shown;
  };
  const Case cases[] = {
      {"497|", "***MESSAGE*** from|"},
      {"496|", "on node|"},
      {"258|", "Press (RETURN) to continue:|"},
      {"123|", "123|"},  // another number shows its digits once
      {"4971", "***MESSAGE*** from1"},
      {"49", "49"},  // cut short by the end of the line
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(std::string(1, kCtrlK) + "]" + c.after), c.shown + "\r\n") << c.after;
  }
}

TEST_F(ShowFileCodesTest, CodesCutOffByTheEndOfTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("a") + kCtrlF, "aN/A"},      {std::string("a") + kCtrlK, "aN/A"},
      {std::string("a") + kCtrlK + "[", "a"},   {std::string("a") + kCtrlK + "[1", "a"},
      {std::string(1, kCtrlF) + kCtrlF, "N/A"},  // the second Ctrl-F is the letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(c.first), c.second + "\r\n");
  }
  // The next line is processed on its own.
  WriteFile("CODE.ASC", std::string("x") + kCtrlF + "\r\nAB\r\n");
  driver->sent.clear();
  ShowFile(0, 0, 0, "code", dir);
  EXPECT_EQ(Sent(), "xN/A\r\nAB\r\n");
}

// The length of a code as the search leaves it out, which is how far
// ShowFile moves over it: the cases above once more, and plain characters.
TEST(ShowFileCodeLength, AsShowFileReadsTheCodes) {
  const std::string f(1, kCtrlF), k(1, kCtrlK);
  const struct {
    std::string line;
    size_t p, length;
  } cases[] = {
      {f + "A rest", 0, 2}, {k + "O", 0, 2},  {k + "]497x", 0, 5}, {k + "]49", 0, 4},
      {k + "[1Ex", 0, 4},   {k + "[1", 0, 3}, {k + "[", 0, 2},     {"a" + f, 1, 1},
      {"a" + k, 1, 1},      {f + f, 0, 2},    {"plain", 0, 0},     {"\x1B[0m", 0, 0},
      {"", 0, 0},           {"ab", 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowFileCodeLength(c.line, c.p), c.length) << c.line;
  }
}

TEST_F(ShowFileCodesTest, ALongValueIsCutToEightyCharactersAndKeepsItsLineEnd) {
  Door.UserCity = std::string(100, 'c');
  EXPECT_EQ(Show(std::string(1, kCtrlF) + "B"), "C" + std::string(79, 'c') + "\r\n");
}

// Several rows of the control table can act at one position: each row
// looks at the character at the current position, which a Ctrl-F or Ctrl-K
// before it may have moved on. The effects happen while the position is
// worked on; the piece goes out afterwards.
TEST_F(ShowFileCodesTest, LaterRowsActOnTheCharacterACodeMovedTo) {
  struct Case {
    std::string line, sent;
    int64_t waited_ms;
  };
  const Case cases[] = {
      // The ESC is Ctrl-F's letter, and still an ESC for the row after.
      {std::string(1, kCtrlF) + "\x1B[2Jx", "\fN/Ax\r\n", 0},
      // The Ctrl-K row comes after the Ctrl-F row and takes the next letter.
      {std::string(1, kCtrlF) + kCtrlK + "W", "N/AJOHN\r\n", 0},
      // A Ctrl-W taken as a letter meets only the second Ctrl-W row.
      {std::string(1, kCtrlF) + "\x17x", "N/Ax\r\n", 1000},
      // The Ctrl-F row was passed already: the Ctrl-F after a Ctrl-K is only
      // a letter, and the "A" after it is text.
      {std::string(1, kCtrlK) + kCtrlF + "A", "N/AA\r\n", 0},
      // A Ctrl-W by itself meets both of its rows.
      {std::string("\x17") + kCtrlF + "A", "John Smith\r\n", 2000},
  };
  for (const Case& c : cases) {
    const int64_t start = clock.MonotonicMs();
    EXPECT_EQ(Show(c.line), c.sent) << testing::PrintToString(c.line);
    const int64_t waited = clock.MonotonicMs() - start;
    EXPECT_GE(waited, c.waited_ms) << testing::PrintToString(c.line);
    EXPECT_LT(waited, c.waited_ms + 1000) << testing::PrintToString(c.line);
  }
}

TEST_F(ShowFileCodesTest, TotalCallsIsSignedAndWordsAreUnsigned) {
  struct Case {
    uint32_t total_calls;
    uint16_t credit, minutes;
    std::string sent;
  };
  const Case cases[] = {
      {0xFFFFFFFFu, 0x8000, 0x8000, "-1|32768|-32768|-32768"},
      {0x80000000u, 0xFFFF, 0x7FFF, "-2147483648|65535|32767|32767"},
  };
  for (const Case& c : cases) {
    ExitInfo r = Record();
    PutLong32(r, 2, c.total_calls);
    PutWord16(r, 365, c.credit);
    PutWord16(r, 387, c.minutes);
    WriteExitInfo(r);
    EXPECT_EQ(Show(std::string(1, kCtrlK) + "A|" + kCtrlF + "L|" + kCtrlF + "U|" + kCtrlK + "M"),
              c.sent + "\r\n");
  }
}

TEST_F(ShowFileCodesTest, DamagedTextLengthsNeverReadPastTheirFields) {
  ExitInfo r = Record();
  PutString(r, 319, "555-1234");
  PutByte(r, 319, 255);  // data phone: 12 characters at most, not the voice phone after it
  PutString(r, 345, "21:45");
  PutByte(r, 345, 200);  // last call time: 5 characters
  WriteExitInfo(r);
  const std::string shown = Show(std::string(1, kCtrlF) + "D|" + kCtrlF + "G");
  EXPECT_EQ(shown, std::string("555-1234\0\0\0\0|21:45\r\n", 20));
}

TEST_F(ShowFileCodesTest, AShortExitInfoEndsTheDoorWithAReadError) {
  WriteFile("EXITINFO.BBS", std::string(1000, '\0'));
  WriteFile("CODE.ASC", "text\r\n");
  int number = 0;
  try {
    ShowFile(0, 0, 0, "code", dir);
  } catch (const dos::RunTimeFault& f) {
    number = f.number;
  }
  EXPECT_EQ(number, 100);
  EXPECT_EQ(Sent(), "");
}

struct HexCase {
  const char* digits;
  uint8_t background, foreground, blink;
};

TEST_F(ShowFileCodesTest, ColourCodeSetsTheColourForAnsiCallers) {
  Door.AnsiGraphics = true;
  const HexCase cases[] = {
      {"1E", 1, 14, 0},  // blue background, yellow
      {"9F", 1, 15, 1},  // background 9: blue with blink, white
      {"07", 0, 7, 0},
      {"4c", 4, 12, 0},  // lower-case hex digits are taken as well
  };
  for (const HexCase& c : cases) {
    Door.CurrentColor = Color();
    EXPECT_EQ(Show(std::string("a") + kCtrlK + "[" + c.digits + "b"),
              "a" + ColorSequence(c.background, c.foreground, c.blink) + "b\r\n")
        << c.digits;
    EXPECT_EQ(Door.CurrentColor.background, c.background) << c.digits;
    EXPECT_EQ(Door.CurrentColor.foreground, c.foreground) << c.digits;
    EXPECT_EQ(Door.CurrentColor.blink, c.blink) << c.digits;
  }
}

TEST_F(ShowFileCodesTest, SetHexColorKeepsTheHalfWithABadDigit) {
  Door.AnsiGraphics = true;
  const struct {
    const char* code;
    uint8_t background, foreground, blink;
  } cases[] = {
      {"G2", 5, 2, 1},   // background and blink kept
      {"3Z", 3, 11, 0},  // foreground kept
      {"", 5, 11, 1},    // nothing to take
      {"C", 4, 11, 1},
  };
  for (const auto& c : cases) {
    Door.CurrentColor.background = 5;
    Door.CurrentColor.foreground = 11;
    Door.CurrentColor.blink = 1;
    driver->sent.clear();
    SetHexColor(c.code);
    EXPECT_EQ(Door.CurrentColor.background, c.background) << c.code;
    EXPECT_EQ(Door.CurrentColor.foreground, c.foreground) << c.code;
    EXPECT_EQ(Door.CurrentColor.blink, c.blink) << c.code;
    EXPECT_EQ(Sent(), ColorSequence(c.background, c.foreground, c.blink)) << c.code;
  }
}

TEST_F(ShowFileCodesTest, ColourCodeSendsNothingWithoutAnsi) {
  EXPECT_EQ(Show(std::string("a") + kCtrlK + "[1Eb"), "ab\r\n");
  EXPECT_EQ(Door.CurrentColor.foreground, 14);  // the colour is still noted
}

TEST_F(ShowFileCodesTest, ALineEndingInACodeGetsItsLineEndAfterTheValue) {
  WriteFile("CODE.ASC", std::string("Hello ") + kCtrlF + "A\r\n" + "next" + kCtrlK + "]497\r\n");
  ShowFile(0, 0, 0, "code", dir);
  EXPECT_EQ(Sent(), "Hello John Smith\r\nnext***MESSAGE*** from\r\n");
}

// The outline a checker reads marks exactly the codes ShowFile shows as
// "N/A" with the exit-information record read, for every letter after
// Ctrl-F and Ctrl-K; their value stays out of its text, "N/A" goes in.
TEST_F(ShowFileCodesTest, OutlineMarksTheCodesThatAlwaysShowNotAvailable) {
  Door.ReadExitInfo = true;
  for (char ctrl : {kCtrlF, kCtrlK}) {
    for (int c = 0x21; c < 0x7F; ++c) {
      if (ctrl == kCtrlK && (c == '[' || c == ']')) continue;  // colour and prompt codes
      const std::string line = std::string("[") + ctrl + static_cast<char>(c) + "]";
      const bool shown_na = Show(line) == "[N/A]\r\n";
      const DisplayLineOutline outline = OutlineDisplayLine(line);
      SCOPED_TRACE(std::string(ctrl == kCtrlF ? "Ctrl-F " : "Ctrl-K ") + static_cast<char>(c));
      EXPECT_EQ(outline.NotAvailable, shown_na ? std::vector<size_t>{1} : std::vector<size_t>{});
      EXPECT_EQ(outline.Text, shown_na ? "[N/A]" : "[]");
    }
  }
}

TEST_F(ShowFileCodesTest, OutlineSendsWaitsAndClearsNothing) {
  struct Case {
    std::string line;
    std::string text;
    std::vector<size_t> not_available;
  } cases[] = {
      // Waits, paging switches, clears and the colour code give nothing.
      {std::string("a\x01") + "b\x17\x04\x05\x0c" + kCtrlK + "[1Ec\x1B[2Jd", "abcd", {}},
      // Other ANSI sequences pass; prompts give their text.
      {std::string("\x1B[1;33m") + kCtrlK + "]497!", "\x1B[1;33m***MESSAGE*** from!", {}},
      // Codes cut off by the end of the line.
      {std::string("x") + kCtrlF, "xN/A", {1}},
      {std::string("x") + kCtrlK, "xN/A", {1}},
      // A Ctrl-F whose letter is a Ctrl-K: the Ctrl-F shows N/A, the Ctrl-K
      // then takes the next letter.
      {std::string(1, kCtrlF) + kCtrlK + "B" + kCtrlF + "A", "N/AN/A", {0, 1}},
  };
  for (const Case& c : cases) {
    driver->sent.clear();
    const DisplayLineOutline outline = OutlineDisplayLine(c.line);
    EXPECT_EQ(outline.Text, c.text);
    EXPECT_EQ(outline.NotAvailable, c.not_available);
    EXPECT_EQ(Sent(), "");
  }
}

TEST_F(ShowFileCodesTest, DisplayFileNameIsTheNameShowFileOpens) {
  WriteFile("HELP.ANS", "x");
  bool ansi = true;
  EXPECT_EQ(DisplayFileName("help", dir, false, &ansi), UpperText(dir) + "/HELP.ASC");
  EXPECT_FALSE(ansi);
  EXPECT_EQ(DisplayFileName("help", dir, true, &ansi), UpperText(dir) + "/HELP.ANS");
  EXPECT_TRUE(ansi);
  EXPECT_EQ(DisplayFileName("rules.txt", "", true, &ansi), "RULES.TXT");
  EXPECT_FALSE(ansi);
}

}  // namespace
}  // namespace console_test
