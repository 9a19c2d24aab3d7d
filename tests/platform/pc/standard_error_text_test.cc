// The door's lines as a log on standard error reads them: LF line ends,
// CP437 to UTF-8 under a UTF-8 locale only, the host's own texts (paths)
// byte for byte, and no control byte left to act on a terminal.
#include "platform/pc/standard_error_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_env.h"

namespace {

TEST(StandardErrorText, TheLocaleDecidesInTheUsualOrder) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", true}, {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "C", false},      {nullptr, nullptr, nullptr, false},
      {nullptr, "de_DE.UTF-8", "C", true}, {nullptr, "POSIX", "C.UTF-8", false},
      {"C", "C.UTF-8", "C.UTF-8", false},  {"C.UTF-8", "C", "C", true},
  };
  for (const auto& c : cases) {
    ScopedEnv env({{"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}});
    EXPECT_EQ(pc::LocaleIsUtf8(), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(StandardErrorText, LogLinesEndInLfAndBecomeUtf8UnderAUtf8Locale) {
  const std::string line = "\xFE Drop file not found\r\nJ\x94rg\r\n";
  EXPECT_EQ(pc::LogText(line, true), "\xE2\x96\xA0 Drop file not found\nJ\xC3\xB6rg\n");
  EXPECT_EQ(pc::LogText(line, false), "\xFE Drop file not found\nJ\x94rg\n");
  // A lone CR is no line end; under UTF-8 it and ESC show as glyphs.
  EXPECT_EQ(pc::LogText("a\rb\x1B[2J\n", true),
            "a\xE2\x99\xAA"
            "b\xE2\x86\x90[2J\n");
  EXPECT_EQ(pc::LogText("tab\there\n", true), "tab\there\n");
}

TEST(StandardErrorText, HostPathsPassByteForByte) {
  // A UTF-8 name and a Latin-1 one: neither is CP437, both are what the
  // file system holds.
  const std::string utf8_path =
      "/srv/bbs/n\xC3\xB6"
      "de3/DOOR32.SYS";
  const std::string latin1_path = "/srv/bbs/caf\xE9/DORINFO1.DEF";
  pc::KeepHostText(utf8_path);
  pc::KeepHostText(latin1_path);
  const std::string line = "\xFE Drop file not found: " + utf8_path + " (DOOR32.SYS)\r\n";
  EXPECT_EQ(pc::LogText(line, true),
            "\xE2\x96\xA0 Drop file not found: " + utf8_path + " (DOOR32.SYS)\n");
  EXPECT_EQ(pc::LogText(latin1_path + "\r\n", true), latin1_path + "\n");
  EXPECT_EQ(pc::TerminalText(latin1_path + " \xFE\r\n"), latin1_path + " \xE2\x96\xA0\r\n");
  // The same bytes outside a kept text are CP437 as ever.
  EXPECT_EQ(pc::LogText("caf\xE9\n", true), "caf\xCE\x98\n");

  // A path with a control byte in it is not kept: it cannot reach a
  // terminal as a control sequence.
  const std::string hostile = "/tmp/\x1B]0;owned\a/x";
  pc::KeepHostText(hostile);
  const std::string shown = pc::TerminalText(hostile);
  EXPECT_EQ(shown.find('\x1B'), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\a'), std::string::npos) << shown;
}

}  // namespace
