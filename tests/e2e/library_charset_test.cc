// A help library written in UTF-8 (Library-charset) end to end: the built
// door on a socket, the caller's screen read back through libvterm (a CP437
// BBS terminal). The UTF-8 topic reaches a CP437 caller as CP437 bytes with
// the fallbacks, a UTF-8 caller as the glyphs, a caller without ANSI through
// ShowFile with its display codes working; a UTF-8 description and a UTF-8
// menu header longer than 128 bytes (but not 128 characters) in the menu; a
// CP437 topic beside them stays as it is under `auto`; and a UTF-8 caller's
// search for "café" finds the topic.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kDoubleLine = "\xE2\x95\x90";  // U+2550 in UTF-8
// 50 characters in 131 bytes.
const std::string kHeader = "Caf\xC3\xA9 " + Repeat(kDoubleLine, 40) + " Help";
const std::string kHeaderCp437 = "Caf\x82 " + std::string(40, '\xCD') + " Help";

const std::string kRules = "  Caf\xC3\xA9 rules\r\n" + Repeat(kDoubleLine, 20) +
                           "\r\n"
                           "Be nice \xE2\x80\x94 \xE2\x80\x9C"
                           "please\xE2\x80\x9D.\r\n"
                           "Go \xE2\x86\x92 there \xE2\x80\xA2 now\r\n";

void WriteLibrary(const BbsFixture& bbs, const DorinfoFile& dorinfo, const char* charset) {
  ConfigFile config = bbs.DefaultConfig();
  config.menu_header = kHeader;
  bbs.Write("TAVLIN.CFG", config.Text() + "Find = on\r\nLibrary-charset = " + charset + "\r\n");
  bbs.WriteDorinfo(dorinfo);
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1));
  bbs.WriteCatalogue({{"RULES",
                       "Caf\xC3\xA9 rules \xE2\x80\x94 read \xE2\x80\x9C"
                       "first\xE2\x80\x9D"},
                      {"OLDART", "Old art in CP437"}});
  bbs.WriteTopic("RULES.ANS", kRules);
  bbs.WriteTopic("RULES.ASC", kRules + "Hello \x0BW, welcome.\r\n");
  bbs.WriteTopic("OLDART.ANS", "Art \xB0\xB1\xB2\xDB\r\n");
}

TEST(LibraryCharsetEndToEnd, Cp437CallerSeesTheCp437BytesAndFallbacks) {
  for (const char* charset : {"utf8", "auto"}) {
    SCOPED_TRACE(charset);
    BbsFixture bbs;
    WriteLibrary(bbs, DorinfoFile(), charset);
    Door door(bbs);
    Caller& caller = door.caller();
    const auto& s = caller.screen();
    ASSERT_TRUE(caller.WaitForText("[F] to find, or [E] to exit")) << door.Describe();
    EXPECT_EQ(s.RowTrimmed(1), std::string(14, ' ') + kHeaderCp437) << s.Dump();
    EXPECT_EQ(s.RowTrimmed(2), std::string(14, ' ') + std::string(50, '-')) << s.Dump();
    EXPECT_EQ(s.RowTrimmed(4), "  1. Caf\x82 rules - read \"first\"") << s.Dump();

    caller.Send("\r");
    ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
      return x.Contains("[T] for Topics") && x.Contains("now");
    })) << door.Describe();
    EXPECT_EQ(s.RowTrimmed(2), "  Caf\x82 rules") << s.Dump();
    EXPECT_EQ(s.RowTrimmed(3), std::string(20, '\xCD')) << s.Dump();
    EXPECT_EQ(s.RowTrimmed(4), "Be nice - \"please\".") << s.Dump();
    EXPECT_EQ(s.RowTrimmed(5), "Go -> there * now") << s.Dump();

    // The CP437 topic beside it: as written under `auto`, decoded under `utf8`.
    ASSERT_TRUE(door.RunSteps({{"", "T"}, {"[F] to find, or [E] to exit", "2\r"}}))
        << door.Describe();
    const std::string art = std::string(charset) == "auto" ? "Art \xB0\xB1\xB2\xDB" : "Art ????";
    ASSERT_TRUE(caller.WaitUntil([&](const CallerScreen& x) { return x.RowTrimmed(2) == art; }))
        << s.Dump();
    ASSERT_TRUE(
        door.RunSteps({{"", "T"}, {"[F] to find, or [E] to exit", "E"}, {"Are you sure", "Y"}}))
        << door.Describe();
    EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  }
}

TEST(LibraryCharsetEndToEnd, Utf8CallerSeesTheGlyphs) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile(), "auto");
  DoorOptions options;
  options.args = {"--charset=utf8"};
  Door door(bbs, options);
  Caller& caller = door.caller();
  ASSERT_TRUE(caller.WaitForBytes("[F] to find, or [E] to exit")) << door.Describe();
  EXPECT_NE(caller.received().find(kHeader), std::string::npos) << door.Describe();
  EXPECT_NE(caller.received().find("  1. Caf\xC3\xA9 rules - read \"first\""), std::string::npos);
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitForBytes("[T] for Topics")) << door.Describe();
  const std::string& got = caller.received();
  EXPECT_NE(got.find("  Caf\xC3\xA9 rules"), std::string::npos) << door.Describe();
  EXPECT_NE(got.find(Repeat(kDoubleLine, 20)), std::string::npos);
  EXPECT_NE(got.find("Be nice - \"please\"."), std::string::npos);
  EXPECT_NE(got.find("Go -> there * now"), std::string::npos);
  ASSERT_TRUE(
      door.RunSteps({{"", "T"}, {"[F] to find, or [E] to exit", "E"}, {"Are you sure", "Y"}}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

TEST(LibraryCharsetEndToEnd, PlainCallerThroughShowFileWithItsCodes) {
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.graphics = "0";
  WriteLibrary(bbs, dorinfo, "auto");
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(door.RunSteps({
      {"Enter your choice, [F] to find, [E] to exit: ", "1\r"},
      {"Press (Enter) to continue:", "\r"},
      {"Enter your choice, [F] to find, [E] to exit: ", "E\r"},
      {"Are you sure", "Y"},
  })) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  const std::string& got = caller.received();
  EXPECT_NE(got.find("  1. Caf\x82 rules - read \"first\""), std::string::npos) << door.Describe();
  EXPECT_NE(got.find("  Caf\x82 rules\r\n" + std::string(20, '\xCD') + "\r\n"), std::string::npos)
      << door.Describe();
  EXPECT_NE(got.find("Be nice - \"please\".\r\nGo -> there * now\r\n"), std::string::npos);
  // Ctrl-K W: the caller's first name.
  EXPECT_NE(got.find("Hello JOHN, welcome."), std::string::npos) << door.Describe();
  EXPECT_EQ(got.find('\x0B'), std::string::npos);
}

TEST(LibraryCharsetEndToEnd, Utf8CallerSearchesForCafe) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile(), "auto");
  // The word only in the topic's text, not in its description.
  bbs.WriteCatalogue({{"OLDART", "Old art in CP437"}, {"RULES", "House rules"}});
  DoorOptions options;
  options.args = {"--charset=utf8"};
  Door door(bbs, options);
  Caller& caller = door.caller();
  ASSERT_TRUE(
      door.RunSteps({{"[F] to find, or [E] to exit", "F"}, {"Find what? ", "caf\xC3\xA9\r"}}))
      << door.Describe();
  ASSERT_TRUE(caller.WaitForBytes("[E] to go back")) << door.Describe();
  const std::string& got = caller.received();
  EXPECT_NE(got.find("Topics with: caf\xC3\xA9"), std::string::npos) << door.Describe();
  EXPECT_NE(got.find("  1. House rules"), std::string::npos) << door.Describe();
  EXPECT_EQ(got.find("Old art in CP437", got.find("Topics with:")), std::string::npos)
      << door.Describe();
  ASSERT_TRUE(
      door.RunSteps({{"", "E"}, {"[F] to find, or [E] to exit", "E"}, {"Are you sure", "Y"}}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

// A start topic named on the command line is read in the library's set too,
// and DEBUG shows the sysop the decoded header.
TEST(LibraryCharsetEndToEnd, StartTopicAndDebugDisplay) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile(), "auto");
  DoorOptions options;
  options.args = {"DEBUG", "RULES"};
  options.local_keys = "\r";
  Door door(bbs, options);
  Caller& caller = door.caller();
  ASSERT_TRUE(door.WaitForOut("Menu Header Text: " + kHeaderCp437)) << door.Describe();
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.Contains("[T] for Topics") && x.RowTrimmed(2) == "  Caf\x82 rules";
  })) << door.Describe();
  ASSERT_TRUE(
      door.RunSteps({{"", "T"}, {"[F] to find, or [E] to exit", "E"}, {"Are you sure", "Y"}}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

}  // namespace
}  // namespace e2e
