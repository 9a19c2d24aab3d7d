// Text helpers: tables of inputs and exact results.
#include "kit/bbs/text_utils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A capital goes only to a letter that is first in the text or directly follows a blank or hyphen;
// every other A-Z letter is lowered. An apostrophe or a digit starts no word, so "o'brien" keeps
// its small b and "3rd" its small r.
TEST(ProperCase, CapitalsOnlyAtWordStartsAfterBlankOrHyphen) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"JOHN SMITH-JONES", "John Smith-Jones"},
      {"o'brien", "O'brien"},
      {"3rd street", "3rd Street"},
      {"mary-ann o'neil", "Mary-Ann O'neil"},
      {"", ""},
      {"  a", "  A"},
      {"\xE9T\xC9", "\xE9t\xC9"},  // bytes outside A-Z/a-z are never changed
  };
  for (const Case& c : cases) EXPECT_EQ(ProperCase(c.in), c.out) << c.in;
}

TEST(Trims, RemoveBlanksOnlyAtTheirEnd) {
  EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(TrimRight("  a b  "), "  a b");
  EXPECT_EQ(TrimLeft("    "), "");
  EXPECT_EQ(TrimRight("    "), "");
  EXPECT_EQ(TrimRight("a\t"), "a\t");  // blank means character 32 only
}

// Both functions cut an overlong text to its first characters, so PadLeft("abcdef", 4) drops the
// end and not the start. A negative width gives an empty text, and a width above 255 is held to
// 255.
TEST(Pads, JustifyOrCut) {
  EXPECT_EQ(PadLeft("abc", 5), "  abc");
  EXPECT_EQ(PadLeft("abcdef", 4), "abcd");
  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  EXPECT_EQ(PadRight("abcdef", 4), "abcd");
  EXPECT_EQ(PadLeft("abc", -3), "");
  EXPECT_EQ(PadRight(std::string(300, 'x'), 300).size(), 255u);
}

// "abc" in 8 columns leaves 5 blanks: 5 / 2 = 2 go left and the remaining 3 go right. A text wider
// than the field is cut at its end.
TEST(CenterText, OddLeftoverGoesRight) {
  EXPECT_EQ(CenterText("abc", 8), "  abc   ");
  EXPECT_EQ(CenterText("abcdef", 4), "abcd");
  EXPECT_EQ(CenterText("", 3), "   ");
  EXPECT_EQ(CenterText("Tavlin!", 79).size(), 79u);
  // "Tavlin!" has 7 characters, so (79 - 7) / 2 = 36 blanks stand before it.
  EXPECT_EQ(CenterText("Tavlin!", 79).substr(0, 36), std::string(36, ' '));
}

TEST(CharStringAndLeftText, CountsAndLimits) {
  EXPECT_EQ(CharString(300, '-'), std::string(255, '-'));
  EXPECT_EQ(CharString(-1, '-'), "");
  EXPECT_EQ(CharString(0, '-'), "");
  EXPECT_EQ(LeftText("12:34:56", 5), "12:34");
  EXPECT_EQ(LeftText("ab", 5), "ab");
  EXPECT_EQ(LeftText("ab", 0), "");
}

TEST(IntToText, SignedDecimal) {
  EXPECT_EQ(IntToText(-12), "-12");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(2147483647), "2147483647");
}

// Each single blank ends a word, so two blanks in a row enclose an empty one. In "a  b" the first
// two words are "a" and the empty word, which gives "a " with the blank between them kept. A
// leading blank makes the first word empty. A count beyond the last word returns the whole text.
TEST(FirstWords, RunsOfBlanksCountAsEmptyWords) {
  struct Case {
    int count;
    const char* in;
    const char* out;
  } cases[] = {
      {2, "one two three", "one two"},
      {5, "one two", "one two"},
      {0, "one two", ""},
      {2, "a  b", "a "},
      {1, " a", ""},
      {2, " a", " a"},
      {1, "300 BAUD,N,8,1", "300"},
      {1, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstWords(c.count, c.in), c.out) << c.in;
}

TEST(AddBackslash, AppendsOnlyWhenMissing) {
  EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AddBackslash("C:"), "C:\\");
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(AddBackslash("/srv/help/"), "/srv/help/");
  EXPECT_EQ(AddBackslash("/srv/help"), "/srv/help/");
  EXPECT_EQ(AddBackslash("C:\\BBS/HELP"), "C:\\BBS/HELP\\");
}

// '[' is the character right after 'Z', so it catches a letter range that reaches one too far.
TEST(UpperAndLower, OnlyAsciiLetters) {
  EXPECT_EQ(UpperText("abc xyz 123 \xE4"), "ABC XYZ 123 \xE4");
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('['), '[');
}

// The lowest bit is the leftmost character: 0x05 has bits 0 and 2 set, hence "X-X-----".
TEST(FlagsToString, BitZeroFirst) {
  EXPECT_EQ(FlagsToString(0x05), "X-X-----");
  EXPECT_EQ(FlagsToString(0), "--------");
  EXPECT_EQ(FlagsToString(255), "XXXXXXXX");
  EXPECT_EQ(FlagsToString(0x80), "-------X");
}

// A text holding both separators gets the backslash, and so does one holding neither. AddBackslash
// shows the same choice when it appends.
TEST(DirSeparatorFor, FollowsTheText) {
  EXPECT_EQ(DirSeparatorFor("/srv/bbs"), '/');
  EXPECT_EQ(DirSeparatorFor("C:\\BBS"), '\\');
  EXPECT_EQ(DirSeparatorFor("C:\\BBS/x"), '\\');
  EXPECT_EQ(DirSeparatorFor(""), '\\');
}

// The one rule for the speed in a speed text, and its shown form.
TEST(SpeedOfBaudText, NumberUpToTheFirstBlankOrComma) {
  // A speed of -1 means that the text holds no number, which keeps it apart from a real 0, shown
  // as "0". A leading '$' marks hexadecimal: $E100 is 14 * 4096 + 256 = 57600.
  struct Case {
    const char* baud;
    int32_t speed;
    const char* shown;
  } cases[] = {
      {"38400 BAUD,N,8,1", 38400, "38400"},
      {"57600", 57600, "57600"},
      {"57600,N,8,1", 57600, "57600"},
      {"57600 BAUD,N,8,1", 57600, "57600"},
      {"115200", 115200, "115200"},
      {"0 BAUD,N,8,1", 0, "0"},
      {"$E100 BAUD", 57600, "57600"},
      {"+2400", 2400, "2400"},
      {"", -1, ""},
      {"LOCAL", -1, ""},
      {" 2400 BAUD", -1, ""},  // the number ends at the first blank
      {",2400", -1, ""},
      {"38400BAUD", -1, ""},  // not a number as a whole
      {"-300 BAUD", -1, ""},
      {"99999999999", -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpeedOfBaudText(c.baud), c.speed) << c.baud;
    EXPECT_EQ(SpeedTextOf(c.baud), c.shown) << c.baud;
  }
}

// Texts that start with a number keep the number; others show as text.
TEST(SpeedOfBaudText, ShownAndWordFormsOfTextsThatAreNoNumber) {
  // The two forms part on text without a number: "LOCAL" has no blank to end it, so the shown form
  // is empty, while the word form still gives "Local" with its case adjusted.
  struct Case {
    const char* baud;
    const char* shown;  // Ctrl-K R, sysop information screen
    const char* word;   // status line, before " Bps"
  } cases[] = {
      {"38400 BAUD,N,8,1", "38400", "38400"},
      {"57600,N,8,1", "57600", "57600"},
      {"$E100 BAUD", "57600", "57600"},
      {"LOCAL MODE", "LOCAL", "Local"},
      {"LOCAL", "", "Local"},
      {"", "", ""},
      {" 2400 BAUD", "", ""},
      {"38400BAUD x", "38400BAUD", "38400baud"},
      {"-300 BAUD", "-300", "-300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpeedShownOf(c.baud), c.shown) << c.baud;
    EXPECT_EQ(SpeedWordOf(c.baud), c.word) << c.baud;
  }
}

// Leading blanks are skipped but a trailing one makes the text invalid. Decimal input must fit a
// signed 32-bit value, while hexadecimal may fill all 32 bits, so $FFFFFFFF wraps to -1 and
// 2147483648 is refused.
TEST(ParseInteger, PascalValForms) {
  struct Case {
    const char* in;
    bool ok;
    int32_t value;
  } cases[] = {
      {"42", true, 42},
      {"  42", true, 42},
      {"-7", true, -7},
      {"+7", true, 7},
      {"$1F", true, 31},
      {"$ff", true, 255},
      {"-$10", true, -16},
      {"", false, 0},
      {"  ", false, 0},
      {"12a", false, 0},
      {"42 ", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"99999999999", false, 0},
      {"$FFFFFFFF", true, -1},
      {"70000", true, 70000},
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ParseInteger(c.in, &v), c.ok) << c.in;
    // The value is compared only on success, so these cases pin nothing about what a failed call
    // leaves in v.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.in;
    }
  }
}

TEST(TextHelpers, EveryResultIsCutAt255Characters) {
  // The cut falls inside the second word: 150 characters, a blank and 104 more make 255. In the
  // table below, PadLeft puts 297 blanks before "abc", so the cut leaves blanks alone, and
  // CenterText keeps its 148 on the left and loses only right-hand ones. A backslash added to 255
  // characters would be the 256th and is dropped.
  const std::string long_text = "a" + std::string(149, 'b') + " " + std::string(149, 'c');  // 300
  struct Case {
    const char* what;
    std::string result;
    std::string expected;
  } cases[] = {
      {"ProperCase", ProperCase(long_text),
       ("A" + std::string(149, 'b') + " C" + std::string(103, 'c'))},
      {"TrimLeft", TrimLeft("  " + long_text), long_text.substr(0, 255)},
      {"TrimRight", TrimRight(long_text + "  "), long_text.substr(0, 255)},
      {"PadLeft", PadLeft("abc", 300), std::string(255, ' ')},
      {"PadRight", PadRight("abc", 300), "abc" + std::string(252, ' ')},
      {"CenterText", CenterText("abc", 300), std::string(148, ' ') + "abc" + std::string(104, ' ')},
      {"LeftText", LeftText(long_text, 300), long_text.substr(0, 255)},
      {"FirstWords", FirstWords(2, long_text), long_text.substr(0, 255)},
      {"UpperText", UpperText(long_text), UpperText(long_text.substr(0, 255))},
      {"AddBackslash", AddBackslash(std::string(255, 'd')), std::string(255, 'd')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.size(), 255u) << c.what;
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
}

// The template argument is the capacity in characters. Assigning a shorter text replaces the whole
// value, with nothing left of the longer one.
TEST(Text, KeepsFirstNCharactersSilently) {
  Text<35> name = std::string(40, 'n');
  EXPECT_EQ(name.size(), 35u);
  name = "short";
  EXPECT_EQ(name.str(), "short");
  Text<2> node = "123";
  EXPECT_EQ(node.str(), "12");
}

}  // namespace
