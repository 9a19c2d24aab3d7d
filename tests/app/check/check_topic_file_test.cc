// The checker's look at a topic file's bytes: columns as the caller's screen
// counts them, lines the readers cut, ShowFile's "N/A" codes and line ends,
// a Ctrl-Z before the end, and text that is UTF-8 rather than CP437.
#include "app/check/check_topic_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr TopicReaders kViewer{true, false};
constexpr TopicReaders kShowFile{false, true};
constexpr TopicReaders kBoth{true, true};

std::string Xs(size_t n) {
  return std::string(n, 'x');
}

// Each problem as "LINE: message".
std::vector<std::string> Check(const std::string& bytes, TopicReaders readers,
                               TextCharset charset = TextCharset()) {
  std::vector<std::string> out;
  for (const FileProblem& p : CheckTopicText(bytes, readers, charset)) {
    out.push_back(std::to_string(p.Line) + ": " + p.Message);
  }
  return out;
}

std::string Wide(int line, int columns) {
  return std::to_string(line) + ": line is " + std::to_string(columns) +
         " columns wide on the caller's screen (79 fit)";
}

TEST(CheckTopicFile, ScreenColumns) {
  struct Case {
    std::string line;
    int columns;
  } cases[] = {
      {"", 0},
      {Xs(79), 79},
      {"\x1B[1;33;44m" + Xs(79) + "\x1B[0m", 79},  // colours take no column
      {"ab\x1B[10Ccd", 14},                        // cursor forward takes its columns
      {"ab\x1B[Ccd", 5},                           // one by default
      {"\x1B[200C", 80},                           // stopped by the right margin
      {Xs(70) + "\x1B[5D" + Xs(10), 75},           // back, then over again
      {"\x1B[10;60H" + Xs(25), 84},                // a jump to column 60
      {"\x1B[40G" + Xs(5), 44},
      {"a\tb", 9},                  // a tab stops at 8
      {Xs(10) + "\r" + Xs(5), 10},  // CR goes back to column 1
      {"\xDA\xC4\xC4\xBF", 4},      // CP437 glyphs take one each
      {"\x06"
       "A",
       2},  // the viewer shows codes as glyphs
      {"\x1B[?25l" + Xs(3), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenColumns(c.line), c.columns) << c.line;
}

TEST(CheckTopicFile, CleanFilesHaveNoProblems) {
  const std::string cases[] = {
      "",
      "Plain text\r\nin CP437: caf\x82, \xDA\xC4\xBF \xB0\xB1\xB2\r\n",
      "\x1B[2J\x1B[1;36m" + Xs(79) + "\x1B[0m\r\n\r\n",
      "text\r\n\x1A",  // a Ctrl-Z that ends the file
      "text\r\n\x1A" + std::string("SAUCE00") + std::string(121, ' '),  // and a SAUCE record
      "text\r\n\x1A"
      "COMNT" +
          std::string(64, 'c') + "SAUCE00" + std::string(121, ' '),
      std::string("Hello \x06"
                  "A, ") +
          Xs(60) + "\r\n",  // a code's width is not known
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(Check(bytes, kBoth), std::vector<std::string>()) << bytes;
  }
}

TEST(CheckTopicFile, ProblemsAtTheirLines) {
  struct Case {
    const char* what;
    std::string bytes;
    TopicReaders readers;
    std::vector<std::string> problems;
  } cases[] = {
      {"wide line", "one\r\n" + Xs(80) + "\r\n", kViewer, {Wide(2, 80)}},
      {"wide through cursor moves", "\x1B[1m" + Xs(40) + "\x1B[39C!\r\n", kViewer, {Wide(1, 80)}},
      {"LF line ends count for the viewer", "a\n" + Xs(81) + "\n", kViewer, {Wide(2, 81)}},
      {"cut",
       "a\r\n" + Xs(256) + "\r\n",
       kBoth,
       {"2: line is 256 characters long: the door shows only its first 255"}},
      {"wide for ShowFile through a prompt code",
       Xs(70) + "\x0B]258\r\n",
       kShowFile,
       {Wide(1, 97)}},
      {"the viewer shows the prompt code as 5 glyphs", Xs(70) + "\x0B]258\r\n", kViewer, {}},
      {"N/A codes",
       "ok\r\nsee \x0B"
       "B and \x06?\r\n",
       kShowFile,
       {"2: Ctrl-K B and Ctrl-F ? show \"N/A\" whatever the drop file says"}},
      {"N/A code cut by the line end",
       "end \x06\r\n",
       kShowFile,
       {"1: Ctrl-F at the end of the line shows \"N/A\" whatever the drop file says"}},
      {"the viewer does not read codes",
       "see \x0B"
       "B\r\n",
       kViewer,
       {}},
      {"LF line ends for ShowFile",
       "one\ntwo \x0B"
       "B\n" +
           Xs(80) + "\n",
       kShowFile,
       {"2: Ctrl-K B shows \"N/A\" whatever the drop file says", Wide(3, 80)}},
      {"Ctrl-Z before the end",
       "one\r\ntwo\x1A"
       "three\r\n",
       kBoth,
       {"2: a Ctrl-Z ends the text here: the 7 bytes after it are never shown (only a SAUCE "
        "record may follow it)"}},
      {"Ctrl-Z before a SAUCE record with text between",
       "a\r\n\x1A"
       "b" +
           std::string("SAUCE00") + std::string(121, ' '),
       kViewer,
       {"2: a Ctrl-Z ends the text here: the 129 bytes after it are never shown (only a SAUCE "
        "record may follow it)"}},
      {"UTF-8",
       "plain\r\ncaf\xC3\xA9 \xE2\x94\x80\r\n",
       kViewer,
       {"2: text looks like UTF-8 (the bytes C3 A9): the caller's screen shows it as CP437 "
        "characters; add \"Library-charset = auto\" after line 11 of TAVLIN.CFG, "
        "or save it in CP437 (iconv -f UTF-8 -t CP437//TRANSLIT)"}},
      {"a UTF-8 byte order mark",
       "\xEF\xBB\xBFhello\r\n",
       kShowFile,
       {"1: text looks like UTF-8 (the bytes EF BB BF): the caller's screen shows it as CP437 "
        "characters; add \"Library-charset = auto\" after line 11 of TAVLIN.CFG, "
        "or save it in CP437 (iconv -f UTF-8 -t CP437//TRANSLIT)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.bytes, c.readers), c.problems) << c.what;
  }
}

// A CP437 file with box lines and shades is never taken for UTF-8, even
// where one pair of its bytes would be a UTF-8 sequence.
TEST(CheckTopicFile, Cp437ArtIsNotUtf8) {
  const std::string art = "\xC2\xB1 \xDA\xC4\xC4\xBF\r\n\xB3\xB0\xB1\xB2\xB3\r\n";
  EXPECT_EQ(Check(art, kBoth), std::vector<std::string>());
}

// Under Library-charset = auto a file read as CP437 is told, line by line,
// where UTF-8 was added to it; CP437 art that happens to be valid UTF-8 (CD
// BB is a Greek letter) is not. A file read as UTF-8 is told where a byte is
// not UTF-8, and its widths and cuts count decoded characters.
TEST(CheckTopicFile, CharsetUnderTheSetting) {
  const TextCharset kAutoCp437{LibraryEncoding::kAuto, false};
  const TextCharset kAutoUtf8{LibraryEncoding::kAuto, true};
  const TextCharset kUtf8{LibraryEncoding::kUtf8, true};
  const std::string dashes = "\xE2\x80\x94";  // U+2014 in UTF-8, three bytes
  std::string wide_utf8;
  for (int i = 0; i < 79; ++i) wide_utf8 += dashes;
  struct Case {
    const char* what;
    std::string bytes;
    TextCharset charset;
    std::vector<std::string> problems;
  } cases[] = {
      {"a UTF-8 paragraph appended to a CP437 topic",
       "Caf\x82 \xCD\xCD\xCD\r\nplain\r\nBe nice \xE2\x80\x94 \xE2\x80\x9Cplease\xE2\x80\x9D.\r\n"
       "\xC3\xA9t\xC3\xA9 \xE2\x95\x90\r\n",
       kAutoCp437,
       {"3: line 3 looks like UTF-8 while the rest of the file is CP437",
        "4: line 4 looks like UTF-8 while the rest of the file is CP437"}},
      {"CP437 box art valid as UTF-8 is left alone", "\xCD\xBB\xCD\xBB\r\n\xC9\xCD\xBB\r\n",
       kAutoCp437, {}},
      {"a line with a CP437 byte beside UTF-8 is CP437", "Caf\xC3\xA9 na\x8Fve\r\n", kAutoCp437, {}},
      {"an invalid byte in a file read as UTF-8",
       "Caf\xC3\xA9\r\nok\r\nna\x8Fve \x82\r\n", kUtf8,
       {"3: byte 8F is not UTF-8: the caller sees a '?' for it (the file is read as UTF-8)"}},
      {"the same under auto, past the 64 KB it was decided on",
       "Caf\xC3\xA9\r\nna\x8Fve\r\n", kAutoUtf8,
       {"2: byte 8F is not UTF-8: the caller sees a '?' for it (the file is read as UTF-8)"}},
      {"79 decoded characters fit", wide_utf8 + "\r\n", kUtf8, {}},
      {"the same bytes read as CP437 are too wide", wide_utf8 + "\r\n", kAutoCp437,
       {"1: line 1 looks like UTF-8 while the rest of the file is CP437",
        "1: line is 237 columns wide on the caller's screen (79 fit)"}},
      {"a cut counts decoded characters", std::string(300, 'x').replace(0, 60, wide_utf8.substr(0, 60)) + "\r\n",
       kUtf8, {"1: line is 260 characters long: the door shows only its first 255"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.bytes, kViewer, c.charset), c.problems) << c.what;
  }
}

}  // namespace
