// The search's matcher: the visible text of a line with ANSI sequences,
// ShowFile codes and control bytes in the middle of words, case folding of
// code page 437, and several words.
#include "app/find/find_match.h"

#include <gtest/gtest.h>

namespace {

// Tables of raw lines and expected results pin down how a typed search meets a line of a topic.
// VisibleText strips the line to what the caller reads, FoldChar makes small and capital letters
// equal, and ParseFindWords splits and folds the typed words. WordsInLine brings these together
// and answers with a bit mask of the words the line holds.
TEST(VisibleText, LeavesOutWhatTheCallerDoesNotReadAsText) {
  // Some literals are split because a \x escape takes in every hex digit after it: "\x06A" would
  // be the single byte 0x6A, not Ctrl-F followed by A.
  const struct {
    const char* what;
    // Both are raw bytes compared exactly, so blanks count: ESC[3C must give three, and ESC[999C
    // stops at 80.
    std::string line, shown;
  } cases[] = {
      {"plain", "Modem speeds", "Modem speeds"},
      {"colour in a word", "Mo\x1B[1;33mdem\x1B[0m", "Modem"},
      {"private and intermediate bytes", "a\x1B[?25lb\x1B[1 qc", "abc"},
      {"cursor forward as blanks", "one\x1B[3Ctwo\x1B[Cthree", "one   two three"},
      {"other cursor moves leave one blank", "a\x1B[10;5Hb\x1B[2Ac", "a b c"},
      {"a huge move forward stays on the line", "a\x1B[999Cb", "a" + std::string(80, ' ') + "b"},
      {"two-byte escape",
       "a\x1B"
       "7b\x1B"
       "8c",
       "abc"},
      {"escape at the end", "abc\x1B", "abc"},
      {"sequence cut by the end", "abc\x1B[1;3", "abc"},
      {"a control byte ends a sequence early",
       "a\x1B[1\x01"
       "b",
       "ab"},
      {"Ctrl-F and its letter",
       "Hello \x06"
       "A, welcome",
       "Hello , welcome"},
      {"Ctrl-K colour in a word", "Mo\x0B[1Edem", "Modem"},
      {"Ctrl-K prompt number", "x\x0B]497y", "xy"},
      {"Ctrl-K letter", "up \x0BO min", "up  min"},
      {"code cut by the end", "ab\x06", "ab"},
      {"control bytes",
       "a\x01\x02\x0C"
       "b\x7F"
       "c\x07",
       "abc"},
      {"tab is a blank", "a\tb", "a b"},
      {"high letters stay", "caf\x82 \xE1", "caf\x82 \xE1"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleText(c.line), c.shown) << c.what;
  }
}

TEST(FoldChar, AsciiAndTheCodePagePairs) {
  for (int c = 'a'; c <= 'z'; ++c) EXPECT_EQ(FoldChar(c), c - 32);
  // Each row is the small letter, then its capital.
  const unsigned char pairs[][2] = {{0x82, 0x90}, {0x81, 0x9A}, {0x84, 0x8E}, {0x86, 0x8F},
                                    {0x91, 0x92}, {0x87, 0x80}, {0xA4, 0xA5}, {0x94, 0x99}};
  for (const auto& p : pairs) {
    EXPECT_EQ(FoldChar(p[0]), p[1]);
    // A capital folds to itself, so folding text a second time changes nothing.
    EXPECT_EQ(FoldChar(p[1]), p[1]);
  }
  // Letters without a pair in the code page, and other bytes, stay.
  for (int c : {0x83, 0x85, 0xA0, 0xE1, 0x9B, int('['), int('@'), int('1')}) EXPECT_EQ(FoldChar(c), c);
}

TEST(ParseFindWords, WordsBetweenBlanks) {
  FindWords w = ParseFindWords("  zmodem   Resume ");
  // ASSERT stops the test here on a wrong count, before the indexing below reads past the end.
  ASSERT_EQ(w.folded.size(), 2u);
  EXPECT_EQ(w.folded[0], "ZMODEM");
  EXPECT_EQ(w.folded[1], "RESUME");
  EXPECT_EQ(w.shown, "zmodem Resume");
  // One bit a word: two words give 1 + 2 = 3.
  EXPECT_EQ(w.AllMask(), 3u);
  EXPECT_TRUE(ParseFindWords("   ").empty());
  EXPECT_TRUE(ParseFindWords("").empty());
  // Control bytes typed into the line are no part of a word.
  w = ParseFindWords(
      "a\x07"
      "b \x0C");
  ASSERT_EQ(w.folded.size(), 1u);
  EXPECT_EQ(w.shown, "ab");
}

TEST(WordsInLine, MasksOfTheWordsALineHolds) {
  const struct {
    const char* what;
    std::string typed, line;
    // Bit i stands for the i-th typed word, counted from 0: "xyz modem" against "modem" sets only
    // bit 1, which is 2, and four words found give 15.
    uint32_t mask;
  } cases[] = {
      {"substring, case-blind", "modem", "Set up your MODEMS first", 1},
      {"colour in the middle of the word", "modem", "\x1B[1mMo\x1B[33mDEM\x1B[0m", 1},
      {"ShowFile code in the middle", "modem", "mo\x0B[0Edem", 1},
      {"Ctrl-F letter in the middle", "modem",
       "mo\x06"
       "Xdem",
       1},
      {"a cursor move splits a word", "modem", "mo\x1B[Cdem", 0},
      {"small and capital e-acute", "caf\x82", "CAF\x90 au lait", 1},
      {"umlauts", "\x94l m\x81sli", "\x99L M\x9ASLI", 3},
      {"a-ring, ae, c-cedilla, n-tilde", "\x86 \x91 \x87 \xA4", "\x8F\x92\x80\xA5", 15},
      {"unpaired letters are exact", "\xA0", "\x41", 0},
      {"two of three words", "zmodem resume batch", "ZModem can resume", 3},
      {"second word only", "xyz modem", "modem", 2},
      {"no words", "", "anything", 0},
      {"empty line", "modem", "", 0},
      {"a word the stripping cuts in two is not found", "ab", "a\x1B[2Cb", 0},
  };
  // One buffer serves all cases, so text left over from an earlier line must not count as a match
  // in a later one.
  std::string scratch;
  for (const auto& c : cases) {
    EXPECT_EQ(WordsInLine(ParseFindWords(c.typed), c.line, &scratch), c.mask) << c.what;
  }
}

}  // namespace
