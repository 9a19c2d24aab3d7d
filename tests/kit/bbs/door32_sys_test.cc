// The DOOR32.SYS reader: its eleven lines as a table, and one defined
// outcome for each damaged line (empty, not a number, too long).
#include "kit/bbs/door32_sys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "bbs_fixture.h"

namespace {

// One whole file, entry n - 1 holding line n, that the tests join as it stands or with a single
// entry replaced. Node 4 and 37 minutes differ from the kit's starting values, 1 and 5, so a line
// that was never read shows up.
const std::vector<std::string> kDoor32 = {
    "2", "7", "115200", "Lantern BBS", "12", "Jane Doe", "DarkStar", "50", "37", "1", "4"};

// The last line gets its line end too, so a file whose eleventh line is empty still contains that
// line.
std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

class Door32SysTest : public BbsFilesTest {
 protected:
  // Door is global and a reader leaves some fields alone when a line is bad. Without the reset,
  // the value of the read before would pass for the default a case expects.
  void Read(const std::string& text) {
    Door = DoorState();
    dir.Write("DOOR32.SYS", text);
    ReadDoor32SysFile(dir.File("DOOR32.SYS"));
  }
};

TEST_F(Door32SysTest, TheElevenLinesWithEitherLineEnd) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    Read(Join(kDoor32, eol));
    EXPECT_EQ(Door.DropCommType, DropComm::kTelnet);
    EXPECT_EQ(Door.DropCommHandle, 7);
    EXPECT_FALSE(Door.LocalMode);
    EXPECT_EQ(Door.ComPort, 0);
    EXPECT_EQ(Door.BaudText, "115200 BAUD,N,8,1");
    EXPECT_EQ(Door.BbsName, "Lantern BBS");
    EXPECT_EQ(Door.UserName, "DarkStar");  // the alias, as written
    EXPECT_EQ(Door.UserFirstName, "DarkStar");
    // The format has no line for the city or the sysop's name, so the one stays empty and the
    // other gets a stock value.
    EXPECT_EQ(Door.UserCity, "");
    EXPECT_EQ(Door.SysopName, "Sysop");
    EXPECT_EQ(Door.SecurityLevel, 50);
    EXPECT_EQ(Door.UserRecord, "12");
    EXPECT_EQ(Door.TimeLeft, 37);
    EXPECT_TRUE(Door.AnsiGraphics);
    EXPECT_EQ(Door.NodeNumber, "4");
    // The line number is the node padded to two digits: 4 becomes 04, while 12 and 123 stay as
    // they are.
    EXPECT_EQ(Door.LineNumber, "04");
    EXPECT_FALSE(Door.IsRA1);
    EXPECT_EQ(Door.DropFilePath, dir.File("DOOR32.SYS"));
  }
}

// Each case damages one line and keeps the other ten good, so a wrong result can be traced to that
// line. The checks capture nothing and look at the global Door after the read.
TEST_F(Door32SysTest, EachLineAndEachDamagedLine) {
  const std::string too_long(300, '9');
  struct Case {
    int line;
    std::string value;
    std::function<void()> check;
  } cases[] = {
      {1, "0",
       [] {
         EXPECT_EQ(Door.DropCommType, DropComm::kLocal);
         EXPECT_TRUE(Door.LocalMode);
       }},
      {1, "1",
       [] {
         EXPECT_EQ(Door.DropCommType, DropComm::kSerial);
         EXPECT_FALSE(Door.LocalMode);
       }},
      {1, " 2 ", [] { EXPECT_EQ(Door.DropCommType, DropComm::kTelnet); }},
      // A comm type that cannot be read is never taken for a local call.
      {1, "",
       [] {
         EXPECT_EQ(Door.DropCommType, DropComm::kUnknown);
         EXPECT_FALSE(Door.LocalMode);
       }},
      {1, "3", [] { EXPECT_EQ(Door.DropCommType, DropComm::kUnknown); }},
      {1, "telnet",
       [] {
         EXPECT_EQ(Door.DropCommType, DropComm::kUnknown);
         EXPECT_FALSE(Door.LocalMode);
       }},
      {1, too_long, [] { EXPECT_FALSE(Door.LocalMode); }},
      {2, "-1", [] { EXPECT_EQ(Door.DropCommHandle, -1); }},
      {2, "", [] { EXPECT_EQ(Door.DropCommHandle, -1); }},
      {2, "x5", [] { EXPECT_EQ(Door.DropCommHandle, -1); }},
      {2, too_long, [] { EXPECT_EQ(Door.DropCommHandle, -1); }},
      {2, "$10", [] { EXPECT_EQ(Door.DropCommHandle, 16); }},
      {3, "", [] { EXPECT_EQ(Door.BaudText, " BAUD,N,8,1"); }},
      {4, "", [] { EXPECT_EQ(Door.BbsName, "BBS"); }},
      {7, "", [] { EXPECT_EQ(Door.UserName, "Jane Doe"); }},
      {7, "   ",
       [] {
         EXPECT_EQ(Door.UserName, "Jane Doe");
         EXPECT_EQ(Door.UserFirstName, "Jane");
         EXPECT_EQ(Door.UserLastName, " Doe");
       }},
      {7, std::string(80, 'a'), [] { EXPECT_EQ(Door.UserName.size(), 35u); }},
      {8, "high", [] { EXPECT_EQ(Door.SecurityLevel, 0); }},
      {8, "70000", [] { EXPECT_EQ(Door.SecurityLevel, 70000 & 0xFFFF); }},
      {9, "", [] { EXPECT_EQ(Door.TimeLeft, 5); }},  // the kit's default stays
      {9, "lots", [] { EXPECT_EQ(Door.TimeLeft, 5); }},
      {9, too_long, [] { EXPECT_EQ(Door.TimeLeft, 5); }},
      {9, "0", [] { EXPECT_EQ(Door.TimeLeft, 0); }},
      {9, "65535", [] { EXPECT_EQ(Door.TimeLeft, 32767); }},
      {9, "99999", [] { EXPECT_EQ(Door.TimeLeft, 32767); }},
      {10, "0", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {10, "4", [] { EXPECT_TRUE(Door.AnsiGraphics); }},
      {10, "", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {10, "ANSI", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {11, "123",
       [] {
         EXPECT_EQ(Door.NodeNumber, "123");
         EXPECT_EQ(Door.LineNumber, "123");
       }},
      {11, "12", [] { EXPECT_EQ(Door.LineNumber, "12"); }},
      {11, "0", [] { EXPECT_EQ(Door.NodeNumber, "1"); }},  // the node stays
      {11, "1000", [] { EXPECT_EQ(Door.NodeNumber, "1"); }},
      {11, "", [] { EXPECT_EQ(Door.LineNumber, "01"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " = " + c.value.substr(0, 20));
    std::vector<std::string> lines = kDoor32;
    lines[static_cast<size_t>(c.line - 1)] = c.value;
    Read(Join(lines, "\r\n"));
    c.check();
  }
}

TEST_F(Door32SysTest, ShortAndEmptyFiles) {
  Read("0\n-1\n");
  EXPECT_TRUE(Door.LocalMode);
  EXPECT_EQ(Door.UserName, "");
  EXPECT_EQ(Door.TimeLeft, 5);
  EXPECT_EQ(Door.NodeNumber, "1");

  // An empty file must not turn into a local call; the BBS name still gets its fallback.
  Read("");
  EXPECT_EQ(Door.DropCommType, DropComm::kUnknown);
  EXPECT_FALSE(Door.LocalMode);
  EXPECT_EQ(Door.BbsName, "BBS");
}

TEST_F(Door32SysTest, AnUnreadableFileIsARunTimeError) {
  // The file is whole, so the error can come from the injected fault alone.
  dir.Write("DOOR32.SYS", Join(kDoor32, "\n"));
  dos::InjectFileFault(1, 5);  // the open is refused, as for a file of mode 000
  EXPECT_EQ(RunTimeErrorOf([&] { ReadDoor32SysFile(dir.File("DOOR32.SYS")); }), 5);
}

}  // namespace
