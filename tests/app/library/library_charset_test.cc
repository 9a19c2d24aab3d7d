// The help library's character set: the `auto` decision on a file's first
// 64 KB and its SAUCE record, and the readers that decode a UTF-8 file
// before they cut (TAVLIN.CFG's menu header, a catalogue's descriptions
// after the name columns, a topic's lines), while a CP437 library reads
// byte for byte as before.
#include "app/library/library_charset.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/library/catalogue.h"
#include "app/library/config.h"
#include "app/library/line_index.h"

namespace {

using app_test::AppTest;

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string Sauce() {
  std::string sauce = "SAUCE00" + std::string(121, ' ');
  return "\x1A" + sauce;
}

class LibraryCharsetTest : public AppTest {};

TEST_F(LibraryCharsetTest, AutoDecision) {
  const std::string kBox = "\xC9\xCD\xCD\xBB\r\n\xBA Hi \xBA\r\n\xC8\xCD\xCD\xBC\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"pure ASCII", "Hello\r\n\x1B[1mWorld\x1B[0m\r\n", false},
      {"empty", "", false},
      {"CP437 box art", kBox, false},
      {"CP437 letters",
       "Caf\x82 cr\x8Ame br\x81l\x82"
       "e\r\n",
       false},
      {"UTF-8 text", "Caf\xC3\xA9 rules\r\n\xE2\x95\x90\xE2\x95\x90\r\n", true},
      {"a byte-order mark, ASCII after it", "\xEF\xBB\xBFHello\r\n", true},
      // CD BB is valid UTF-8 (a Greek letter): art that happens to be valid
      // UTF-8 is told apart by its SAUCE record.
      {"CP437 art valid as UTF-8", "\xCD\xBB\xCD\xBB\r\n", true},
      {"the same art with SAUCE", "\xCD\xBB\xCD\xBB\r\n" + Sauce(), false},
      {"UTF-8 with SAUCE", "Caf\xC3\xA9\r\n" + Sauce(), false},
      {"UTF-8 then one CP437 byte", "Caf\xC3\xA9\r\nna\x8Fve\r\n", false},
      {"UTF-8 whose first invalid byte is past 64 KB",
       "Caf\xC3\xA9\r\n" + std::string(70000, 'x') + "\x82\r\n", true},
      {"a sequence cut at 64 KB",
       std::string(kCharsetProbeBytes - 1, 'x') + "\xC3\xA9" + std::string(10, 'y') +
           "\xE2\x95\x90",
       false},  // nothing of more than one byte before the cut
      {"UTF-8, then a sequence cut at 64 KB",
       "\xC3\xA9" + std::string(kCharsetProbeBytes - 3, 'x') + "\xC3\xA9" + std::string(10, 'y'),
       true},
      {"UTF-8 cut at the end of a short file", "Caf\xC3\xA9 \xE2\x95", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("TOPIC.ANS", c.bytes);
    EXPECT_EQ(ReadsAsUtf8(LibraryEncoding::kAuto, dir.File("TOPIC.ANS")), c.utf8);
    EXPECT_FALSE(ReadsAsUtf8(LibraryEncoding::kCp437, dir.File("TOPIC.ANS")));
    EXPECT_TRUE(ReadsAsUtf8(LibraryEncoding::kUtf8, dir.File("TOPIC.ANS")));
  }
  EXPECT_FALSE(ReadsAsUtf8(LibraryEncoding::kAuto, dir.File("MISSING.ANS")));
}

const std::string kHead = "C:\\BBS\\\r\nC:\\HELP\\\r\nC:\\TEXT\\\r\n";
const std::string kNumbers = "ignored\r\n9600\r\n11\r\n14\r\n7\r\n9\r\n15\r\n";

// Line 4 is read before the setting after line 11 says how; a UTF-8 header
// of 131 bytes and 50 characters is kept whole, a CP437 one is cut at 128
// bytes as before.
TEST_F(LibraryCharsetTest, MenuHeaderDecodedBeforeTheCut) {
  const std::string utf8 = "Caf\xC3\xA9 " + Repeat("\xE2\x95\x90", 40) + " Help";
  const std::string long_utf8 = Repeat("\xC3\xA9", 130);  // 130 characters
  struct Case {
    const char* what;
    std::string header, setting, shown;
  } cases[] = {
      {"utf8", utf8, "Library-charset = utf8\r\n", "Caf\x82 " + std::string(40, '\xCD') + " Help"},
      {"auto", utf8, "library-CHARSET=Auto\r\n", "Caf\x82 " + std::string(40, '\xCD') + " Help"},
      {"no setting: bytes as they are, cut at 128", utf8, "", utf8.substr(0, 128)},
      {"cp437", utf8, "Library-charset = cp437\r\n", utf8.substr(0, 128)},
      {"cut at 128 characters", long_utf8, "Library-charset = utf8\r\n", std::string(128, '\x82')},
      {"auto, a CP437 header", "Caf\x82 \xCD\xCD", "Library-charset = auto\r\n",
       "Caf\x82 \xCD\xCD"},
      {"an empty header", "", "Library-charset = utf8\r\n", "Tavlin!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("TAVLIN.CFG", kHead + c.header + "\r\n" + kNumbers + c.setting);
    ASSERT_TRUE(ReadConfiguration());
    EXPECT_EQ(Config.MenuHeader.str(), c.shown);
  }
}

// Descriptions are decoded after the name columns are taken, so a fallback
// never moves the column; the description keeps 65 decoded characters.
TEST_F(LibraryCharsetTest, CatalogueDescriptionsDecodedAfterTheNameColumns) {
  Config.LibraryCharset = "utf8";
  const std::string line =
      "RULES         Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cthe\xE2\x80\x9D rules " +
      Repeat("\xE2\x95\x90", 60) + "\r\n";
  dir.Write("TAVLIN.DAT", line + "CAF\xC3\x89.TXT     x\r\n");
  LoadCatalogue("");
  ASSERT_EQ(Catalogue.EntryCount, 2);
  EXPECT_EQ(Catalogue.EntryName[1].str(), "RULES       ");
  const std::string shown = "Caf\x82 - \"the\" rules " + std::string(60, '\xCD');
  EXPECT_EQ(Catalogue.EntryDescription[1].str(), shown.substr(0, 65));
  // A name is a file name as written on disk: never decoded.
  EXPECT_EQ(Catalogue.EntryName[2].str(), "CAF\xC3\x89.TXT   ");
  EXPECT_EQ(Catalogue.EntryDescription[2].str(), "x");

  // The quiet reader for the tools gives the same entries, and the lines as written.
  CatalogueFile file;
  ASSERT_TRUE(ReadCatalogueFile(dir.File("TAVLIN.DAT"), &file));
  EXPECT_TRUE(file.ReadAsUtf8);
  EXPECT_EQ(file.Table.EntryDescription[1].str(), shown.substr(0, 65));
  EXPECT_EQ(file.Lines[0], line.substr(0, line.size() - 2));

  Config.LibraryCharset = "";
  LoadCatalogue("");
  EXPECT_EQ(Catalogue.EntryDescription[1].str(), line.substr(14, 65));
}

// A topic's lines: decoded before the 255-character cut (a line of 300
// two-byte characters keeps 255 whole characters), by the index and by the
// once-through reader alike, while the index still counts raw lines.
TEST_F(LibraryCharsetTest, TopicLinesDecodedBeforeTheCut) {
  const std::string wide = Repeat("\xC3\xA9", 300);
  const std::string text =
      "\xEF\xBB\xBF"
      "Caf\xC3\xA9\r\n" +
      wide + "\r\nGo \xE2\x86\x92 \x1B[1mon\r\n";
  dir.Write("TOPIC.ANS", text);
  const std::vector<std::string> expected = {"Caf\x82", std::string(255, '\x82'),
                                             "Go -> \x1B[1mon"};
  for (const char* charset : {"utf8", "auto"}) {
    SCOPED_TRACE(charset);
    Config.LibraryCharset = charset;
    TopicLines lines;
    OpenTopicLines(dir.File("TOPIC.ANS"), &lines);
    ASSERT_EQ(LineCount(lines), 3);
    for (int32_t i = 2; i >= 0; --i) EXPECT_EQ(ReadLineAt(&lines, i), expected[i]) << i;
    std::vector<std::string> once;
    ReadTopicLinesOnce(dir.File("TOPIC.ANS"), [&](int32_t, const std::string& line) {
      once.push_back(line);
      return true;
    });
    EXPECT_EQ(once, expected);
  }
  Config.LibraryCharset = "cp437";
  TopicLines lines;
  OpenTopicLines(dir.File("TOPIC.ANS"), &lines);
  EXPECT_EQ(ReadLineAt(&lines, 0),
            "\xEF\xBB\xBF"
            "Caf\xC3\xA9");
  EXPECT_EQ(ReadLineAt(&lines, 1), wide.substr(0, 255));
  Config.LibraryCharset = "";
}

}  // namespace
