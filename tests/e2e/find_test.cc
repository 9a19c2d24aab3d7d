// The caller's search end to end (Find = on in TAVLIN.CFG): the built door,
// a caller on a socket, the caller's screen read back through libvterm. A
// word that occurs in two topics (one only in a sub-catalogue's topic, one
// only in a description) is found, the first result opens at its matching
// line marked, F goes to the next match, T back to the results, E back to
// the menu page the caller left; the same with typed choices; a word found
// nowhere; and the library's sub-catalogue leads back to the main one, so
// every search here also crosses a catalogue loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// The main catalogue: *MODEMS first, then 17 topics (two pages on a
// 24-line screen); TOPIC10's description names the word, its text does not.
// MODEMS.DAT holds PROTO, whose text names the word on lines 30 and 45, and
// an entry back to the main catalogue.
void WriteLibrary(const BbsFixture& bbs, const DorinfoFile& dorinfo) {
  ConfigFile config = bbs.DefaultConfig();
  bbs.Write("TAVLIN.CFG", config.Text() + "\r\nNotes for the sysop.\r\nFind = on\r\n");
  bbs.WriteDorinfo(dorinfo);
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1));
  std::vector<Topic> main = {{"*MODEMS", "Modems and file transfers"}};
  for (int i = 2; i <= 18; ++i) {
    const std::string n = std::to_string(i);
    main.push_back({"TOPIC" + n, i == 10 ? "Zmodem, Ymodem and friends" : "Topic number " + n});
    bbs.WriteTopic("TOPIC" + n + ".ANS", NumberedLines("Topic " + n, 30));
    bbs.WriteTopic("TOPIC" + n + ".ASC", NumberedLines("Plain topic " + n, 5));
  }
  bbs.WriteCatalogue(main);
  bbs.WriteCatalogue({{"PROTO", "File transfer protocols"}, {"*TAVLIN", "Back to the main list"}},
                     "MODEMS.DAT");
  std::string proto;
  for (int i = 1; i <= 60; ++i) {
    if (i == 30) {
      proto += "\x1B[1;33mZmo\x1B[0;36mdem\x1B[0m resumes a broken transfer\r\n";
    } else if (i == 45) {
      proto += "Batch zmodem sends many files\r\n";
    } else {
      proto += "Protocol line " + std::to_string(i) + "\r\n";
    }
  }
  bbs.WriteTopic("PROTO.ANS", proto);
  bbs.WriteTopic("PROTO.ASC", "Plain protocols: ZMODEM is the one to use.\r\n");
}

bool Marked(const CallerScreen& s, int row) {
  const Cell c = s.At(1, row);
  return c.bg == 1 && c.fg == 7;
}

TEST(FindEndToEnd, AnsiCallerFindsOpensMarksJumpsAndComesBack) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile());
  Door door(bbs);
  Caller& caller = door.caller();
  const auto& s = caller.screen();

  ASSERT_TRUE(caller.WaitForBytes("Enter your choice, [F] to find, or [E] to exit"))
      << door.Describe();
  // The second page first: the way back must find it, with its highlight.
  caller.Send("M");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) { return x.Contains(" 18. Topic"); }))
      << door.Describe();
  caller.Send("F");
  ASSERT_TRUE(caller.WaitForBytes("Find what? ")) << door.Describe();
  caller.Send("zmodem\r");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.Contains("Topics with: zmodem") && x.Contains("[E] to go back");
  })) << door.Describe();
  EXPECT_EQ(s.RowTrimmed(4), "  1. File transfer protocols") << s.Dump();
  EXPECT_EQ(s.RowTrimmed(5), "  2. Zmodem, Ymodem and friends") << s.Dump();
  EXPECT_EQ(s.RowTrimmed(6), "") << s.Dump();

  // The first result: line 30 on top, marked grey on blue, colour codes gone.
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.Contains("[F] Find next") && x.RowTrimmed(2) == "Zmodem resumes a broken transfer";
  })) << door.Describe();
  EXPECT_TRUE(Marked(s, 2)) << s.Dump();
  EXPECT_FALSE(Marked(s, 3));
  EXPECT_EQ(s.RowTrimmed(3), "Protocol line 31");

  // F: the next match, no further down than the last page starts (line 40).
  caller.Send("F");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.RowTrimmed(7) == "Batch zmodem sends many files";
  })) << door.Describe();
  EXPECT_EQ(s.RowTrimmed(2), "Protocol line 40");
  EXPECT_TRUE(Marked(s, 7)) << s.Dump();
  EXPECT_FALSE(Marked(s, 2));

  caller.Send("T");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.Contains("Topics with: zmodem") && x.Contains("[E] to go back");
  })) << door.Describe();
  caller.Send("E");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.Contains(" 18. Topic number 18") && x.Contains("[F] to find, or [E] to exit");
  })) << door.Describe();
  EXPECT_FALSE(s.Contains("Are you sure")) << s.Dump();
  EXPECT_EQ(s.RowTrimmed(4), " 18. Topic number 18");
  EXPECT_EQ(s.At(2, 4).bg, 1) << s.Dump();  // the highlight where it was

  caller.Send("E");
  ASSERT_TRUE(caller.WaitForBytes("Are you sure")) << door.Describe();
  caller.Send("Y");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

TEST(FindEndToEnd, PlainCallerTypesTheChoices) {
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.graphics = "0";
  WriteLibrary(bbs, dorinfo);
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(door.RunSteps({
      {"Enter your choice, [M] for more, [F] to find, [E] to exit: ", "F\r"},
      {"Find what? ", "zmodem\r"},
      {"Enter your choice, [F] to find, [E] to go back: ", "1\r"},
      {"Press (Enter) to continue:", "\r"},
      {"Enter your choice, [F] to find, [E] to go back: ", "E\r"},
      {"Enter your choice, [M] for more, [F] to find, [E] to exit: ", ""},
  })) << door.Describe();
  const std::string& got = caller.received();
  const size_t results = got.find("Topics with: zmodem");
  ASSERT_NE(results, std::string::npos);
  EXPECT_NE(
      got.find("  1. File transfer protocols\r\n  2. Zmodem, Ymodem and friends\r\n", results),
      std::string::npos)
      << door.Describe();
  // The plain variant, from its start, with no highlight sequences.
  EXPECT_NE(got.find("Plain protocols: ZMODEM is the one to use."), std::string::npos);
  caller.Send("E\r");
  ASSERT_TRUE(caller.WaitForBytes("Are you sure")) << door.Describe();
  caller.Send("Y");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

TEST(FindEndToEnd, AWordFoundNowhereShowsTheMessageAndReturns) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile());
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(door.RunSteps({{"[F] to find, or [E] to exit", "F"}, {"Find what? ", "nowhere\r"}}))
      << door.Describe();
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.Contains("Nothing found for: nowhere");
  })) << door.Describe();
  // Then the menu again, and the door goes on as before.
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& x) {
    return x.Contains("  1. Modems and file transfers") && !x.Contains("Nothing found");
  })) << door.Describe();
  ASSERT_TRUE(door.RunSteps({{"[M] for more choices", "E"}, {"Are you sure", "Y"}}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

}  // namespace
}  // namespace e2e
