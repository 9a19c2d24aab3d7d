// The usage log's line format: what the writer escapes, that the reader
// gives back exactly what was written, and that it refuses every line that
// is not whole.
#include "app/log/log_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Written(const std::string& cp437) {
  return LogLineWriter("2026-03-14T21:07:45+01:00", 3, "77", kEventSearch)
      .Text("words", cp437)
      .Number("found", 0)
      .Line();
}

TEST(LogLine, TheWriterGivesOneJsonLine) {
  EXPECT_EQ(Written("modem"),
            "{\"time\":\"2026-03-14T21:07:45+01:00\",\"node\":3,\"call\":\"77\",\"event\":"
            "\"search\",\"words\":\"modem\",\"found\":0}\n");
}

// Text a caller controls: line ends, a tab, quotes, a backslash, an ANSI
// sequence, DEL and NUL become escapes; CP437 letters become UTF-8. The
// line stays one line, and reads back as the text, with the event its own.
TEST(LogLine, HostileTextStaysInsideItsFieldAndReadsBack) {
  struct Case {
    std::string cp437;
    std::string escaped;  // as it stands in the line
    std::string utf8;     // as the reader gives it back
  } cases[] = {
      {"a\r\nb", "a\\u000d\\u000ab", "a\r\nb"},
      {"tab\there", "tab\\u0009here", "tab\there"},
      {"say \"hi\" \\o/", "say \\\"hi\\\" \\\\o/", "say \"hi\" \\o/"},
      {"\x1B]0;owned\x07\x1B[2J", "\\u001b]0;owned\\u0007\\u001b[2J", "\x1B]0;owned\x07\x1B[2J"},
      {std::string("nul\0del\x7F", 8), "nul\\u0000del\\u007f", std::string("nul\0del\x7F", 8)},
      {"\x82t\x82 \xFE", "\xC3\xA9t\xC3\xA9 \xE2\x96\xA0", "\xC3\xA9t\xC3\xA9 \xE2\x96\xA0"},
      // A name that tries to close its string and start an event of its own.
      {"x\",\"event\":\"call-end\",\"code\":\"0",
       "x\\\",\\\"event\\\":\\\"call-end\\\",\\\"code\\\":\\\"0",
       "x\",\"event\":\"call-end\",\"code\":\"0"},
  };
  for (const Case& c : cases) {
    const std::string line = Written(c.cp437);
    EXPECT_NE(line.find("\"words\":\"" + c.escaped + "\""), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    for (const char ch : line.substr(0, line.size() - 1)) {
      EXPECT_GE(static_cast<uint8_t>(ch), 0x20) << line;
    }
    LogRecord record;
    ASSERT_TRUE(ParseLogLine(line.substr(0, line.size() - 1), &record)) << line;
    ASSERT_NE(record.Get("words"), nullptr);
    EXPECT_EQ(*record.Get("words"), c.utf8);
    EXPECT_EQ(*record.Get("event"), "search");
    EXPECT_EQ(record.size(), 6u) << line;
  }
}

TEST(LogLine, TheReaderTakesFlatObjectsOfStringsAndNumbers) {
  LogRecord record;
  ASSERT_TRUE(ParseLogLine(" { \"a\" : \"x\\ty\\u00e9\\ud83d\\ude00\\/\" , \"n\":-42,\"z\":0 }\r",
                           &record));
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(*record.Get("a"), "x\ty\xC3\xA9\xF0\x9F\x98\x80/");
  int64_t n = 0;
  EXPECT_TRUE(record.GetNumber("n", &n));
  EXPECT_EQ(n, -42);
  EXPECT_TRUE(record[1].IsNumber);
  EXPECT_FALSE(record.GetNumber("a", &n));
  EXPECT_EQ(record.Get("missing"), nullptr);
  EXPECT_TRUE(ParseLogLine("{}", &record));
  EXPECT_EQ(record.size(), 0u);
}

TEST(LogLine, TheReaderRefusesWhatIsNotALineOfTheLog) {
  const char* const bad[] = {
      "",
      "not json",
      "{\"a\":\"x\"} trailing",
      "{\"a\":\"x\"}{\"b\":1}",
      "{\"a\":{\"b\":1}}",
      "{\"a\":[1]}",
      "{\"a\":true}",
      "{\"a\":1.5}",
      "{\"a\":1e3}",
      "{\"a\":1234567890123456789}",
      "{\"a\":-}",
      "{a:1}",
      "{\"a\":\"x\",}",
      "{\"a\" \"x\"}",
      "{\"a\":\"bad \\q escape\"}",
      "{\"a\":\"\\u12\"}",
      "{\"a\":\"lone \\ud800 surrogate\"}",
      "{\"a\":\"lone \\udc00 low\"}",
      "{\"a\":\"raw\ttab\"}",
      "{\"a\":\"\xC3\"}",
      "{\"a\":\"\xC0\xAF overlong\"}",
      "{\"a\":\"\xED\xA0\x80 surrogate\"}",
      "{\"a\":\"\xF5\x80\x80\x80 beyond\"}",
  };
  LogRecord record;
  for (const char* line : bad) EXPECT_FALSE(ParseLogLine(line, &record)) << line;
}

// A line cut anywhere (a door killed mid-write, a torn copy) is never read
// as a shorter event.
TEST(LogLine, EveryCutOfALineIsRefused) {
  std::string line = LogLineWriter("2026-03-14T21:07:45-05:30", 12, "9", kEventTopicOpen)
                         .Text("topic", "MODEMS")
                         .Text("description", "Choosing a \"modem\" \x82")
                         .Number("entry", 7)
                         .Line();
  line.pop_back();
  LogRecord record;
  ASSERT_TRUE(ParseLogLine(line, &record));
  for (size_t cut = 0; cut < line.size(); ++cut) {
    EXPECT_FALSE(ParseLogLine(line.substr(0, cut), &record)) << line.substr(0, cut);
  }
}

TEST(LogLine, StampsCarryTheirOffset) {
  EXPECT_EQ(IsoStamp(2026, 3, 14, 21, 7, 45, 60), "2026-03-14T21:07:45+01:00");
  EXPECT_EQ(IsoStamp(1999, 12, 31, 0, 0, 0, 0), "1999-12-31T00:00:00+00:00");
  EXPECT_EQ(IsoStamp(2026, 1, 2, 3, 4, 5, -330), "2026-01-02T03:04:05-05:30");
}

}  // namespace
