// The usage log end to end: the built door as a BBS runs it, with Log set
// in TAVLIN.CFG. Three calls write exactly their events and `tavlin --stats`
// names what they did; fifty doors on fifty nodes share one log without a
// torn or lost line; every way out ends with a call-end line; hostile names
// and search words stay inside their fields; and a log that cannot be
// written (a directory, a FIFO nobody reads, a full or read-only file
// system) never holds up or changes the call.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

constexpr int kSpedUpTimeoutMs = 40000;

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    lines.push_back(text.substr(start, at - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A line of the log as its format promises: one flat JSON object of
// strings and whole numbers, the time, node, call and event first.
bool WholeLine(const std::string& line) {
  static const std::regex kLine(
      "\\{\"time\":\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}\","
      "\"node\":[0-9]+,\"call\":\"[0-9]+\",\"event\":\"[a-z-]+\""
      "(,\"[a-z]+\":(\"([^\"\\\\\\x00-\\x1f]|\\\\[\"\\\\/"
      "bfnrt]|\\\\u[0-9a-f]{4})*\"|-?[0-9]+))*\\}");
  return std::regex_match(line, kLine);
}

// A field's value as written (a string's escapes left as they are).
std::string Field(const std::string& line, const std::string& key) {
  const std::regex field("\"" + key + "\":(\"((?:[^\"\\\\]|\\\\.)*)\"|(-?[0-9]+))");
  std::smatch m;
  if (!std::regex_search(line, m, field)) return "(none)";
  return m[2].matched ? m[2].str() : m[3].str();
}

// The number of the node a line names.
std::string NodeOf(const std::string& line) {
  static const std::regex node("\"node\":([0-9]+)");
  std::smatch m;
  return std::regex_search(line, m, node) ? m[1].str() : "(none)";
}

// The log's lines, each checked whole.
std::vector<std::string> LogLines(const BbsFixture& bbs, const std::string& name = "usage.log") {
  if (!bbs.Exists(name)) return {};
  const std::string text = bbs.Read(name);
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the log ends inside a line";
  std::vector<std::string> lines = Split(text);
  for (const std::string& line : lines) EXPECT_TRUE(WholeLine(line)) << line;
  return lines;
}

// Each line as "event field=value ...", the fields asked for.
std::string Brief(const std::string& line) {
  const std::string event = Field(line, "event");
  static const std::map<std::string, std::vector<std::string>> kShown = {
      {"call-start", {"caller", "dropfile", "line", "charset", "rows", "minutes"}},
      {"topic-open", {"catalogue", "entry", "topic", "description", "from"}},
      {"topic-left", {"topic", "furthest", "lines"}},
      {"catalogue", {"catalogue", "parent", "entry"}},
      {"search", {"words", "found"}},
      {"call-end", {"code", "status", "reason"}},
  };
  std::string brief = event;
  const auto shown = kShown.find(event);
  if (shown == kShown.end()) return brief;
  for (const std::string& key : shown->second) brief += " " + key + "=" + Field(line, key);
  return brief;
}

// The lines of one call (its call field), in order.
std::vector<std::string> CallBriefs(const std::vector<std::string>& lines,
                                    const std::string& call) {
  std::vector<std::string> briefs;
  for (const std::string& line : lines) {
    if (Field(line, "call") == call) briefs.push_back(Brief(line));
  }
  return briefs;
}

// The calls in the order their first line appears.
std::vector<std::string> Calls(const std::vector<std::string>& lines) {
  std::vector<std::string> calls;
  for (const std::string& line : lines) {
    const std::string call = Field(line, "call");
    if (std::find(calls.begin(), calls.end(), call) == calls.end()) calls.push_back(call);
  }
  return calls;
}

// Three topics, Find on, the log in the door's directory (or `log`).
void WriteLibrary(const BbsFixture& bbs, const DorinfoFile& dorinfo,
                  const std::string& log = "usage.log", const std::string& more = "") {
  bbs.Write("TAVLIN.CFG",
            bbs.DefaultConfig().Text() + "\r\nFind = on\r\nLog = " + log + "\r\n" + more);
  bbs.WriteDorinfo(dorinfo);
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1));
  bbs.WriteCatalogue(
      {{"WELCOME", "Welcome aboard"}, {"MODEMS", "Choosing a modem"}, {"RULES", "House rules"}});
  for (const char* t : {"WELCOME", "MODEMS", "RULES"}) {
    bbs.WriteTopic(t, NumberedLines(std::string("Topic ") + t, 30));
  }
}

const char kMenuPrompt[] = "Enter your choice, [F] to find, or [E] to exit";

// The typical call on this library: the first topic, back, and out.
std::vector<Step> ShortCall() {
  return {{kMenuPrompt, "\r"},
          {"[T] for Topics", "T"},
          {kMenuPrompt, "E"},
          {"Are you sure", "Y"},
          {"Returning to", ""}};
}

struct ToolRun {
  ExitStatus status;
  std::string out, err;
};

// tavlin --stats in the door's directory, as the sysop runs it.
ToolRun RunStats(const BbsFixture& bbs, const std::vector<std::string>& args = {},
                 const std::string& lang = "C.UTF-8") {
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.local = "";
  options.args = {"--stats"};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.env = {{"LC_ALL", lang}};
  Door door(bbs, options);
  ToolRun run;
  run.status = door.WaitExit();
  run.out = door.out();
  run.err = door.err();
  return run;
}

// Keeps the caller busy until the door ends: the time limit, not inactivity.
void KeepBusyUntilTheEnd(Door& door) {
  for (int i = 0; !door.exited(); ++i) {
    const size_t seen = door.caller().received().size();
    door.caller().Send(i % 2 ? "8" : "2");
    ASSERT_TRUE(door.Pump([&] { return door.caller().received().size() > seen || door.exited(); },
                          kSpedUpTimeoutMs))
        << door.Describe();
  }
}

TEST(UsageLogEndToEnd, ThreeCallsWriteTheirEventsAndTheReportNamesThem) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  DorinfoFile dorinfo;
  WriteLibrary(bbs, dorinfo);
  {
    // A topic from the menu, then a search that finds nothing; the caller leaves.
    Door door(bbs);
    ASSERT_TRUE(door.RunSteps({{kMenuPrompt, "\r"},
                               {"[T] for Topics", "T"},
                               {kMenuPrompt, "F"},
                               {"Find what? ", "zzqx\r"},
                               {"Nothing found for: zzqx", ""},
                               {kMenuPrompt, "E"},
                               {"Are you sure", "Y"}}))
        << door.Describe();
    EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  }
  {
    // A topic from a search's results, and a hang-up in the viewer.
    Door door(bbs);
    ASSERT_TRUE(door.RunSteps({{kMenuPrompt, "F"},
                               {"Find what? ", "modem\r"},
                               {"Topics with: modem", "\r"},
                               {"[F] Find next", ""}}))
        << door.Describe();
    door.caller().Hangup();
    EXPECT_TRUE(EndedWith(door, door.WaitExit(), 1, 1));
  }
  {
    // The time runs out, on a clock sixty times faster.
    DorinfoFile short_of_time = dorinfo;
    short_of_time.minutes = "3";
    bbs.WriteDorinfo(short_of_time);
    DoorOptions options;
    options.prefix = SpedUpClock(120);
    Door door(bbs, options);
    ASSERT_TRUE(door.caller().WaitForBytes(kMenuPrompt, kSpedUpTimeoutMs)) << door.Describe();
    KeepBusyUntilTheEnd(door);
    EXPECT_TRUE(EndedWith(door, door.WaitExit(kSpedUpTimeoutMs), 2, 2));
  }

  const std::vector<std::string> lines = LogLines(bbs);
  const std::vector<std::string> calls = Calls(lines);
  ASSERT_EQ(calls.size(), 3u) << bbs.Read("usage.log");
  const std::string start =
      "call-start caller=John Smith dropfile=DORINFO line=socket charset=cp437 rows=24 minutes=";
  EXPECT_EQ(CallBriefs(lines, calls[0]),
            (std::vector<std::string>{
                start + "45",
                "topic-open catalogue=TAVLIN entry=1 topic=WELCOME description=Welcome aboard "
                "from=menu",
                "topic-left topic=WELCOME furthest=21 lines=30",
                "search words=zzqx found=0",
                "call-end code=0 status=0 reason=left",
            }));
  EXPECT_EQ(CallBriefs(lines, calls[1]),
            (std::vector<std::string>{
                start + "45",
                "search words=modem found=1",
                "topic-open catalogue=TAVLIN entry=2 topic=MODEMS description=Choosing a modem "
                "from=search",
                "topic-left topic=MODEMS furthest=21 lines=30",
                "call-end code=1 status=1 reason=carrier lost",
            }));
  EXPECT_EQ(CallBriefs(lines, calls[2]),
            (std::vector<std::string>{start + "3", "call-end code=2 status=2 reason=time limit"}));
  for (const std::string& line : lines) EXPECT_EQ(NodeOf(line), "1");

  const ToolRun run = RunStats(bbs);
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe() << run.err;
  const std::string& out = run.out;
  EXPECT_NE(out.find("Calls: 3, by 1 callers"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  WELCOME      \u2588"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  MODEMS       \u2588"), std::string::npos) << out;
  EXPECT_NE(out.find("Topics no call opened (1 of 3 in the library)\n  RULES        House rules\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Searches that found nothing (1 different, of 2 searches)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  zzqx\n"), std::string::npos) << out;
  for (const char* end :
       {"       0  left                        1\n", "       1  carrier lost                1\n",
        "       2  time limit                  1\n"}) {
    EXPECT_NE(out.find(end), std::string::npos) << end << out;
  }
  for (const std::string& line : Split(out)) {
    size_t columns = 0;
    for (const char c : line) columns += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
  }
  // The same log, read in a locale without UTF-8: '#' for the bars.
  const ToolRun ascii = RunStats(bbs, {"usage.log"}, "C");
  EXPECT_NE(ascii.out.find("\n  WELCOME      ###"), std::string::npos) << ascii.out;
  EXPECT_EQ(std::count_if(ascii.out.begin(), ascii.out.end(),
                          [](char c) { return static_cast<uint8_t>(c) >= 0x80; }),
            0)
      << ascii.out;
  // --since after the log's days: nothing to report, status 1.
  const ToolRun later = RunStats(bbs, {"--since=2999-01-01"});
  EXPECT_TRUE(later.status.exited && later.status.code == 1) << later.status.Describe();
}

TEST(UsageLogEndToEnd, AMissingOrUnreadableLogIsStatusOneOrTwo) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile());
  ToolRun missing = RunStats(bbs);
  EXPECT_TRUE(missing.status.exited && missing.status.code == 1) << missing.status.Describe();
  EXPECT_NE(missing.err.find("usage.log: No such file or directory"), std::string::npos)
      << missing.err;
  bbs.MakeDir("logdir");
  ToolRun dir = RunStats(bbs, {"logdir"});
  EXPECT_TRUE(dir.status.exited && dir.status.code == 2) << dir.status.Describe();
  bbs.Write("TAVLIN.CFG", bbs.DefaultConfig().Text());
  ToolRun none = RunStats(bbs);
  EXPECT_TRUE(none.status.exited && none.status.code == 2) << none.status.Describe();
  EXPECT_NE(none.err.find("TAVLIN.CFG names no Log"), std::string::npos) << none.err;
  EXPECT_EQ(bbs.List(""), (std::vector<std::string>{"TAVLIN.CFG", "bbs", "help", "logdir"}));
}

// Fifty doors, one a node, all at once, each opening four topics: every line
// of the shared log whole, none lost, each node's lines in its own order.
TEST(UsageLogEndToEnd, FiftyDoorsOnFiftyNodesShareOneLog) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile());
  bbs.Write("bbs/DOOR32.SYS", CrLfLines({"0", "0", "38400", "Harbour Lights BBS", "0", "Guest",
                                         "Guest", "10", "60", "1", "1"}));
  constexpr int kDoors = 50;
  std::vector<std::unique_ptr<Door>> doors;
  for (int node = 1; node <= kDoors; ++node) {
    DoorOptions options;
    options.line = DoorOptions::Line::kNone;
    options.local = "none";
    options.args = {"--dropfile=" + bbs.Path("bbs/DOOR32.SYS"), "--node=" + std::to_string(node)};
    options.local_keys = "\rT2\rT2\rT2\rTEY";
    options.close_local_keys = true;
    doors.push_back(std::make_unique<Door>(bbs, options));
  }
  for (auto& door : doors) {
    const ExitStatus status = door->WaitExit(30000);
    EXPECT_TRUE(status.exited && status.code == 0) << door->Describe();
  }
  const std::vector<std::string> lines = LogLines(bbs);
  EXPECT_EQ(lines.size(), static_cast<size_t>(kDoors * 10));
  std::map<std::string, std::vector<std::string>> by_node;
  for (const std::string& line : lines) by_node[NodeOf(line)].push_back(Brief(line));
  ASSERT_EQ(by_node.size(), static_cast<size_t>(kDoors));
  for (const auto& node : by_node) {
    const std::vector<std::string>& events = node.second;
    ASSERT_EQ(events.size(), 10u) << "on node " << node.first;
    EXPECT_EQ(events.front(),
              "call-start caller=Guest dropfile=DOOR32.SYS line=local charset=cp437 rows=24 "
              "minutes=60");
    EXPECT_EQ(events.back(), "call-end code=0 status=0 reason=left");
    EXPECT_EQ(events[1].substr(0, 10), "topic-open");
    EXPECT_EQ(events[8].substr(0, 10), "topic-left");
  }
}

// ---------------------------------------------------------------------------
// Every way out ends with a call-end line, written before the exit message.

struct WayOut {
  const char* what;
  std::function<void(BbsFixture&, DoorOptions&)> setup;
  std::function<void(Door&)> run;
  int status;  // the process's exit status
  int code;    // the exit code raised
  const char* reason;
  bool topic_left;  // a topic-left line just before the end
};

void LeaveFromTheMenu(Door& door) {
  ASSERT_TRUE(door.RunSteps(ShortCall())) << door.Describe();
}

void HangUpInTheViewer(Door& door) {
  ASSERT_TRUE(door.RunSteps({{kMenuPrompt, "\r"}, {"[T] for Topics", ""}})) << door.Describe();
  door.caller().Hangup();
}

void HangUpAtTheMenu(Door& door) {
  ASSERT_TRUE(door.caller().WaitForBytes(kMenuPrompt)) << door.Describe();
  door.caller().Hangup();
}

void SpeedUp(BbsFixture&, DoorOptions& options) {
  options.prefix = SpedUpClock(60);
}

class EndEvents : public ::testing::TestWithParam<WayOut> {};

TEST_P(EndEvents, TheCallEndIsLoggedWithItsCodeAndStatus) {
  const WayOut& w = GetParam();
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile());
  DoorOptions options;
  if (w.setup) w.setup(bbs, options);
  Door door(bbs, options);
  if (w.run) w.run(door);
  const ExitStatus status = door.WaitExit(kSpedUpTimeoutMs);
  EXPECT_TRUE(EndedWith(door, status, w.status, w.code));
  const std::vector<std::string> lines = LogLines(bbs);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(Brief(lines.back()), "call-end code=" + std::to_string(w.code) +
                                     " status=" + std::to_string(w.status) + " reason=" + w.reason);
  if (w.topic_left) {
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Field(lines[lines.size() - 2], "event"), "topic-left");
  }
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, EndEvents,
    ::testing::Values(
        WayOut{"Leaving", nullptr, LeaveFromTheMenu, 0, 0, "left", false},
        WayOut{"HangUpInTheViewer", nullptr, HangUpInTheViewer, 1, 1, "carrier lost", true},
        WayOut{"HangUpAtTheMenu", nullptr, HangUpAtTheMenu, 1, 1, "carrier lost", false},
        WayOut{"TimeLimit",
               [](BbsFixture& bbs, DoorOptions& options) {
                 DorinfoFile dorinfo;
                 dorinfo.minutes = "2";
                 bbs.WriteDorinfo(dorinfo);
                 options.prefix = SpedUpClock(120);
               },
               [](Door& door) {
                 ASSERT_TRUE(door.caller().WaitForBytes(kMenuPrompt, kSpedUpTimeoutMs));
                 KeepBusyUntilTheEnd(door);
               },
               2, 2, "time limit", false},
        WayOut{"Inactivity", SpeedUp, nullptr, 3, 3, "inactivity", false},
        // A caller that stops reading during a start topic: code 7 ends
        // the process with 0 inside its message.
        WayOut{"CtsTimeout",
               [](BbsFixture& bbs, DoorOptions& options) {
                 bbs.WriteTopic("LONG", LongLines("Long", 100));
                 bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1, 80, 6));
                 options.args = {"LONG"};
                 options.door_send_buffer = 1;
                 options.prefix = SpedUpClock(60);
               },
               [](Door& door) { door.caller().SetReadCap(0); }, 0, 7, "cts timeout", true},
        // TAVLIN.CFG without its catalogue and topic lines: code 8, ended with
        // 0, before any call starts.
        WayOut{"ConfigurationError",
               [](BbsFixture& bbs, DoorOptions&) {
                 ConfigFile config = bbs.DefaultConfig();
                 config.catalogue_prefix.clear();
                 config.topic_prefix.clear();
                 bbs.Write("TAVLIN.CFG", config.Text() + "Log = usage.log\r\n");
               },
               nullptr, 0, 8, "config error", false}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------

// A caller named with a tab, quotes, a backslash and ANSI sequences, who
// types the same into the search: one line an event, and the report shows
// it all as harmless text.
TEST(UsageLogEndToEnd, HostileNamesAndWordsStayInsideTheirFields) {
  BbsFixture bbs;
  DorinfoFile dorinfo;
  dorinfo.caller_first = "EVIL\t\"X\x1B]0;PWN\x07\x1B[2J";
  dorinfo.caller_last = "\\\",\"event\":\"call-end";
  WriteLibrary(bbs, dorinfo);
  Door door(bbs);
  ASSERT_TRUE(door.RunSteps({{kMenuPrompt, "F"},
                             {"Find what? ", "a\t\"\x1B[2J\\\"}\r"},
                             {"Nothing found for:", ""},
                             {kMenuPrompt, "E"},
                             {"Are you sure", "Y"}}))
      << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  const std::vector<std::string> lines = LogLines(bbs);
  std::vector<std::string> events;
  for (const std::string& line : lines) events.push_back(Field(line, "event"));
  EXPECT_EQ(events, (std::vector<std::string>{"call-start", "search", "call-end"}))
      << bbs.Read("usage.log");
  const std::string caller = Field(lines[0], "caller");
  EXPECT_NE(caller.find("\\u0009\\\""), std::string::npos) << caller;
  EXPECT_NE(caller.find("\\u001b]0;"), std::string::npos) << caller;

  for (const char* lang : {"C.UTF-8", "C"}) {
    const ToolRun run = RunStats(bbs, {}, lang);
    EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe();
    EXPECT_EQ(std::count_if(run.out.begin(), run.out.end(),
                            [](char c) {
                              const uint8_t b = static_cast<uint8_t>(c);
                              return b != '\n' && (b < 0x20 || b == 0x7F);
                            }),
              0)
        << lang << ": " << run.out;
    EXPECT_NE(run.out.find("Calls: 1, by 1 callers"), std::string::npos) << run.out;
  }
}

// Without a Log line the door's directory holds after a call what it held
// before, as it always did.
TEST(UsageLogEndToEnd, WithoutALogLineNoFileIsWritten) {
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile());
  bbs.Write("TAVLIN.CFG", bbs.DefaultConfig().Text() + "\r\nFind = on\r\n");
  const std::vector<std::string> root = bbs.List(""), help = bbs.List("help");
  Door door(bbs);
  ASSERT_TRUE(door.RunSteps(ShortCall())) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_EQ(bbs.List(""), root);
  EXPECT_EQ(bbs.List("help"), help);
  EXPECT_EQ(door.err(), "");
}

// The door's user is no root: a log in a directory it may not write to is
// reported by --check, and a call goes on without it.
TEST(UsageLogEndToEnd, ALogTheDoorsUserMayNotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as another user";
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile(), "locked/usage.log");
  bbs.MakeDir("locked");
  for (const char* d : {"", "/help"}) ASSERT_EQ(chmod((bbs.root() + d).c_str(), 0755), 0);
  ASSERT_EQ(chmod(bbs.Path("bbs").c_str(), 0777), 0);
  for (const char* f : {"bbs/DORINFO1.DEF", "bbs/EXITINFO.BBS"}) {
    ASSERT_EQ(chmod(bbs.Path(f).c_str(), 0666), 0);
  }
  ASSERT_EQ(chmod(bbs.Path("locked").c_str(), 0555), 0);

  DoorOptions check;
  check.line = DoorOptions::Line::kNone;
  check.local = "";
  check.args = {"--check"};
  check.run_as = 65534;
  Door checker(bbs, check);
  const ExitStatus status = checker.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 1) << checker.Describe();
  EXPECT_NE(checker.out().find("usage log 'locked/usage.log' cannot be written: cannot create a "
                               "file in locked (Permission denied)"),
            std::string::npos)
      << checker.out();

  DoorOptions options;
  options.local = "none";
  options.run_as = 65534;
  Door door(bbs, options);
  ASSERT_TRUE(door.RunSteps(ShortCall())) << door.Describe();
  EXPECT_TRUE(door.WaitExit().exited);
  EXPECT_NE(door.err().find("Usage log locked/usage.log: Permission denied"), std::string::npos)
      << door.err();
  EXPECT_FALSE(bbs.Exists("locked/usage.log"));
}

// ---------------------------------------------------------------------------
// A log that cannot be written: the call goes on, unslowed, with its usual
// code, and the sysop is told once on standard error (no local console).

bool CanMountPrivately() {
  return system("unshare -m sh -c 'mount -t tmpfs none /mnt' >/dev/null 2>&1") == 0;
}

struct BadLog {
  const char* what;
  const char* log;
  const char* why;  // in the note on standard error
  bool needs_mount;
  std::function<void(BbsFixture&, DoorOptions&)> setup;
};

class UnwritableLog : public ::testing::TestWithParam<BadLog> {};

TEST_P(UnwritableLog, TheCallGoesOnAndTheSysopIsToldOnce) {
  const BadLog& b = GetParam();
  if (b.needs_mount && !CanMountPrivately()) GTEST_SKIP() << "no private mount namespace here";
  BbsFixture bbs;
  WriteLibrary(bbs, DorinfoFile(), b.log);
  DoorOptions options;
  options.local = "none";
  b.setup(bbs, options);
  Door door(bbs, options);
  ASSERT_TRUE(door.RunSteps(ShortCall())) << door.Describe();
  const ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 0) << door.Describe();
  EXPECT_TRUE(door.caller().screen().Contains("Returning to HARBOUR LIGHTS BBS"));
  const std::string note = std::string("Usage log ") + b.log + ": " + b.why;
  size_t count = 0;
  for (size_t p = door.err().find(note); p != std::string::npos; p = door.err().find(note, p + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << door.err();
  EXPECT_NE(door.err().find("Normal Termination"), std::string::npos) << door.err();
  EXPECT_FALSE(bbs.Exists("PROG_ERR.LOG"));
}

// The door runs in a mount namespace of its own, on a small tmpfs the
// script fills or makes read-only first.
std::vector<std::string> OnPrivateMount(const std::string& dir, const std::string& then) {
  return {"unshare",
          "-m",
          "sh",
          "-c",
          "mount -t tmpfs -o size=16k none '" + dir + "' && " + then + " && exec \"$@\"",
          "door"};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnwritableLog,
    ::testing::Values(BadLog{"ADirectory", "logs", "Is a directory", false,
                             [](BbsFixture& bbs, DoorOptions&) { bbs.MakeDir("logs"); }},
                      BadLog{"AFifoNobodyReads", "fifo", "No such device or address", false,
                             [](BbsFixture& bbs, DoorOptions&) {
                               ASSERT_EQ(::mkfifo(bbs.Path("fifo").c_str(), 0644), 0);
                             }},
                      BadLog{"AMissingDirectory", "gone/usage.log", "No such file or directory",
                             false, [](BbsFixture&, DoorOptions&) {}},
                      BadLog{"AFullFileSystem", "full/usage.log", "No space left on device", true,
                             [](BbsFixture& bbs, DoorOptions& options) {
                               bbs.MakeDir("full");
                               options.prefix =
                                   OnPrivateMount(bbs.Path("full"),
                                                  "{ dd if=/dev/zero of='" + bbs.Path("full/fill") +
                                                      "' bs=1k count=64 2>/dev/null; true; }");
                             }},
                      // The door's file-size limit (ulimit -f, systemd's LimitFSIZE)
                      // already reached by the log: no SIGXFSZ ends the door.
                      BadLog{"ALogAtTheFileSizeLimit", "big.log", "File too large", false,
                             [](BbsFixture& bbs, DoorOptions& options) {
                               bbs.Write("big.log", std::string(16384, 'x') + "\n");
                               options.prefix = {"sh", "-c", "ulimit -f 16 && exec \"$@\"", "door"};
                             }},
                      BadLog{"AReadOnlyFileSystem", "ro/usage.log", "Read-only file system", true,
                             [](BbsFixture& bbs, DoorOptions& options) {
                               bbs.MakeDir("ro");
                               options.prefix = OnPrivateMount(
                                   bbs.Path("ro"), "mount -o remount,ro '" + bbs.Path("ro") + "'");
                             }}),
    [](const ::testing::TestParamInfo<BadLog>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace e2e
