// The viewer's line index reads the same lines as reading the file as text
// from its start, whatever the line ends, and any line at the same cost.
#include "app/library/line_index.h"

#include <gtest/gtest.h>

#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> ReadAsText(const std::string& path) {
  std::vector<std::string> lines;
  auto file = dos::TextReader::Open(path);
  while (!file->Eof()) lines.push_back(file->ReadLine(255));
  file->Close();
  return lines;
}

TEST(LineIndex, SameLinesAsTextReading) {
  const std::string long_line(300, 'L');
  const std::string cases[] = {
      "",
      "one",
      "one\r\ntwo\r\n",
      "one\ntwo\rthree\r\nfour",
      "\r\n\r\n\r\n",
      "a\r\r\nb\n\rc",
      "\r",
      "\n\n",
      "before\x1A" "after\r\n",
      "\x1A",
      "cr then eof\r",
      "cr then ctrl-z\r\x1A\n",
      long_line + "\r\nnext\r\n" + long_line,
      std::string("nul\0byte\r\n\xFF\xFE high\r\n", 19),
  };
  TempDir dir;
  for (const std::string& contents : cases) {
    SCOPED_TRACE(contents);
    dir.Write("T", contents);
    const std::vector<std::string> want = ReadAsText(dir.File("T"));
    TopicLines lines;
    OpenTopicLines(dir.File("T"), &lines);
    ASSERT_EQ(LineCount(lines), static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(ReadLineAt(&lines, i), want[i]) << i;
    // Backwards, and past either end.
    for (size_t i = want.size(); i-- > 0;) EXPECT_EQ(ReadLineAt(&lines, i), want[i]) << i;
    EXPECT_EQ(ReadLineAt(&lines, LineCount(lines)), "");
    EXPECT_EQ(ReadLineAt(&lines, -1), "");
  }
}

TEST(LineIndex, LinesAcrossBufferBoundaries) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  dir.Write("BIG", text);
  TopicLines lines;
  OpenTopicLines(dir.File("BIG"), &lines);
  ASSERT_EQ(LineCount(lines), 30000);
  for (int i : {29999, 0, 15000, 14999, 8191, 20000, 29998}) {
    EXPECT_EQ(ReadLineAt(&lines, i), "line " + std::to_string(i));
  }
  for (int i = 10000; i < 12000; ++i) ASSERT_EQ(ReadLineAt(&lines, i), "line " + std::to_string(i));
}

TEST(LineIndex, MissingFileIsRunTimeError2) {
  TempDir dir;
  TopicLines lines;
  try {
    OpenTopicLines(dir.File("NONE"), &lines);
    FAIL() << "no run-time error";
  } catch (const dos::RunTimeFault& f) {
    EXPECT_EQ(f.number, 2);
  }
}

TEST(LineIndex, FileThatShrinksAfterSizingReadsEmptyLines) {
  TempDir dir;
  dir.Write("T", "one\r\ntwo\r\nthree\r\n");
  TopicLines lines;
  OpenTopicLines(dir.File("T"), &lines);
  dir.Write("T", "one\r\n");  // truncated in place
  EXPECT_EQ(ReadLineAt(&lines, 2), "");
  EXPECT_EQ(ReadLineAt(&lines, 0), "one");
}

}  // namespace
