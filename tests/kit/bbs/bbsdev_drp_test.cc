// The BBSDEV.DRP reader: the nineteen lines as a host writes them, the
// refusals that name their line, the odd fields that take their defaults,
// the comm types, and the minutes until the time of logoff.
#include "kit/bbs/bbsdev_drp.h"

#include <stdlib.h>
#include <time.h>

#include <functional>

#include "bbs_fixture.h"
#include "kit/bbs/logoff_time.h"
#include "kit/bbs/text_utils.h"
#include "platform/dos/clock.h"

namespace {

// The stdio call of the example: each line ends in CR LF.
std::vector<std::string> Example() {
  return {"1.0",
          "stdio",
          "",
          "J\xC3\xB6rg",
          "42",
          "80",
          "25",
          "Y",
          "N",
          "",
          "2026-12-26T03:04:05Z",
          "IBM437",
          "de-DE",
          "ENiGMA\xC2\xBD BBS 0.3.0",
          "Harbour Lights",
          "sysop",
          "30",
          "3",
          "N"};
}

// The end of line also follows the last entry, and an empty list gives a file of zero bytes, which
// is what the "empty file" case relies on.
std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

class BbsdevDrpTest : public BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    // Copied into a string before setenv runs, as the pointer from getenv may not outlive the
    // change. An unset TZ is kept as "", so TearDown unsets it again.
    old_tz_ = getenv("TZ") ? getenv("TZ") : "";
    setenv("TZ", "UTC", 1);
    // The C library picks up the new TZ for local time conversions here; the same call is needed
    // after the old value is put back.
    tzset();
    // 2026-12-26 02:54:05 UTC: ten minutes before the example's logoff.
    clock_.Set({2026, 12, 26}, {2, 54, 5, 0});
    dos::SetClock(&clock_);
  }
  void TearDown() override {
    // clock_ is a member and dies with the fixture, so the pointer given out in SetUp has to be
    // withdrawn first.
    dos::SetClock(nullptr);
    if (old_tz_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_tz_.c_str(), 1);
    }
    tzset();
    BbsFilesTest::TearDown();
  }
  // Reads the lines as BBSDEV.DRP: true when the file was taken.
  bool Read(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
    // Starts from a fresh state so that nothing carries over between the cases of a loop. It also
    // means a Door field set before calling Read is lost.
    Door = DoorState();
    // Emptied so that a message printed by a failed assertion belongs to this read and not to an
    // earlier one.
    refusal.clear();
    dir.Write("BBSDEV.DRP", Join(lines, eol));
    return ReadBbsdevDrpFile(dir.File("BBSDEV.DRP"), &refusal);
  }
  // line counts from 1 and must be 1 to 19, since the index is not checked: With(11, x) replaces
  // entry 10. The example itself is built anew on each call, so changes do not add up.
  std::vector<std::string> With(int line, const std::string& value) {
    std::vector<std::string> l = Example();
    l[static_cast<size_t>(line - 1)] = value;
    return l;
  }

  // The midnight given here is only a starting value; SetUp moves the clock to 02:54:05 before a
  // test body runs.
  dos::FakeClock clock_{{2026, 12, 26}, {0, 0, 0, 0}};
  std::string old_tz_;
  std::string refusal;
};

TEST_F(BbsdevDrpTest, TheExampleAsEnigmaWritesIt) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    ASSERT_TRUE(Read(Example(), eol)) << refusal;
    EXPECT_EQ(Door.DropCommType, DropComm::kStdio);
    // A fresh DoorState has LocalMode true, so false here shows that the reader set it from the
    // comm type.
    EXPECT_FALSE(Door.LocalMode);
    EXPECT_EQ(Door.UserName, "J\x94rg");  // decoded to CP437
    // A name of one word goes whole into the first name.
    EXPECT_EQ(Door.UserFirstName, "J\x94rg");
    EXPECT_EQ(Door.UserCity, "");
    EXPECT_EQ(Door.ScreenLength, 25);
    EXPECT_TRUE(Door.ScreenLengthGiven);
    EXPECT_TRUE(Door.AnsiGraphics);
    EXPECT_EQ(Door.TimeLeft, 10);
    EXPECT_EQ(Door.DropCharset, "cp437");
    EXPECT_EQ(Door.BbsName, "Harbour Lights");
    EXPECT_EQ(Door.SysopName, "sysop");
    EXPECT_EQ(Door.SecurityLevel, 30);
    EXPECT_EQ(Door.NodeNumber, "3");
    // The node number padded to two digits: "3" gives "03", while a node of "12" stays "12".
    EXPECT_EQ(Door.LineNumber, "03");
    EXPECT_TRUE(Door.DropNoLocalDisplay);
    EXPECT_EQ(Door.BaudText, "38400 BAUD");
    EXPECT_FALSE(Door.IsRA1);
    EXPECT_EQ(Door.DropFilePath, dir.File("BBSDEV.DRP"));
  }
}

TEST_F(BbsdevDrpTest, CommTypesAndTheirParameters) {
  struct Case {
    const char* type;
    const char* parameter;
    DropComm comm;
    int32_t handle;
    bool local;
  } cases[] = {
      {"local", "", DropComm::kLocal, -1, true},
      {"stdio", "", DropComm::kStdio, -1, false},
      {"socket", "7", DropComm::kTelnet, 7, false},
      {"Socket", "0", DropComm::kTelnet, 0, false},
      {"serial", "3", DropComm::kSerial, 3, false},
      {"winserial", "COM1", DropComm::kOther, -1, false},
      {"uart", "", DropComm::kOther, -1, false},
      {"fossil", "0", DropComm::kOther, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<std::string> l = Example();
    l[1] = c.type;
    l[2] = c.parameter;
    ASSERT_TRUE(Read(l)) << refusal;
    EXPECT_EQ(Door.DropCommType, c.comm);
    EXPECT_EQ(Door.DropCommHandle, c.handle);
    EXPECT_EQ(Door.LocalMode, c.local);
    // The type is matched without regard to case and stored in lower case, so "Socket" is kept as
    // "socket".
    EXPECT_EQ(Door.DropCommName, LowerText(c.type));
  }
}

// What would make a wrong guess refuses the file, DoorState untouched, with
// one line naming the file, the line and the fault.
TEST_F(BbsdevDrpTest, DamagedFilesAreRefusedWithTheirLine) {
  std::vector<std::string> nine = Example();
  // Cuts the nineteen lines to nine; the refusal then names the first absent line, 10.
  nine.resize(9);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* fault;
  } cases[] = {
      {"version 2.0", With(1, "2.0"), "line 1: version '2.0' is not 1.x"},
      {"no version", With(1, ""), "line 1: version '' is not 1.x"},
      {"version 1.x", With(1, "1.x"), "line 1: version '1.x' is not 1.x"},
      {"nine lines", nine, "line 10: missing: the file has 9 lines of 19"},
      {"empty file", {}, "line 1: the file is empty"},
      {"unknown comm type", With(2, "telnet"), "line 2: unknown comm type 'telnet'"},
      // The refusal goes to the sysop's terminal: no control byte of the file in it.
      {"controls in the version", With(1, "\x1B]0;x\a2.0\x7F"),
       "line 1: version '?]0;x?2.0?' is not 1.x"},
      {"controls in the comm type", With(2, "\x1B[2Jtel\x9Bnet"),
       "line 2: unknown comm type '?[2Jtel\x9Bnet'"},
      {"controls in the descriptor", [] {
         std::vector<std::string> l = Example();
         l[1] = "socket";
         l[2] = "3\x1B[1m";
         return l;
       }(),
       "line 3: '3?[1m' is not a descriptor number for comm type socket"},
      {"no comm type", With(2, ""), "line 2: unknown comm type ''"},
      {"socket without a descriptor", With(2, "socket"),
       "line 3: '' is not a descriptor number for comm type socket"},
      {"serial with a name", [] {
         std::vector<std::string> l = Example();
         l[1] = "serial";
         l[2] = "/dev/ttyS0";
         return l;
       }(),
       "line 3: '/dev/ttyS0' is not a descriptor number for comm type serial"},
      {"negative socket", [] {
         // A minus sign is refused outright, so a file cannot supply the -1 that stands for no
         // handle.
         std::vector<std::string> l = Example();
         l[1] = "socket";
         l[2] = "-1";
         return l;
       }(),
       "line 3: '-1' is not a descriptor number for comm type socket"},
      {"empty name", With(4, "  "), "line 4: the caller's name is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Read(c.lines));
    EXPECT_EQ(refusal, "BBSDEV.DRP refused: " + dir.File("BBSDEV.DRP") + " " + c.fault);
    EXPECT_EQ(Door.UserName, "");
    // 5 is the value of a fresh DoorState, not something read: the example's own logoff would have
    // given 10.
    EXPECT_EQ(Door.TimeLeft, 5);
    EXPECT_TRUE(Door.LocalMode);
    EXPECT_EQ(Door.DropFilePath, "");
  }
}

// Any other odd field takes its default; the file is read.
TEST_F(BbsdevDrpTest, OddFieldsTakeTheirDefaults) {
  // The checks capture nothing and read the global Door, so each must run right after its own Read
  // and before the next one resets the state.
  struct Case {
    int line;
    const char* value;
    std::function<void()> check;
  } cases[] = {
      {1, "1", [] {}},
      {1, "1.12", [] {}},
      {6, "0", [] { EXPECT_EQ(Door.ScreenLength, 25); }},
      {7, "0",
       [] {
         // A length of 0 falls back to 24 lines, and ScreenLengthGiven tells this apart from a
         // length the host really stated.
         EXPECT_EQ(Door.ScreenLength, 24);
         EXPECT_FALSE(Door.ScreenLengthGiven);
       }},
      {7, "300", [] { EXPECT_FALSE(Door.ScreenLengthGiven); }},
      {7, "50", [] { EXPECT_EQ(Door.ScreenLength, 50); }},
      {8, "y", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {8, "N", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {11, "", [] { EXPECT_EQ(Door.TimeLeft, 32767); }},
      {11, "tomorrow", [] { EXPECT_EQ(Door.TimeLeft, 5); }},
      {11, "2026-12-26 03:04:05", [] { EXPECT_EQ(Door.TimeLeft, 5); }},  // no zone
      {12, "UTF-8", [] { EXPECT_EQ(Door.DropCharset, "utf8"); }},
      {12, "utf-8", [] { EXPECT_EQ(Door.DropCharset, "utf8"); }},
      {12, "cp437", [] { EXPECT_EQ(Door.DropCharset, "cp437"); }},
      {12, "IBM850", [] { EXPECT_EQ(Door.DropCharset, "cp437"); }},
      {12, "", [] { EXPECT_EQ(Door.DropCharset, ""); }},
      {15, "", [] { EXPECT_EQ(Door.BbsName, "BBS"); }},
      {15, "Caf\xC3\xA9 Noir", [] { EXPECT_EQ(Door.BbsName, "Caf\x82 Noir"); }},
      {16, "", [] { EXPECT_EQ(Door.SysopName, "Sysop"); }},
      {16, "Ann Lee",
       [] {
         EXPECT_EQ(Door.SysopFirstName, "Ann");
         EXPECT_EQ(Door.SysopLastName, "Lee");
       }},
      {17, "sysop", [] { EXPECT_EQ(Door.SecurityLevel, 255); }},
      {17, "SysOp", [] { EXPECT_EQ(Door.SecurityLevel, 255); }},
      {17, "cosysop", [] { EXPECT_EQ(Door.SecurityLevel, 254); }},
      {17, "99999", [] { EXPECT_EQ(Door.SecurityLevel, 65535); }},
      {17, "-5", [] { EXPECT_EQ(Door.SecurityLevel, 0); }},
      {17, "guest", [] { EXPECT_EQ(Door.SecurityLevel, 0); }},
      {18, "abc", [] { EXPECT_EQ(Door.NodeNumber, "1"); }},
      {18, "1000", [] { EXPECT_EQ(Door.NodeNumber, "1"); }},
      {18, "12", [] { EXPECT_EQ(Door.LineNumber, "12"); }},
      {19, "Y", [] { EXPECT_FALSE(Door.DropNoLocalDisplay); }},
      {19, "y", [] { EXPECT_FALSE(Door.DropNoLocalDisplay); }},
      {19, "", [] { EXPECT_FALSE(Door.DropNoLocalDisplay); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " '" + c.value + "'");
    ASSERT_TRUE(Read(With(c.line, c.value))) << refusal;
    c.check();
  }
}

TEST_F(BbsdevDrpTest, TheNameIsDecodedToCp437AndCutAt35) {
  ASSERT_TRUE(Read(With(4, "  Dark Star  ")));
  EXPECT_EQ(Door.UserName, "Dark Star");
  EXPECT_EQ(Door.UserFirstName, "Dark");
  // The split leaves the separating space at the front of the caller's last name, unlike the
  // sysop's, where "Ann Lee" gives "Lee".
  EXPECT_EQ(Door.UserLastName, " Star");
  // A character CP437 has, one it has not, and broken bytes.
  ASSERT_TRUE(Read(With(4, "\xC3\x85sa \xF0\x9F\x98\x80" "c\xC3" "d\xFF")));
  // C3 85 becomes the single byte 8F, the four bytes of the emoji become one "?", the C3 cut short
  // by "d" becomes "?" with the "d" kept, and FF becomes "?". The literals are split because a hex
  // escape would otherwise swallow a following "c" or "d".
  EXPECT_EQ(Door.UserName, "\x8F" "sa ?c?d?");
  ASSERT_TRUE(Read(With(4, std::string(50, 'n'))));
  EXPECT_EQ(Door.UserName, std::string(35, 'n'));
  // A byte-order mark before the version is not part of it.
  ASSERT_TRUE(Read(With(1, "\xEF\xBB\xBF" "1.0"))) << refusal;
}

TEST_F(BbsdevDrpTest, MinutesUntilTheTimeOfLogoff) {
  // The fourth number of now is hundredths of a second. Seconds do not round the result: from
  // 02:53:35 the minute changes eleven times, at 02:54 up to 03:04, so the answer is 11. A year
  // ahead is 525600 minutes and is held at 32767, the most the 16-bit field takes.
  struct Case {
    const char* what;
    dos::TimeOfDay now;
    const char* logoff;
    int16_t minutes;
  } cases[] = {
      {"ten minutes ahead", {2, 54, 5, 0}, "2026-12-26T03:04:05Z", 10},
      {"half a second short of ten", {2, 54, 5, 50}, "2026-12-26T03:04:05Z", 10},
      // Minutes as the door counts them: the minute changes up to the logoff.
      {"ten and a half", {2, 53, 35, 0}, "2026-12-26T03:04:05Z", 11},
      {"read a second after the host wrote ten", {2, 54, 6, 0}, "2026-12-26T03:04:05Z", 10},
      {"read fifty seconds after", {2, 54, 55, 0}, "2026-12-26T03:04:05Z", 10},
      {"ten on the minute", {2, 54, 0, 0}, "2026-12-26T03:04:00Z", 10},
      {"a second short of ten on the minute", {2, 54, 1, 0}, "2026-12-26T03:04:00Z", 10},
      {"just before a minute change", {3, 3, 59, 0}, "2026-12-26T03:04:00Z", 1},
      {"a few seconds ahead", {3, 4, 0, 0}, "2026-12-26T03:04:05Z", 1},
      {"with an offset", {2, 54, 5, 0}, "2026-12-26T04:04:05+01:00", 10},
      {"with a fraction", {2, 54, 5, 0}, "2026-12-26t03:04:05.999z", 10},
      {"a day ahead", {3, 4, 5, 0}, "2026-12-27T03:04:05Z", 1440},
      {"beyond the field", {3, 4, 5, 0}, "2027-12-26T03:04:05Z", 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before Read, which works out TimeLeft from the clock at that moment.
    clock_.Set({2026, 12, 26}, c.now);
    ASSERT_TRUE(Read(With(11, c.logoff))) << refusal;
    EXPECT_EQ(Door.TimeLeft, c.minutes);
  }
}

TEST_F(BbsdevDrpTest, ATimeOfLogoffThatHasPassedEndsTheCallAsASpentLimit) {
  // The first time equals the fixture's clock exactly: a logoff at this very second already counts
  // as passed.
  for (const char* logoff : {"2026-12-26T02:54:05Z", "2026-12-26T02:00:00Z", "2020-01-01T00:00:00Z"}) {
    SCOPED_TRACE(logoff);
    Door = DoorState();
    dir.Write("BBSDEV.DRP", Join(With(11, logoff)));
    // The reader is called directly because it ends the door with exit code 2 here instead of
    // returning; TimeLeft is already 0 by then.
    EXPECT_EQ(HaltCode([&] { ReadBbsdevDrpFile(dir.File("BBSDEV.DRP"), &refusal); }), 2);
    EXPECT_EQ(Door.TimeLeft, 0);
  }
}

TEST(LogoffTime, Rfc3339Forms) {
  // An offset is subtracted to reach UTC, so -00:30 adds 1800 seconds. Seconds and a zone are
  // required, an offset needs its colon, a point needs digits after it, and trailing characters
  // are refused. February 29 passes in 2024 but not in 2023.
  struct Case {
    const char* text;
    bool ok;
    int64_t seconds;
  } cases[] = {
      {"1970-01-01T00:00:00Z", true, 0},
      {"2026-12-26T03:04:05Z", true, 1798254245},
      {"2026-12-26T03:04:05-00:30", true, 1798254245 + 1800},
      {"2024-02-29T00:00:00Z", true, 1709164800},
      {"2023-02-29T00:00:00Z", false, 0},
      {"2026-13-01T00:00:00Z", false, 0},
      {"2026-12-26T24:00:00Z", false, 0},
      {"2026-12-26T03:04Z", false, 0},
      {"2026-12-26T03:04:05", false, 0},
      {"2026-12-26T03:04:05.Z", false, 0},
      {"2026-12-26T03:04:05Z ", false, 0},
      {"2026-12-26T03:04:05+0100", false, 0},
      {"26-12-26T03:04:05Z", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1 because the first case expects 0, which an untouched zero would match by
    // accident.
    int64_t seconds = -1;
    EXPECT_EQ(ParseLogoffTime(c.text, &seconds), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

// The minute changes after now up to the logoff, at least 1 while it is
// ahead: the door ends the call at the last minute change before it.
TEST(LogoffTime, MinutesAreTheMinuteChangesBeforeTheLogoff) {
  // The result is the whole minutes of logoff less those of now, raised to 1 while the logoff is
  // ahead. 719 and 119 give 11 - 1 = 10, 659 and 60 give 10 - 1 = 9, and 100 and 99 share a
  // minute, so 0 becomes 1. Equal or past times give 0, and 40000 minutes are capped at 32767.
  struct Case {
    int64_t logoff, now;
    int32_t minutes;
  } cases[] = {
      {100, 100, 0}, {100, 101, 0},  {100, 99, 1},   {660, 60, 10},
      {659, 60, 9},  {700, 100, 10}, {700, 101, 10}, {719, 119, 10},
      {60, 59, 1},   {61, 59, 1},    {-30, -90, 1},  {60LL * 40000, 0, 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MinutesUntil(c.logoff, c.now), c.minutes) << c.logoff << " " << c.now;
  }
}

}  // namespace
