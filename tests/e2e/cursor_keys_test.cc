// The cursor keys of today's terminals end to end, on the built door. With
// the libvterm caller on a socket: every form of the six keys (and the
// keypad digits) at the menu (bar moved, page turned, or nothing at all) and
// in the viewer (the first row of text after the key); with Find on, End at
// the menu asks nothing and End in a result jumps to no match; a lone Esc,
// DEL in the number field, a cursor key in "Find what?", and pasted arrows
// from a UTF-8 caller; cursor keys at the pauses of a plain topic. With
// Debian's telnet in a tmux pane, in application cursor mode and not: Down
// at the menu, End, PgDn, PgUp and Home in the viewer. At the sysop's
// keyboard (the door in a tmux pane, VX_LOCAL=tty): Down at the menu and
// PgDn in the viewer. Under faketime from a fixed start a few seconds into a
// minute: no minute is taken at start, and a caller given none ends at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"
#include "e2e/telnet_client.h"
#include "e2e/tmux_pane.h"

namespace e2e {
namespace {

enum class Key { kUp, kDown, kPgUp, kPgDn, kHome, kEnd };

struct Form {
  const char* name;
  std::string bytes;
  Key key;
};

// Every form a terminal sends, and the keypad digit of each key.
const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = {
      {"CSI A", "\x1B[A", Key::kUp},         {"SS3 A", "\x1BOA", Key::kUp},
      {"CSI 1;5A", "\x1B[1;5A", Key::kUp},   {"digit 8", "8", Key::kUp},
      {"CSI B", "\x1B[B", Key::kDown},       {"SS3 B", "\x1BOB", Key::kDown},
      {"CSI 1;5B", "\x1B[1;5B", Key::kDown}, {"digit 2", "2", Key::kDown},
      {"CSI 5~", "\x1B[5~", Key::kPgUp},     {"CSI V", "\x1B[V", Key::kPgUp},
      {"CSI 5;5~", "\x1B[5;5~", Key::kPgUp}, {"digit 9", "9", Key::kPgUp},
      {"CSI 6~", "\x1B[6~", Key::kPgDn},     {"CSI U", "\x1B[U", Key::kPgDn},
      {"digit 3", "3", Key::kPgDn},          {"CSI 1~", "\x1B[1~", Key::kHome},
      {"CSI 7~", "\x1B[7~", Key::kHome},     {"SS3 H", "\x1BOH", Key::kHome},
      {"CSI H", "\x1B[H", Key::kHome},       {"digit 7", "7", Key::kHome},
      {"CSI 4~", "\x1B[4~", Key::kEnd},      {"CSI 8~", "\x1B[8~", Key::kEnd},
      {"CSI F", "\x1B[F", Key::kEnd},        {"SS3 F", "\x1BOF", Key::kEnd},
      {"CSI K", "\x1B[K", Key::kEnd},        {"digit 1", "1", Key::kEnd},
  };
  return forms;
}

bool IsDigit(const Form& f) {
  return f.bytes.size() == 1;
}

// The list row (screen row) the highlight bar is on; 0 when none.
int BarRow(const CallerScreen& s) {
  for (int r = 4; r <= 21; ++r) {
    if (s.At(3, r).bg == 1) return r;
  }
  return 0;
}

std::string TopicLine(int topic, int line) {
  return "Topic " + std::to_string(topic) + " line " + std::to_string(line);
}

// Forty topics of 50 lines: three pages at the menu, the viewer's pages of
// 21 lines start at lines 1, 22 and 30.
void WriteLibrary(const BbsFixture& bbs, const DorinfoFile& dorinfo = DorinfoFile()) {
  bbs.WriteStandardSet(dorinfo, 40, 50);
}

TEST(CursorKeysEndToEnd, EveryFormAtTheMenu) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(caller.WaitForBytes("[M] for more choices")) << door.Describe();
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) { return BarRow(s) == 4; }))
      << door.Describe();
  auto bar_on = [&](int row) {
    return caller.WaitUntil([row](const CallerScreen& s) { return BarRow(s) == row; });
  };
  for (const Form& f : Forms()) {
    SCOPED_TRACE(f.name);
    if (f.key == Key::kDown) {
      caller.Send(f.bytes);
      ASSERT_TRUE(bar_on(5)) << caller.screen().Dump();
      caller.Send("8");
      ASSERT_TRUE(bar_on(4)) << caller.screen().Dump();
    } else if (f.key == Key::kUp) {
      caller.Send("2");
      ASSERT_TRUE(bar_on(5)) << caller.screen().Dump();
      caller.Send(f.bytes);
      ASSERT_TRUE(bar_on(4)) << caller.screen().Dump();
    } else if (f.key == Key::kPgDn && !IsDigit(f)) {
      caller.Send(f.bytes);
      ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) {
        return s.RowTrimmed(4) == " 18. Topic number 18" && BarRow(s) == 4;
      })) << caller.screen().Dump();
      caller.Send("T");
      ASSERT_TRUE(caller.WaitForBytes("Return to top of list? [Y/N] ")) << door.Describe();
      caller.Send("Y");
      ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) {
        return s.RowTrimmed(4) == "  1. Topic number 1" && BarRow(s) == 4;
      })) << caller.screen().Dump();
    } else if (!IsDigit(f)) {
      // PgUp, Home and End do nothing at the menu: the Down after them is
      // the next key that acts.
      caller.Send(f.bytes + "2");
      ASSERT_TRUE(bar_on(5)) << caller.screen().Dump();
      EXPECT_EQ(caller.screen().RowTrimmed(4), "  1. Topic number 1");
      caller.Send("8");
      ASSERT_TRUE(bar_on(4)) << caller.screen().Dump();
    }
  }
  // No sequence became a typed number, a message or a question.
  EXPECT_FALSE(HasText(caller.received(), "Enter File Number"));
  EXPECT_FALSE(HasText(caller.received(), "Error in user input!"));
  EXPECT_FALSE(HasText(caller.received(), "Are you sure"));
  caller.Send("EY");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

TEST(CursorKeysEndToEnd, EveryFormInTheViewer) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(caller.WaitForBytes("[M] for more choices")) << door.Describe();
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitForBytes("[T] for Topics")) << door.Describe();
  auto first_row = [&](int line) {
    return caller.WaitUntil([line](const CallerScreen& s) {
      return s.RowTrimmed(2) == TopicLine(1, line) && s.Contains("[T] for Topics");
    });
  };
  ASSERT_TRUE(first_row(1)) << caller.screen().Dump();
  struct Effect {
    const char* setup;  // digits that put the page where the key shows its effect
    int from;
    int to;
  };
  for (const Form& f : Forms()) {
    SCOPED_TRACE(f.name);
    Effect e{};
    switch (f.key) {
      case Key::kUp:
        e = {"73", 22, 21};
        break;
      case Key::kDown:
        e = {"7", 1, 2};
        break;
      case Key::kPgUp:
        e = {"73", 22, 1};
        break;
      case Key::kPgDn:
        e = {"7", 1, 22};
        break;
      case Key::kHome:
        e = {"1", 30, 1};
        break;
      case Key::kEnd:
        e = {"7", 1, 30};
        break;
    }
    caller.Send(e.setup);
    ASSERT_TRUE(first_row(e.from)) << caller.screen().Dump();
    caller.Send(f.bytes);
    ASSERT_TRUE(first_row(e.to)) << caller.screen().Dump();
  }
  EXPECT_FALSE(door.exited());
  caller.Send("T");
  ASSERT_TRUE(caller.WaitForBytes("[M] for more choices")) << door.Describe();
  caller.Send("EY");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

// A lone Esc then E asks the question; DEL erases in the number field; a
// cursor key in the search question types nothing.
TEST(CursorKeysEndToEnd, LoneEscDeleteAndTheSearchQuestion) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  bbs.Write("TAVLIN.CFG", bbs.DefaultConfig().Text() + "Find = on\r\n");
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(caller.WaitForBytes("[F] to find")) << door.Describe();

  caller.Send("\x1B");
  caller.Send("E");
  ASSERT_TRUE(caller.WaitForBytes("Are you sure [Y/N] ? ")) << door.Describe();
  caller.Send("N");
  ASSERT_TRUE(caller.WaitForBytes("[F] to find")) << door.Describe();

  // 1, DEL, then 15 and Enter in the fresh field: topic 15.
  caller.Send("1\x7F");
  ASSERT_TRUE(caller.WaitForBytes("\b \b")) << door.Describe();
  caller.Send("15\r");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) {
    return s.RowTrimmed(2) == TopicLine(15, 1);
  })) << caller.screen().Dump();
  caller.Send("T");
  ASSERT_TRUE(caller.WaitForBytes("[F] to find")) << door.Describe();

  // End as ESC [ F is no F: the Down after it moves the bar, nothing asks.
  caller.Send("\x1B[F2");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) { return BarRow(s) == 5; }))
      << caller.screen().Dump();
  EXPECT_FALSE(HasText(caller.received(), "Find what?"));

  caller.Send("F");
  ASSERT_TRUE(caller.WaitForBytes("Find what? ")) << door.Describe();
  caller.Send("\x1B[A\x1BOB\x1B[6~\r");
  // An empty answer: straight back to the menu, nothing searched.
  ASSERT_TRUE(caller.WaitForBytes("[F] to find")) << door.Describe();
  const std::string& got = caller.received();
  const size_t asked = got.rfind("Find what? ");
  EXPECT_EQ(got.substr(asked, 13), "Find what? \r\n") << "the question's echo";
  EXPECT_FALSE(HasText(got, "Nothing found"));
  caller.Send("EY");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

// With Find on: End (ESC O F) in a topic opened from the results goes to the
// last page and marks nothing; F would mark the next match.
TEST(CursorKeysEndToEnd, EndInAResultIsNoFindNext) {
  BbsFixture bbs;
  bbs.Write("TAVLIN.CFG", bbs.DefaultConfig().Text() + "Find = on\r\n");
  bbs.WriteDorinfo(DorinfoFile());
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1));
  bbs.WriteCatalogue({{"PROTO", "File transfer protocols"}, {"OTHER", "Something else"}});
  std::string proto;
  for (int i = 1; i <= 60; ++i) {
    proto += i == 10 || i == 50 ? "Zmodem on line " + std::to_string(i) + "\r\n"
                                : "Protocol line " + std::to_string(i) + "\r\n";
  }
  bbs.WriteTopic("PROTO", proto);
  bbs.WriteTopic("OTHER", "Nothing here\r\n");
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(caller.WaitForBytes("[F] to find")) << door.Describe();
  caller.Send("Fzmodem\r");
  ASSERT_TRUE(caller.WaitForBytes("Topics with: zmodem")) << door.Describe();
  ASSERT_TRUE(caller.WaitForBytes("[E] to go back")) << door.Describe();
  caller.Send("\r");
  // The result opens with its first match on top, marked grey on blue.
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) {
    return s.RowTrimmed(2) == "Zmodem on line 10" && s.Contains("[F] Find next");
  })) << caller.screen().Dump();
  caller.Send("\x1BOF");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) {
    return s.RowTrimmed(2) == "Protocol line 40" && s.Contains("[F] Find next");
  })) << caller.screen().Dump();
  const CallerScreen& s = caller.screen();
  const int match_row = s.FindRow("Zmodem on line 50");
  ASSERT_EQ(match_row, 12) << s.Dump();
  EXPECT_NE(s.At(1, match_row).bg, 1) << "End marked the match as F does";
  caller.Send("S");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

// A UTF-8 caller pasting left arrows in the viewer: as CP437 the glyph is
// ESC, but it never reaches the door as one, so the viewer stays.
TEST(CursorKeysEndToEnd, PastedArrowsOfAUtf8CallerDoNotLeaveTheViewer) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  DoorOptions options;
  options.env = {{"VX_CHARSET", "utf8"}};
  Door door(bbs, options);
  Caller& caller = door.caller();
  ASSERT_TRUE(caller.WaitForBytes("[M] for more choices")) << door.Describe();
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitForBytes("[T] for Topics")) << door.Describe();
  caller.Send("\xE2\x86\x90\xE2\x86\x90");  // ←←
  caller.Send("\xE2\x86\x90[B");            // ←[B: no scroll either
  caller.Send("3");
  ASSERT_TRUE(caller.WaitUntil([](const CallerScreen& s) {
    return s.RowTrimmed(2) == TopicLine(1, 22);
  })) << caller.screen().Dump();
  EXPECT_FALSE(door.exited());
  caller.Send("S");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

// A caller without ANSI on a terminal that sends cursor keys anyway: Down at
// the paused display and PgDn at "Press (Enter) to continue:" each end the
// pause as one key; nothing of them is typed at the menu that follows, so
// the number typed there opens its topic.
TEST(CursorKeysEndToEnd, ACursorKeyAtThePausesOfAPlainTopicIsOneKey) {
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.graphics = "0";
  bbs.WriteStandardSet(dorinfo, 18, 30);
  // The plain variants, 30 lines each: one pause in a topic.
  for (const char* n : {"5", "7"}) {
    bbs.WriteTopic(std::string("TOPIC") + n + ".ASC", NumberedLines(std::string("Topic ") + n, 30));
  }
  Door door(bbs);
  Caller& caller = door.caller();
  ASSERT_TRUE(caller.WaitForBytes("Enter your choice, [M] for more, [E] to exit: "))
      << door.Describe();
  caller.Send("5\r");
  ASSERT_TRUE(caller.WaitForBytes("---PAUSED---")) << door.Describe();
  caller.Send("\x1B[B");
  ASSERT_TRUE(caller.WaitForBytes("Press (Enter) to continue:")) << door.Describe();
  caller.Send("\x1B[6~");
  ASSERT_TRUE(caller.WaitForBytes("Enter your choice, [M] for more, [E] to exit: "))
      << door.Describe();
  const size_t menu_at = caller.received().size();
  caller.Send("7\r");
  ASSERT_TRUE(caller.WaitForBytes(TopicLine(7, 1))) << door.Describe();
  const std::string typed = caller.received().substr(menu_at);
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitForBytes("Press (Enter) to continue:")) << door.Describe();
  caller.Send("\rE\rY");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_EQ(typed.substr(0, 3), "7\r\n") << "the echo at the menu";
  EXPECT_FALSE(HasText(typed, "[6")) << typed;
}

// ---------------------------------------------------------------------------
// Debian's telnet in a tmux pane: the keys as tmux sends them for the pane's
// cursor mode (ESC [ A or ESC O A; Home, End and the pages as CSI n ~).

class TelnetCursorKeys : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!HaveTmux() || !HaveTelnet())
      GTEST_SKIP() << "tmux or telnet missing (make test installs them)";
  }
};

// The pane's rows from row 2 hold the viewer's page: the row of a line, or 0.
int RowOf(Tmux& pane, const std::string& text) {
  const std::vector<std::string> rows = pane.Capture();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == text) return static_cast<int>(i) + 1;
  }
  return 0;
}

TEST_P(TelnetCursorKeys, DownAtTheMenuAndThePagesInTheViewer) {
  const bool application_mode = GetParam();
  BbsFixture bbs;
  WriteLibrary(bbs);
  TelnetClient client;
  ASSERT_TRUE(client.Connect(25, application_mode ? "printf '\\033[?1h'" : "printf '\\033[?1l'"))
      << client.error();
  DoorOptions options;
  options.line = DoorOptions::Line::kTelnet;
  options.line_fd = client.line();
  options.env = {{"VX_CHARSET", "utf8"}};
  Door door(bbs, options);
  Tmux& pane = client.pane();
  ASSERT_TRUE(pane.WaitFor("[M] for more choices")) << pane.Dump() << door.Describe();
  // The pane's terminal is in the cursor mode asked for, so tmux sends
  // ESC O A (application) or ESC [ A (normal) for the arrows.
  EXPECT_EQ(pane.Format("keypad_cursor_flag"), application_mode ? "1" : "0");

  // Down moves the bar to topic 2: Enter opens that one.
  pane.KeyNames("Down");
  pane.KeyNames("Enter");
  auto first_row_is = [&](int line) {
    return pane.WaitUntil([line](const std::vector<std::string>& rows) {
      return rows.size() > 1 && rows[1] == TopicLine(2, line);
    });
  };
  ASSERT_TRUE(first_row_is(1)) << pane.Dump();
  pane.KeyNames("End");
  ASSERT_TRUE(first_row_is(30)) << pane.Dump();
  pane.KeyNames("Home");
  ASSERT_TRUE(first_row_is(1)) << pane.Dump();
  pane.KeyNames("NPage");
  ASSERT_TRUE(first_row_is(22)) << pane.Dump();
  pane.KeyNames("PPage");
  ASSERT_TRUE(first_row_is(1)) << pane.Dump();
  pane.KeyNames("Down");
  ASSERT_TRUE(first_row_is(2)) << pane.Dump();
  EXPECT_EQ(RowOf(pane, TopicLine(2, 22)), 22) << pane.Dump();
  pane.Keys("S");
  const ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << door.Describe();
}

INSTANTIATE_TEST_SUITE_P(CursorMode, TelnetCursorKeys, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Application" : "Normal");
                         });

// The sysop's keyboard: the door in a tmux pane under VX_LOCAL=tty, a local
// call. Down at the menu and PgDn in the viewer act; the door's screen is
// the 80x25 console with its status lines.
TEST(SysopCursorKeys, DownAtTheMenuAndPgDnInTheViewer) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.port = "COM0";
  WriteLibrary(bbs, dorinfo);
  const std::string command = "cd " + Quote(bbs.root()) + " && env -u VX_FOSSIL VX_LOCAL=tty " +
                              Quote(TAVLIN_BINARY) + "; echo DOOR-ENDED-$?; sleep 600";
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(command, 80, 25)) << tmux.start_error();
  ASSERT_TRUE(tmux.WaitFor("[M] for more choices")) << tmux.Dump();
  tmux.KeyNames("Down");
  tmux.KeyNames("Enter");
  ASSERT_TRUE(tmux.WaitUntil([](const std::vector<std::string>& rows) {
    return rows.size() > 1 && rows[1].find(TopicLine(2, 1)) == 0;
  })) << tmux.Dump();
  tmux.KeyNames("NPage");
  ASSERT_TRUE(tmux.WaitUntil([](const std::vector<std::string>& rows) {
    return rows.size() > 1 && rows[1].find(TopicLine(2, 22)) == 0;
  })) << tmux.Dump();
  // Delete is no S: the door is still in the viewer; S leaves.
  tmux.KeyNames("DC");
  tmux.Keys("7");
  ASSERT_TRUE(tmux.WaitUntil([](const std::vector<std::string>& rows) {
    return rows.size() > 1 && rows[1].find(TopicLine(2, 1)) == 0;
  })) << tmux.Dump();
  tmux.Keys("S");
  ASSERT_TRUE(tmux.WaitFor("DOOR-ENDED-0")) << tmux.Dump();
}

// ---------------------------------------------------------------------------
// The first minute. faketime starts the door's clock at a fixed time five
// seconds into a minute (an absolute start: the test never races a minute
// change), so the first minute change comes 55 seconds into the call.

std::vector<std::string> ClockFrom(const std::string& start, int speed) {
  std::string spec = "@" + start;
  if (speed > 1) spec += " x" + std::to_string(speed);
  return {"faketime", "-f", spec};
}

TEST(FirstMinute, ACallerGivenOneMinuteSeesTheMenuAndIsDroppedAtTheFirstMinuteChange) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.minutes = "1";
  WriteLibrary(bbs, dorinfo);
  DoorOptions options;
  options.prefix = ClockFrom("2026-01-01 12:00:05", 10);  // 55 s of the door's in about 6
  Door door(bbs, options);
  ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices", 20000)) << door.Describe();
  door.caller().Send("\r");
  ASSERT_TRUE(door.caller().WaitUntil(
      [](const CallerScreen& s) { return s.RowTrimmed(1).find("Time:   1") != std::string::npos; },
      20000))
      << door.caller().screen().Dump();
  const ExitStatus status = door.WaitExit(40000);
  EXPECT_TRUE(EndedWith(door, status, 2, 2));
}

TEST(FirstMinute, ACallerGivenNoMinutesIsDroppedAtOnce) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.minutes = "0";
  WriteLibrary(bbs, dorinfo);
  DoorOptions options;
  options.prefix = ClockFrom("2026-01-01 12:00:05", 1);
  Door door(bbs, options);
  const ExitStatus status = door.WaitExit(20000);
  EXPECT_TRUE(EndedWith(door, status, 2, 2));
  EXPECT_FALSE(HasText(door.caller().received(), "Enter your choice"));
}

TEST(FirstMinute, TheFirstHeaderShowsTheMinutesTheDropFileGave) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.minutes = "33";
  WriteLibrary(bbs, dorinfo);
  DoorOptions options;
  options.prefix = ClockFrom("2026-01-01 12:00:05", 1);
  Door door(bbs, options);
  ASSERT_TRUE(door.caller().WaitForBytes("[M] for more choices")) << door.Describe();
  door.caller().Send("\r");
  ASSERT_TRUE(door.caller().WaitForBytes("[T] for Topics")) << door.Describe();
  ASSERT_TRUE(door.caller().WaitUntil([](const CallerScreen& s) {
    return s.RowTrimmed(2) == TopicLine(1, 1);
  })) << door.caller().screen().Dump();
  const std::string header = door.caller().screen().RowTrimmed(1);
  EXPECT_EQ(header.substr(header.size() - 9), "Time:  33") << header;
  door.caller().Send("S");
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
}

}  // namespace
}  // namespace e2e
