// The escape-sequence grammar after ESC: where a sequence ends, the Linux
// console's ESC [ [ A, the 16-byte bound, and the bytes that break one off.
#include "platform/pc/escape_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Reader = pc::EscapeSequenceReader;
using Step = Reader::Step;

// Feeds bytes until the reader stops taking them: the step that ended it, the
// bytes taken, and the sequence it holds.
struct Outcome {
  Step step = Step::kMore;
  size_t taken = 0;
  std::string sequence;
};

Outcome Read(const std::string& bytes) {
  Reader reader;
  reader.Start();
  Outcome o;
  for (char c : bytes) {
    o.step = reader.Take(static_cast<uint8_t>(c));
    EXPECT_LE(reader.Held(), Reader::kMaxSequence);
    if (o.step == Step::kMore || o.step == Step::kComplete) ++o.taken;
    if (o.step != Step::kMore) break;
  }
  o.sequence = reader.Sequence();
  return o;
}

TEST(EscapeSequence, WhereASequenceEnds) {
  const struct {
    const char* name;
    std::string bytes;  // after the ESC
    Step step;
    size_t taken;
    std::string sequence;
  } cases[] = {
      {"CSI letter", "[Axyz", Step::kComplete, 2, "[A"},
      {"SS3 letter", "OBx", Step::kComplete, 2, "OB"},
      {"parameters", "[1;5Ax", Step::kComplete, 5, "[1;5A"},
      {"tilde", "[6~x", Step::kComplete, 3, "[6~"},
      {"SyncTERM", "[V", Step::kComplete, 2, "[V"},
      {"Linux console F1 is one key", "[[AB", Step::kComplete, 3, "[[A"},
      {"intermediate and private marker", "[?1 qx", Step::kComplete, 5, "[?1 q"},
      {"SS3 with parameters", "O5Px", Step::kComplete, 3, "O5P"},
      {"no introducer: E", "E", Step::kNoSequence, 0, ""},
      {"no introducer: ESC", "\x1B", Step::kNoSequence, 0, ""},
      {"no introducer: a digit", "8", Step::kNoSequence, 0, ""},
      {"a control breaks it", "[1;\r", Step::kBroken, 3, ""},
      {"ESC breaks it", "[1\x1B[A", Step::kBroken, 2, ""},
      {"DEL breaks it", "O\x7F", Step::kBroken, 1, ""},
      {"a high byte breaks it", "[2\xE9", Step::kBroken, 2, ""},
      {"a control after the introducer", "[\b", Step::kBroken, 1, ""},
  };
  for (const auto& c : cases) {
    const Outcome o = Read(c.bytes);
    EXPECT_EQ(o.step, c.step) << c.name;
    EXPECT_EQ(o.taken, c.taken) << c.name;
    if (c.step == Step::kComplete) {
      EXPECT_EQ(o.sequence, c.sequence) << c.name;
    }
  }
}

// Sixteen bytes, the ESC counted, is the longest sequence; the rest of a
// longer one is read to its final byte and dropped, and a control still
// breaks it off.
TEST(EscapeSequence, SixteenBytesAtMost) {
  const std::string longest = "[" + std::string(13, '1') + "~";  // 15 + ESC
  Outcome o = Read(longest + "x");
  EXPECT_EQ(o.step, Step::kComplete);
  EXPECT_EQ(o.sequence, longest);

  const std::string overlong = "[" + std::string(14, '1') + "~";
  o = Read(overlong + "x");
  EXPECT_EQ(o.step, Step::kComplete);
  EXPECT_EQ(o.taken, overlong.size());
  EXPECT_EQ(o.sequence, "");

  o = Read("[" + std::string(200, ';') + "A");
  EXPECT_EQ(o.step, Step::kComplete);
  EXPECT_EQ(o.sequence, "");

  o = Read("[" + std::string(40, '2') + "\r");
  EXPECT_EQ(o.step, Step::kBroken);
  EXPECT_EQ(o.taken, 41u);
}

TEST(EscapeSequence, HeldCountsTheEscAndStartBeginsAfresh) {
  Reader reader;
  EXPECT_EQ(reader.Held(), 0u);
  reader.Start();
  EXPECT_EQ(reader.Held(), 1u);
  EXPECT_EQ(reader.Take('['), Step::kMore);
  EXPECT_EQ(reader.Take('5'), Step::kMore);
  EXPECT_EQ(reader.Held(), 3u);
  reader.Start();
  EXPECT_EQ(reader.Take('O'), Step::kMore);
  EXPECT_EQ(reader.Take('H'), Step::kComplete);
  EXPECT_EQ(reader.Sequence(), "OH");
  EXPECT_EQ(reader.Held(), 0u);
  EXPECT_FALSE(reader.Active());
}

}  // namespace
