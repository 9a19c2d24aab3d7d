// Byte views of the exit-information record: little-endian widths and signs,
// and length-byte texts that never reach past their field.
#include "kit/bbs/exit_info.h"

#include <gtest/gtest.h>

namespace {

TEST(ExitInfoViews, IntegersAreLittleEndianWithTheirSigns) {
  ExitInfo r;
  const uint8_t bytes[] = {0xFE, 0xFF, 0xFF, 0x7F};
  std::copy(bytes, bytes + 4, r.bytes + 2);
  EXPECT_EQ(GetWord(r.bytes, 2), 0xFFFE);
  EXPECT_EQ(GetSignedWord(r.bytes, 2), -2);
  EXPECT_EQ(GetLong(r.bytes, 2), 0x7FFFFFFE);
  EXPECT_EQ(TotalCallsOf(r), 0x7FFFFFFE);
  r.bytes[5] = 0x80;
  EXPECT_EQ(GetLong(r.bytes, 2), static_cast<int32_t>(0x80FFFFFEu));

  PutWord(r.bytes, exitinfo::kScreenLength, 0x0132);
  EXPECT_EQ(r.bytes[389], 0x32);
  EXPECT_EQ(r.bytes[390], 0x01);
  EXPECT_EQ(ScreenLengthOf(r), 0x0132);
  EXPECT_EQ(UserCounterOf(r, 12), 0x0132);  // the last of the thirteen counters
}

TEST(ExitInfoViews, TextsReadTheirCountedCharactersOnly) {
  ExitInfo r;
  const char name[] =
      "\x04"
      "AnnXYZ";
  std::copy(name, name + 7, r.bytes + exitinfo::kCallerName);
  EXPECT_EQ(CallerNameOf(r),
            "Ann"
            "X");
  r.bytes[exitinfo::kCallerName] = 0;
  EXPECT_EQ(CallerNameOf(r), "");
  // A damaged length byte is cut to the field's capacity.
  r.bytes[exitinfo::kLastCallTime] = 255;
  EXPECT_EQ(GetText(r.bytes, exitinfo::kLastCallTime, 5).size(), 5u);
  // The last text of the record reads within the record.
  r.bytes[exitinfo::kSubscriptionDate] = 200;
  EXPECT_EQ(GetText(r.bytes, exitinfo::kSubscriptionDate, 8).size(), 8u);
}

TEST(ExitInfoViews, CopyTextKeepsTheTargetsUnusedBytes) {
  uint8_t from[10] = {3, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
  uint8_t to[10];
  std::fill(to, to + 10, 0xEE);
  CopyText(from, 0, to, 0, 5);
  const uint8_t want[10] = {3, 'a', 'b', 'c', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_TRUE(std::equal(to, to + 10, want));

  from[0] = 9;  // longer than the target: cut to its capacity
  CopyText(from, 0, to, 0, 5);
  const uint8_t cut[10] = {5, 'a', 'b', 'c', 'd', 'e', 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_TRUE(std::equal(to, to + 10, cut));
}

}  // namespace
