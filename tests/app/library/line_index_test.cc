// The viewer's line index reads the same lines as reading the file as text
// from its start, whatever the line ends, and any line at the same cost.
#include "app/library/line_index.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "support/bytes_read.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> ReadAsText(const std::string& path) {
  std::vector<std::string> lines;
  auto file = dos::TextReader::Open(path);
  while (!file->Eof()) lines.push_back(file->ReadLine(255));
  file->Close();
  return lines;
}

// The shapes the index is tried with: the door's own, and small blocks and
// close checkpoints that put block ends and checkpoints inside every case.
const TopicIndexShape kShapes[] = {
    TopicIndexShape(),
    {1, 1, 1},
    {3, 2, 5},
    {7, 3, 64},
    {64, 1000, 2},
};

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
  for (const TopicIndexShape& shape : kShapes)
  for (const std::string& contents : cases) {
    SCOPED_TRACE(contents);
    SCOPED_TRACE("block " + std::to_string(shape.block_size) + ", every " +
                 std::to_string(shape.mark_lines) + " lines or " +
                 std::to_string(shape.mark_bytes) + " bytes");
    dir.Write("T", contents);
    const std::vector<std::string> want = ReadAsText(dir.File("T"));
    TopicLines lines;
    lines.shape = shape;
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

// The index keeps a checkpoint every so many lines or bytes, whichever comes
// first, never one a line: a file of a million empty lines and one of long
// lines both keep a few thousand at most, and a jump reads forward from the
// checkpoint before it (the search's pass through the file reads on from
// the cursor).
TEST(LineIndex, TheIndexStaysSmallWhateverTheLines) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    int32_t lines;
  } cases[] = {
      {"a million empty lines", std::string(1000000, '\n'), 1000000},
      {"long lines", [] {
         std::string t;
         for (int i = 0; i < 2000; ++i) t += std::string(1000, 'a' + i % 26) + "\r\n";
         return t;
       }(), 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("T", c.text);
    TopicLines lines;
    OpenTopicLines(dir.File("T"), &lines);
    ASSERT_EQ(LineCount(lines), c.lines);
    const TopicIndexShape shape;
    const size_t most = static_cast<size_t>(c.lines / shape.mark_lines) +
                        c.text.size() / shape.mark_bytes + 2;
    EXPECT_LE(lines.marks.size(), most);
    EXPECT_GE(lines.marks.size(), 2u);
    if (c.lines == 2000) {
      EXPECT_EQ(ReadLineAt(&lines, 1999), std::string(255, 'a' + 1999 % 26));
      EXPECT_EQ(ReadLineAt(&lines, 0), std::string(255, 'a'));
      for (int32_t i = 1000; i < 1100; ++i) {
        ASSERT_EQ(ReadLineAt(&lines, i), std::string(255, 'a' + i % 26));
      }
    } else {
      EXPECT_EQ(ReadLineAt(&lines, c.lines - 1), "");
      EXPECT_EQ(ReadLineAt(&lines, 0), "");
    }
  }
}

// Sizing looks once a block at what may end the call, and whatever the look
// raises ends the sizing there.
TEST(LineIndex, SizingLooksOnceABlockAndStopsWhenTheLookRaises) {
  TempDir dir;
  dir.Write("T", std::string(10 * 1024, 'x') + "\r\n");
  TopicLines lines;
  lines.shape.block_size = 1024;
  int looks = 0;
  OpenTopicLines(dir.File("T"), &lines, [&] { ++looks; });
  EXPECT_EQ(LineCount(lines), 1);
  EXPECT_GE(looks, 10);
  EXPECT_LE(looks, 12);
  looks = 0;
  try {
    OpenTopicLines(dir.File("T"), &lines, [&] {
      if (++looks == 3) dos::Halt(1);
    });
    FAIL() << "the sizing did not stop";
  } catch (const dos::HaltRequest& h) {
    EXPECT_EQ(h.code, 1);
  }
  EXPECT_EQ(looks, 3);
}

// Jumps in any order (a page after End, PgUp, Home, a search's line) read
// the same lines as reading the file as text from its start, with the
// cursor left anywhere by the reads before.
TEST(LineIndex, JumpsInAnyOrderReadTheLinesOfTextReading) {
  TempDir dir;
  std::mt19937 random(20);
  const char pieces[] = {'\r', '\n', 'a', 'b', '\x1A'};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int size = static_cast<int>(random() % 600);
    for (int i = 0; i < size; ++i) {
      const unsigned pick = random() % 100;
      if (pick < 2) {
        text += pieces[4];
      } else if (pick < 3) {
        text += std::string(260 + random() % 300, 'x');
      } else {
        text += pieces[pick % 4];
      }
    }
    SCOPED_TRACE(round);
    dir.Write("T", text);
    const std::vector<std::string> want = ReadAsText(dir.File("T"));
    for (const TopicIndexShape& shape : kShapes) {
      TopicLines lines;
      lines.shape = shape;
      OpenTopicLines(dir.File("T"), &lines);
      ASSERT_EQ(LineCount(lines), static_cast<int32_t>(want.size()));
      if (want.empty()) continue;
      for (int read = 0; read < 60; ++read) {
        int32_t i = static_cast<int32_t>(random() % want.size());
        const int run = static_cast<int>(random() % 4);
        for (int k = 0; k <= run && i < static_cast<int32_t>(want.size()); ++k, ++i) {
          ASSERT_EQ(ReadLineAt(&lines, i), want[i]) << "line " << i;
        }
      }
    }
  }
}

// A page with a huge line (a sparse 256 MiB of NULs) reads the bytes it
// shows, not the whole line: the line after it starts at a checkpoint, and
// the last line needs no end at all. Home, End and a page redrawn cost what
// any page costs.
TEST(LineIndex, AHugeLineIsNotReadToItsEndForAPage) {
  const long long kHuge = 256LL << 20;
  TempDir dir;
  struct Case {
    const char* name;
    std::string after;  // what follows the huge line
    std::vector<std::string> lines;
  } cases[] = {
      {"lines after it", "\r\nsecond\r\nthird\r\n", {"second", "third"}},
      {"the last line", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(dir.File("T"), std::ios::binary | std::ios::trunc);
    }
    ASSERT_EQ(truncate(dir.File("T").c_str(), kHuge), 0);
    {
      std::ofstream out(dir.File("T"), std::ios::binary | std::ios::app);
      out << c.after;
    }
    TopicLines lines;
    OpenTopicLines(dir.File("T"), &lines);
    ASSERT_EQ(LineCount(lines), static_cast<int32_t>(1 + c.lines.size()));
    const long long before = BytesRead();
    if (before < 0) GTEST_SKIP() << "no /proc/self/io here";
    for (int page = 0; page < 4; ++page) {
      EXPECT_EQ(ReadLineAt(&lines, 0), std::string(255, '\0'));
      for (size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(ReadLineAt(&lines, static_cast<int32_t>(i + 1)), c.lines[i]);
      }
    }
    EXPECT_LT(BytesRead() - before, 4LL << 20);
  }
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
