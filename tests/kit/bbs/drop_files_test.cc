// The drop-file reader: DORINFO and DOOR.SYS line by line as tables, damaged
// and short files, case-blind names and line ends, EXITINFO.BBS cut at every
// length, conversion by size, and the exit codes of missing files.
#include "kit/bbs/drop_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include "bbs_fixture.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/shutdown.h"
#include "support/dir_names.h"

namespace {

// Each test writes drop files into the fixture's temporary directory, runs GetDorinfo on them and
// checks the global Door, the local screen text, the debug log and the files left on disk. These
// twelve lines are the valid DORINFO that the tables start from, usually with one line replaced,
// so a failing check points at that line. Tests that convert a foreign EXITINFO.BBS go on to call
// KitExitHandler, which puts the BBS's own format back. Door outlives a call, so loops assign a
// new DoorState before each case.
const std::vector<std::string> kDorinfo = {"The Lantern BBS",  "JANE", "DOE",  "COM2",
                                           "38400 BAUD,N,8,1", "0",    "JOHN", "SMITH",
                                           "Springfield, USA", "1",    "100",  "45"};

// The same for a local call: what the exit handler prints stays on this side.
std::vector<std::string> LocalDorinfo() {
  std::vector<std::string> lines = kDorinfo;
  lines[3] = "COM0";
  return lines;
}

// The line end follows each line, the last one included. A test that wants an unfinished last line
// has to cut it off again, two characters for CR LF.
std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

// A 1.xx record with flag sets A-D and a screen length.
Bytes ExitInfoRecord(uint16_t screen_length = 30) {
  Bytes b(kExitInfoSize, 0);
  // The lowest bit of a flag byte is the leftmost character of its set: 0x05 has bits 0 and 2 and
  // reads as "X-X-----", while 0x80 has only bit 7 and reads as "-------X".
  b[361] = 0x05;
  b[362] = 0x00;
  b[363] = 0xFF;
  b[364] = 0x80;
  // The screen length is a word, so it fills bytes 389 and 390. A zero here leaves
  // Door.ScreenLength at 24.
  PutWord(b.data(), 389, screen_length);
  return b;
}

// Adds one shortcut to the shared fixture for tests that care about the DORINFO text only. It does
// not reset Door, so a test calling it repeatedly must do that itself or see values of the
// previous case.
class DropFilesTest : public BbsFilesTest {
 protected:
  // Reads a DORINFO1.DEF of the given text with a 1.xx EXITINFO.BBS.
  void ReadDorinfo(const std::string& text) {
    dir.Write("DORINFO1.DEF", text);
    // With ReadExitInfo left on, a missing EXITINFO.BBS would end the run with code 5, so even a
    // test about DORINFO lines needs a valid record beside it.
    WriteBytes("EXITINFO.BBS", ExitInfoRecord());
    GetDorinfo("1", dir.path());
  }
};

// Checks the untouched sample field by field. The BBS name is upper-cased, the full names are put
// together in mixed case, and the separate first and last names stay as written. ComPort counts
// from zero, so COM2 gives 1.
TEST_F(DropFilesTest, DorinfoLinesAsTheBbsWritesThem) {
  ReadDorinfo(Join(kDorinfo));
  EXPECT_EQ(Door.BbsName, "THE LANTERN BBS");
  EXPECT_EQ(Door.SysopFirstName, "JANE");
  EXPECT_EQ(Door.SysopLastName, "DOE");
  EXPECT_EQ(Door.SysopName, "Jane Doe");
  EXPECT_FALSE(Door.LocalMode);
  EXPECT_EQ(Door.ComPort, 1);
  EXPECT_EQ(Door.BaudText, "38400 BAUD,N,8,1");
  EXPECT_EQ(Door.UserFirstName, "JOHN");
  EXPECT_EQ(Door.UserLastName, "SMITH");
  EXPECT_EQ(Door.UserName, "John Smith");
  EXPECT_EQ(Door.UserCity, "Springfield, USA");
  EXPECT_TRUE(Door.AnsiGraphics);
  EXPECT_EQ(Door.SecurityLevel, 100);
  EXPECT_EQ(Door.TimeLeft, 45);
  EXPECT_EQ(Door.BbsDirectory, dir.path() + "/");
  EXPECT_TRUE(Door.IsRA1);
  EXPECT_EQ(Door.UserFlags[1], "X-X-----");
  EXPECT_EQ(Door.UserFlags[2], "--------");
  EXPECT_EQ(Door.UserFlags[3], "XXXXXXXX");
  EXPECT_EQ(Door.UserFlags[4], "-------X");
  EXPECT_EQ(Door.ScreenLength, 30);
  EXPECT_EQ(Bytes(Door.ExitInfoRecord.bytes, Door.ExitInfoRecord.bytes + kExitInfoSize),
            ExitInfoRecord());
  EXPECT_EQ(LocalText(), "");  // nothing of the reading is shown
}

// Each case replaces one line of the valid file and checks the fields that depend on it. Numbers
// are trimmed and may be given in hex with a $ sign. Security keeps the low 16 bits, so 70000
// becomes 70000 - 65536 = 4464 and -1 becomes 65535, but 99999999999 is not accepted as a number
// and gives 0. Minutes stop at 32767 instead of wrapping, and -1 stays -1.
TEST_F(DropFilesTest, DorinfoLineRules) {
  struct Case {
    int line;  // 1..12, or 13 to append a line
    std::string value;
    // The checks capture nothing and read the global Door, so each must run before the next case
    // resets it.
    std::function<void()> check;
  } cases[] = {
      {4, "COM0", [] { EXPECT_TRUE(Door.LocalMode); }},
      {4, "COM1",
       [] {
         EXPECT_FALSE(Door.LocalMode);
         EXPECT_EQ(Door.ComPort, 0);
       }},
      {4, "COM4",
       [] {
         EXPECT_FALSE(Door.LocalMode);
         EXPECT_EQ(Door.ComPort, 3);
       }},
      {4, "COM0 COM3", [] { EXPECT_TRUE(Door.LocalMode); }},  // COM0 is tested first
      {4, "COM3 COM1", [] { EXPECT_EQ(Door.ComPort, 0); }},   // then COM1 before COM3
      {4, "COM5",
       [] {
         // A port name that is not recognised counts as a local call and leaves ComPort at 0.
         // ComPort alone therefore cannot tell COM5 from COM1; LocalMode has to be looked at
         // first.
         EXPECT_TRUE(Door.LocalMode);
         EXPECT_EQ(Door.ComPort, 0);
       }},
      {4, "com2", [] { EXPECT_TRUE(Door.LocalMode); }},  // the names are upper case
      {10, "0", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {10, "  0  ", [] { EXPECT_FALSE(Door.AnsiGraphics); }},  // trimmed first
      {10, "", [] { EXPECT_TRUE(Door.AnsiGraphics); }},
      {10, "00", [] { EXPECT_TRUE(Door.AnsiGraphics); }},
      {8, "",
       [] {
         EXPECT_EQ(Door.UserName, "John");
         EXPECT_EQ(Door.UserLastName, "");
       }},
      {7, "mary-ann", [] { EXPECT_EQ(Door.UserName, "Mary-Ann Smith"); }},
      {8, "o'neil", [] { EXPECT_EQ(Door.UserName, "John O'neil"); }},
      {3, "", [] { EXPECT_EQ(Door.SysopName, "Jane"); }},
      {1, "  the lantern  ", [] { EXPECT_EQ(Door.BbsName, "THE LANTERN"); }},
      {11, "$FF", [] { EXPECT_EQ(Door.SecurityLevel, 255); }},
      {11, "  -1", [] { EXPECT_EQ(Door.SecurityLevel, 65535); }},
      {11, "70000", [] { EXPECT_EQ(Door.SecurityLevel, 70000 & 0xFFFF); }},
      {11, "12abc", [] { EXPECT_EQ(Door.SecurityLevel, 0); }},
      {11, "99999999999", [] { EXPECT_EQ(Door.SecurityLevel, 0); }},
      {12, "$10", [] { EXPECT_EQ(Door.TimeLeft, 16); }},
      // Above the field: no limit, never a negative time that ends the call.
      {12, "40000", [] { EXPECT_EQ(Door.TimeLeft, 32767); }},
      {12, "32767", [] { EXPECT_EQ(Door.TimeLeft, 32767); }},
      {12, "-1", [] { EXPECT_EQ(Door.TimeLeft, -1); }},
      {12, "+7 ", [] { EXPECT_EQ(Door.TimeLeft, 7); }},
      {9, std::string(300, 'c'), [] { EXPECT_EQ(Door.UserCity, std::string(255, 'c')); }},
      {7, std::string(40, 'a'), [] { EXPECT_EQ(Door.UserFirstName.size(), 35u); }},
      {9, std::string("A\0B\xFE", 4), [] { EXPECT_EQ(Door.UserCity, std::string("A\0B\xFE", 4)); }},
      {13, "an extra line", [] { EXPECT_EQ(Door.TimeLeft, 45); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " = " + c.value);
    Door = DoorState();
    // Assigning a new DoorState replaces all settings, including those made before the loop, so
    // this one has to be set again in each pass.
    Door.ShowSysopInfo = false;
    std::vector<std::string> lines = kDorinfo;
    if (c.line == 13) {
      lines.push_back(c.value);
    } else {
      lines[static_cast<size_t>(c.line - 1)] = c.value;
    }
    ReadDorinfo(Join(lines));
    c.check();
  }
}

// The city is 1000 characters long but only 255 are kept, and the remaining 745 must be skipped up
// to the line end. Were they taken as the following line, the later fields would all move down by
// one.
TEST_F(DropFilesTest, OverLongLinesAreCutAndTheNextLineIsStillRead) {
  std::vector<std::string> lines = kDorinfo;
  lines[8] = std::string(1000, 'x');
  ReadDorinfo(Join(lines));
  EXPECT_EQ(Door.UserCity.size(), 255u);
  EXPECT_TRUE(Door.AnsiGraphics);
  // This and the minutes are the telling checks. Leftover x characters read as the graphics line
  // would still give ANSI, since only "0" turns it off, but the security level would then come
  // from the "1" meant for graphics.
  EXPECT_EQ(Door.SecurityLevel, 100);
  EXPECT_EQ(Door.TimeLeft, 45);
}

// Lines that the file does not have read as empty ones, so a short file is no error. Empty text
// gives a local call, zero numbers and empty names, yet ANSI stays on, because only a line of "0"
// turns it off.
TEST_F(DropFilesTest, LineEndsAndShortFiles) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> check;
  } cases[] = {
      {"LF only", Join(kDorinfo, "\n"),
       [] {
         EXPECT_EQ(Door.UserName, "John Smith");
         EXPECT_EQ(Door.TimeLeft, 45);
       }},
      {"no end on the last line", Join(kDorinfo).substr(0, Join(kDorinfo).size() - 2),
       [] { EXPECT_EQ(Door.TimeLeft, 45); }},
      {"blank lines", Join({"", "", "", "", "", "", "", "", "", "", "", ""}),
       [] {
         EXPECT_EQ(Door.UserName, "");
         EXPECT_TRUE(Door.LocalMode);
         EXPECT_TRUE(Door.AnsiGraphics);
         EXPECT_EQ(Door.TimeLeft, 0);
       }},
      {"four lines", Join({"BBS", "A", "B", "COM1"}),
       [] {
         // The port is on the fourth and last line, so it still counts, while the fields after it
         // keep their empty values.
         EXPECT_FALSE(Door.LocalMode);
         EXPECT_EQ(Door.UserName, "");
         EXPECT_EQ(Door.SecurityLevel, 0);
         EXPECT_EQ(Door.TimeLeft, 0);
       }},
      {"empty file", "",
       [] {
         EXPECT_EQ(Door.BbsName, "");
         EXPECT_TRUE(Door.LocalMode);
       }},
      {"Ctrl-Z ends the text", Join({"BBS", "A", "B", "COM1"}) + "\x1A" + "more",
       [] { EXPECT_EQ(Door.BaudText, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door = DoorState();
    Door.ShowSysopInfo = false;
    ReadDorinfo(c.text);
    c.check();
  }
}

TEST_F(DropFilesTest, FilesAreFoundWhateverCaseTheBbsWrites) {
  struct Case {
    const char* dorinfo;
    const char* exitinfo;
  } cases[] = {{"DORINFO1.DEF", "EXITINFO.BBS"},
               {"dorinfo1.def", "exitinfo.bbs"},
               {"DorInfo1.Def", "ExitInfo.Bbs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dorinfo);
    // Files of the previous spelling must go first. On a case-sensitive file system they would
    // stay beside the new ones, and the pass could read the wrong pair.
    for (const std::string& n : Names()) unlink(dir.File(n).c_str());
    Door = DoorState();
    Door.ShowSysopInfo = false;
    dir.Write(c.dorinfo, Join(kDorinfo));
    WriteBytes(c.exitinfo, ExitInfoRecord());
    GetDorinfo("1", dir.path());
    EXPECT_EQ(Door.UserName, "John Smith");
    EXPECT_EQ(Door.ScreenLength, 30);
  }
}

TEST_F(DropFilesTest, NodeNameAndDirectory) {
  dir.Write("DORINFO2.DEF", Join(kDorinfo));
  WriteBytes("EXITINFO.BBS", ExitInfoRecord());
  // With the fixed name off, the node goes into the file name, so node "2" reads dorinfo2.def. The
  // directory is passed with its trailing slash here, while other tests leave it out; both forms
  // work.
  Door.FixedDorinfoName = false;
  GetDorinfo("2", dir.path() + "/");
  EXPECT_EQ(Door.UserName, "John Smith");

  // Fixed name: dorinfo1.def whatever the node.
  Door = DoorState();
  Door.ShowSysopInfo = false;
  // DORINFO2.DEF is still there, so code 4 shows that the default setting ignores the node and
  // looks for dorinfo1.def alone.
  EXPECT_EQ(HaltCode([&] { GetDorinfo("2", dir.path()); }), 4);

  // No directory: the current one, and BbsDirectory stays empty.
  dir.Write("DORINFO1.DEF", Join(kDorinfo));
  Door = DoorState();
  Door.ShowSysopInfo = false;
  // Works because the fixture's directory is also the current one. EXITINFO.BBS is still there
  // from the start of the test.
  GetDorinfo("1", "");
  EXPECT_EQ(Door.BbsDirectory, "");
  EXPECT_EQ(Door.UserName, "John Smith");
}

// The files are supplied one at a time, so that each call gets one step further before it halts: 4
// for the DORINFO, 5 for EXITINFO.BBS or DOOR.SYS, 6 for the directory. The log names the
// lower-case path that was asked for, whatever spelling a BBS might use.
TEST_F(DropFilesTest, MissingFilesEndWithTheirExitCodes) {
  Door.DebugLogOn = true;
  EXPECT_EQ(HaltCode([&] { GetDorinfo("1", dir.path()); }), 4);
  EXPECT_EQ(LogTexts().back(), "Could not find " + dir.path() + "/dorinfo1.def");

  dir.Write("DORINFO1.DEF", Join(kDorinfo));
  EXPECT_EQ(HaltCode([&] { GetDorinfo("1", dir.path()); }), 5);
  EXPECT_EQ(LogTexts().back(), "Could not find " + dir.path() + "/exitinfo.bbs");

  Door = DoorState();
  Door.DebugLogOn = true;
  Door.UseDoorSys = true;
  EXPECT_EQ(HaltCode([&] { GetDorinfo("1", dir.path()); }), 5);
  EXPECT_EQ(LogTexts().back(), "Could not find " + dir.path() + "/door.sys");

  // UseDoorSys is still on, yet the code is 6 and not 5: the directory is checked before any drop
  // file is looked for.
  EXPECT_EQ(HaltCode([&] { GetDorinfo("1", dir.path() + "/nowhere"); }), 6);
  EXPECT_EQ(LocalText().find("A Directory Change error has occured trying to locate"), 0u);
  EXPECT_NE(LocalText().find(dir.path() + "/nowhere"), std::string::npos);
  // None of the four halted calls left a file behind or removed the one written above.
  EXPECT_EQ(Names(), std::vector<std::string>{"DORINFO1.DEF"});
}

// A directory under a drop file's name exists, as find-first sees it, and
// then cannot be opened: the run-time error, not the missing file's code.
TEST_F(DropFilesTest, ADirectoryWithADropFilesNameIsARunTimeError) {
  struct Case {
    const char* directory;  // made under this name
    bool door_sys;
  } cases[] = {
      {"DORINFO1.DEF", false}, {"dorinfo1.def", false}, {"EXITINFO.BBS", false},
      {"DOOR.SYS", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    for (const std::string& n : Names()) {
      // The previous pass may have left both a directory and a plain file. rmdir removes only the
      // first kind and unlink only the second, so calling both clears either, and the failure of
      // the other call does not matter.
      rmdir(dir.File(n).c_str());
      unlink(dir.File(n).c_str());
    }
    Door = DoorState();
    Door.ShowSysopInfo = false;
    Door.UseDoorSys = c.door_sys;
    // The DORINFO is read first. Without a good one the run would stop there and never reach the
    // EXITINFO.BBS directory.
    if (std::string(c.directory) == "EXITINFO.BBS") dir.Write("DORINFO1.DEF", Join(kDorinfo));
    ASSERT_EQ(mkdir(dir.File(c.directory).c_str(), 0755), 0);
    // A missing EXITINFO.BBS or DOOR.SYS also ends with 5, but as a halt code. RunTimeErrorOf is
    // used here and HaltCode there, which keeps the two apart.
    EXPECT_EQ(RunTimeErrorOf([&] { GetDorinfo("1", dir.path()); }), 5);
  }
}

TEST_F(DropFilesTest, WithoutExitInfoNothingButTheDorinfoIsRead) {
  dir.Write("DORINFO1.DEF", Join(kDorinfo));
  // The file has the exact size that would start a conversion, so finding its bytes unchanged
  // afterwards proves that it was left alone.
  WriteBytes("EXITINFO.BBS", Bytes(kRa004Size, 1));
  Door.ReadExitInfo = false;
  GetDorinfo("1", dir.path());
  EXPECT_EQ(Door.UserName, "John Smith");
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Bytes(kRa004Size, 1));  // not converted
  // 24 lines and IsRA1 are what a new DoorState holds; only reading or converting a record changes
  // them.
  EXPECT_EQ(Door.ScreenLength, 24);
  EXPECT_TRUE(Door.IsRA1);
  EXPECT_FALSE(Door.IsRA004);
}

TEST_F(DropFilesTest, ExitInfoCutAtEveryLength) {
  // Each cut is read whole (converted first at the two foreign sizes) or ends
  // with "read past end" and the BBS's file untouched; never a partial record.
  dir.Write("DORINFO1.DEF", Join(LocalDorinfo()));
  Bytes full = ExitInfoRecord(0);
  // Makes neighbouring bytes differ, so that a record read from the wrong offset does not compare
  // equal. Only the low 8 bits of the product count: at offset 100, 1300 leaves 20.
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(full[i] ^ (i * 13));
  // Must come after the XOR, which would have left 193 and 206 in these two bytes and so a screen
  // length other than zero.
  full[389] = full[390] = 0;  // screen length 0: ScreenLength keeps 24
  full.push_back(0x42);       // one byte more than a record
  // Runs from an empty file to one byte more than a full record, both ends included.
  for (size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    Door = DoorState();
    Door.ShowSysopInfo = false;
    for (const std::string& n : Names()) {
      // A pass can leave a converted record or a saved copy behind. The DORINFO is the same for
      // every length, so it is written once and kept.
      if (n != "DORINFO1.DEF") unlink(dir.File(n).c_str());
    }
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
    WriteBytes("EXITINFO.BBS", cut);
    const int error = RunTimeErrorOf([&] { GetDorinfo("1", dir.path()); });
    // A file longer than the record is accepted: the first kExitInfoSize bytes are taken, the
    // extra byte is ignored, and the file keeps it.
    if (length >= kExitInfoSize) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(Bytes(Door.ExitInfoRecord.bytes, Door.ExitInfoRecord.bytes + kExitInfoSize),
                Bytes(full.begin(), full.begin() + kExitInfoSize));
      EXPECT_EQ(ReadBytes("EXITINFO.BBS"), cut);
    } else if (length == kRa004Size || length == kQbbsSize) {
      EXPECT_EQ(error, 0);
      EXPECT_TRUE(length == kRa004Size ? Door.IsRA004 : Door.IsQBBS);
      EXPECT_EQ(ReadBytes("EXITINFO.BBS").size(), kExitInfoSize);
      // The conversion gave the file the full record size. The exit handler brings the BBS's own
      // format back, and with it the original length.
      KitExitHandler();
      EXPECT_EQ(ReadBytes("EXITINFO.BBS").size(), length);
    } else {
      EXPECT_EQ(error, 100);
      EXPECT_EQ(Bytes(Door.ExitInfoRecord.bytes, Door.ExitInfoRecord.bytes + kExitInfoSize),
                Bytes(kExitInfoSize, 0));  // nothing of the partial record taken
      EXPECT_EQ(ReadBytes("EXITINFO.BBS"), cut);
      EXPECT_FALSE(Door.IsRA004 || Door.IsQBBS);
    }
    EXPECT_EQ(Door.ScreenLength, 24);  // the record's screen length is 0
  }
}

// Runs the whole round trip for both foreign formats and both spellings: read, convert, save the
// original, restore at exit. The extension of the saved copy has a fixed case, .RA0 or .qck, while
// its base name follows the BBS's file.
TEST_F(DropFilesTest, ForeignExitInfoIsConvertedOnceAndBackAtExit) {
  // The saved copy takes the base name the BBS gave its file.
  struct Case {
    size_t size;
    const char* bbs_name;
    const char* saved;
    const char* notice;
  } cases[] = {{kRa004Size, "EXITINFO.BBS", "EXITINFO.RA0",
                "\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format\r\n"},
               {kRa004Size, "exitinfo.bbs", "exitinfo.RA0",
                "\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format\r\n"},
               {kQbbsSize, "EXITINFO.BBS", "EXITINFO.qck",
                "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00\r\n"},
               {kQbbsSize, "exitinfo.bbs", "exitinfo.qck",
                "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bbs_name) + " " + std::to_string(c.size));
    for (const std::string& n : Names()) unlink(dir.File(n).c_str());
    Door = DoorState();
    Door.ShowSysopInfo = false;
    // The notice is compared with the whole local text, so output of the previous case has to be
    // cleared.
    local.clear();
    dir.Write("dorinfo1.def", Join(LocalDorinfo()));
    Bytes bbs = Pattern(c.size, 5);
    for (size_t t : {241, 277, 303, 319, 332, 345, 351, 420, 426}) bbs[t] = 2;
    // The screen length and the first flag set are put at the same offsets as in a 1.xx record,
    // and both must come through the conversion: 50 lines, and 0x03 as "XX------".
    PutWord(bbs.data(), 389, 50);
    bbs[361] = 0x03;
    WriteBytes(c.bbs_name, bbs);

    GetDorinfo("1", dir.path());
    EXPECT_EQ(LocalText(), c.notice);  // one conversion, not two
    EXPECT_FALSE(Door.IsRA1);
    EXPECT_EQ(Door.ScreenLength, 50);
    EXPECT_EQ(Door.UserFlags[1], "XX------");
    EXPECT_EQ(ReadBytes(c.bbs_name).size(), kExitInfoSize);
    // The saved copy holds the BBS's bytes unchanged, while the file under the original name now
    // holds the longer 1.xx record.
    EXPECT_EQ(ReadBytes(c.saved), bbs);
    std::vector<std::string> names = {c.bbs_name, c.saved, "dorinfo1.def"};
    // Names are compared in byte order, where capitals come before small letters: EXITINFO.BBS
    // sorts before dorinfo1.def, but exitinfo.bbs after it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(), names);

    KitExitHandler();
    // Only the length is compared here. The restored bytes themselves are checked in
    // ADosStyleDirectoryIsConvertedAndPutBackInPlace.
    EXPECT_EQ(ReadBytes(c.bbs_name).size(), c.size);
    names = {c.bbs_name, "dorinfo1.def"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(), names);
  }
}

TEST_F(DropFilesTest, DebugLogOfAForeignExitInfo) {
  // The conversion clears IsRA1, so a RemoteAccess 0.04 read names no online
  // message file in the log; a QuickBBS read names the QuickBBS one.
  const std::string d = dir.path() + "/";
  struct Case {
    size_t size;
    std::vector<std::string> log;
  } cases[] = {
      {kRa004Size,
       {"Searching For " + d + "dorinfo1.def", "Reading Dorinfo",
        "Searching for " + d + "exitinfo.bbs", "Converting RA 0.04 Exitinfo.bbs to RA 1.xx",
        "Reading EXITINFO.BBS", "GetDorinfo completed successfully!"}},
      {kQbbsSize,
       {"Searching For " + d + "dorinfo1.def", "Reading Dorinfo",
        "Searching for " + d + "exitinfo.bbs", "Converting QBBS 2.75 Exitinfo.bbs to RA 1.xx",
        "Reading EXITINFO.BBS", "Assigning Online Message Name for QBBS 2.75",
        "Message name = ", "GetDorinfo completed successfully!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    for (const std::string& n : Names()) unlink(dir.File(n).c_str());
    // The log is compared as a whole, so lines of the previous case must not remain in it.
    unlink(dir.File("VX_Debug.Log").c_str());
    Door = DoorState();
    Door.ShowSysopInfo = false;
    Door.DebugLogOn = true;
    dir.Write("DORINFO1.DEF", Join(LocalDorinfo()));
    WriteBytes("EXITINFO.BBS", Bytes(c.size, 0));
    GetDorinfo("1", dir.path());
    EXPECT_EQ(LogTexts(), c.log);
    // Comes after the log check, so that whatever the exit handler may log is not part of the
    // comparison.
    KitExitHandler();
  }
}

TEST_F(DropFilesTest, ADosStyleDirectoryIsConvertedAndPutBackInPlace) {
  // A DOS configuration names C:\BBS; the drop files, the converted record
  // and the saved copy all live in the directory the drive maps to.
  mkdir(dir.File("BBS").c_str(), 0755);
  // Maps drive C to the temporary directory, so that C:\BBS becomes its BBS subdirectory.
  setenv("VX_DRIVE_C", dir.path().c_str(), 1);
  const auto names_in_bbs = [&] { return NamesIn(dir.File("BBS")); };
  for (size_t size : {kRa004Size, kQbbsSize}) {
    SCOPED_TRACE(size);
    Door = DoorState();
    Door.ShowSysopInfo = false;
    dir.Write("BBS/DORINFO1.DEF", Join(LocalDorinfo()));
    Bytes bbs(size, 0);
    PutWord(bbs.data(), 389, 40);
    WriteBytes("BBS/EXITINFO.BBS", bbs);

    GetDorinfo("1", "C:\\BBS");
    // Door keeps the DOS form and gains a closing backslash. The mapping to a real path happens
    // when files are opened, not in this field.
    EXPECT_EQ(Door.BbsDirectory, "C:\\BBS\\");
    EXPECT_EQ(Door.ScreenLength, 40);
    EXPECT_EQ(ReadBytes("BBS/EXITINFO.BBS").size(), kExitInfoSize);
    // The DORINFO, the converted record and the saved copy. A count is enough here, since the name
    // of the copy depends on the format.
    EXPECT_EQ(names_in_bbs().size(), 3u);  // the saved copy beside it

    KitExitHandler();
    EXPECT_EQ(ReadBytes("BBS/EXITINFO.BBS"), bbs);
    EXPECT_EQ(names_in_bbs(), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
    EXPECT_TRUE(Names() == std::vector<std::string>{"BBS"});  // nothing in the current directory
  }
  // The environment belongs to the whole process, so the mapping would otherwise reach later
  // tests.
  unsetenv("VX_DRIVE_C");
}

// A host's "unlimited" (65535, 99999 minutes) is the most the field holds,
// in every drop file that gives minutes.
TEST_F(DropFilesTest, MinutesAboveTheFieldAreTheMostItHolds) {
  // The shortest DOOR.SYS in this style that reaches the graphics line has 20 lines; only the port
  // and the minutes matter here, and the rest stay empty.
  std::vector<std::string> gap(21);
  gap[0] = "COM0:";
  const std::vector<std::string> ra = {"joe bloggs", "0", "2400", "20", "G", "x"};
  for (const char* minutes : {"65535", "99999", "2147483647"}) {
    SCOPED_TRACE(minutes);
    Door = DoorState();
    std::vector<std::string> dorinfo = kDorinfo;
    dorinfo[11] = minutes;
    ReadDorinfo(Join(dorinfo));
    EXPECT_EQ(Door.TimeLeft, 32767) << "DORINFO";

    Door = DoorState();
    Door.UseDoorSys = true;
    gap[18] = minutes;
    dir.Write("DOOR.SYS", Join(gap));
    GetDorinfo("1", dir.path());
    EXPECT_EQ(Door.TimeLeft, 32767) << "GAP DOOR.SYS";

    Door = DoorState();
    Door.UseDoorSys = true;
    std::vector<std::string> r = ra;
    r[3] = minutes;
    // Replaces the GAP file of the step before. The first line now holds a name instead of a port,
    // which selects the other style.
    dir.Write("DOOR.SYS", Join(r));
    GetDorinfo("1", dir.path());
    EXPECT_EQ(Door.TimeLeft, 32767) << "RemoteAccess DOOR.SYS";
  }
}

TEST_F(DropFilesTest, DoorSysInBothStyles) {
  std::vector<std::string> gap(21);
  gap[0] = "COM2:";
  gap[4] = "19200";
  gap[9] = "JOE BLOGGS";
  gap[10] = "Leeds";
  gap[14] = "50";
  gap[18] = "33";
  gap[19] = "GR";
  const std::vector<std::string> ra = {"joe bloggs", "2", "2400", "20", "G", "x"};
  // The 52-line form: line 26 is the caller's record number in the user file.
  std::vector<std::string> gap26 = gap;
  gap26.resize(52);
  gap26[25] = " 1234 ";

  struct Case {
    std::string what;
    std::vector<std::string> lines;
    int line;  // 1-based line to replace, 0 for none
    std::string value;
    std::function<void()> check;
  } cases[] = {
      {"GAP", gap, 0, "",
       [] {
         EXPECT_FALSE(Door.LocalMode);
         EXPECT_EQ(Door.ComPort, 1);
         EXPECT_EQ(Door.BaudText, "19200 BAUD,N,8,1");
         EXPECT_EQ(Door.UserName, "Joe Bloggs");
         EXPECT_EQ(Door.UserFirstName, "Joe");
         // The last name starts at the blank that ends the first name and keeps it. A name without
         // such a blank, like "JOE", is used whole for both.
         EXPECT_EQ(Door.UserLastName, " Bloggs");
         EXPECT_EQ(Door.UserCity, "Leeds");
         EXPECT_EQ(Door.SecurityLevel, 50);
         EXPECT_EQ(Door.TimeLeft, 33);
         EXPECT_TRUE(Door.AnsiGraphics);
         EXPECT_EQ(Door.BbsName, "BBS");
         EXPECT_EQ(Door.SysopName, "Sysop");
         EXPECT_EQ(Door.SysopFirstName, "Sysop");
         EXPECT_EQ(Door.SysopLastName, "");
         EXPECT_FALSE(Door.IsRA1);
         EXPECT_EQ(Door.BbsDirectory, "");
         EXPECT_EQ(Door.UserRecord, "");  // no line 26
       }},
      {"GAP record number", gap26, 0, "",
       [] {
         // Taken from " 1234 " with the blanks removed. The field is text and stays empty when the
         // line is missing or is not a number, as with "12a".
         EXPECT_EQ(Door.UserRecord, "1234");
         EXPECT_EQ(Door.UserName, "Joe Bloggs");
       }},
      {"GAP record not a number", gap26, 26, "12a", [] { EXPECT_EQ(Door.UserRecord, ""); }},
      {"GAP local", gap, 1, "COM0:", [] { EXPECT_TRUE(Door.LocalMode); }},
      {"GAP COM4", gap, 1, "COM4:", [] { EXPECT_EQ(Door.ComPort, 3); }},
      {"GAP no colon after the name", gap, 1, "COM1:x", [] { EXPECT_EQ(Door.ComPort, 0); }},
      {"GAP G", gap, 20, "G", [] { EXPECT_TRUE(Door.AnsiGraphics); }},
      {"GAP NG", gap, 20, "NG", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {"GAP GR and a blank", gap, 20, "GR ", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {"GAP empty graphics", gap, 20, "", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {"GAP untrimmed number", gap, 15, "50 ", [] { EXPECT_EQ(Door.SecurityLevel, 0); }},
      {"GAP one-word name", gap, 10, "JOE",
       [] {
         EXPECT_EQ(Door.UserFirstName, "Joe");
         EXPECT_EQ(Door.UserLastName, "Joe");
       }},
      {"GAP name with a leading blank", gap, 10, " joe",
       [] {
         EXPECT_EQ(Door.UserFirstName, " Joe");
         EXPECT_EQ(Door.UserLastName, " Joe");
       }},
      {"RA", ra, 0, "",
       [] {
         EXPECT_EQ(Door.UserName, "Joe Bloggs");
         EXPECT_EQ(Door.UserFirstName, "Joe");
         EXPECT_FALSE(Door.LocalMode);
         EXPECT_EQ(Door.ComPort, 1);  // port 2 is COM2
         EXPECT_EQ(Door.BaudText, "2400 BAUD,N,8,1");
         EXPECT_EQ(Door.TimeLeft, 20);
         EXPECT_TRUE(Door.AnsiGraphics);
         EXPECT_EQ(Door.UserCity, "Unknown");
         EXPECT_EQ(Door.SecurityLevel, 0);
         EXPECT_EQ(Door.BbsName, "BBS");
       }},
      {"RA local", ra, 2, "0", [] { EXPECT_TRUE(Door.LocalMode); }},
      {"RA GR is not ANSI", ra, 5, "GR", [] { EXPECT_FALSE(Door.AnsiGraphics); }},
      {"GAP with only its port line",
       {"COM3:"},
       0,
       "",
       [] {
         EXPECT_EQ(Door.ComPort, 2);
         // The suffix is added even when the speed line is missing, so the text begins with a
         // blank.
         EXPECT_EQ(Door.BaudText, " BAUD,N,8,1");
         EXPECT_EQ(Door.UserName, "");
         EXPECT_EQ(Door.UserFirstName, "");
         EXPECT_EQ(Door.UserLastName, "");
         EXPECT_EQ(Door.TimeLeft, 0);
         EXPECT_FALSE(Door.AnsiGraphics);
       }},
      {"GAP name with NUL, high and control bytes", gap, 10, std::string("J\0E \xFE\x1B[2J", 9),
       [] {
         // The explicit lengths matter, since a plain literal would end at the NUL. Control and
         // high bytes pass through, and only letters change case: the J of the escape sequence
         // turns into j because no blank stands before it.
         EXPECT_EQ(Door.UserName, std::string("J\0e \xFE\x1B[2j", 9));
         EXPECT_EQ(Door.UserFirstName, std::string("J\0e", 3));
         EXPECT_EQ(Door.UserLastName, std::string(" \xFE\x1B[2j", 6));
         EXPECT_TRUE(Door.AnsiGraphics);
       }},
      {"RA short first line",
       {"COM1", "1"},
       0,
       "",
       [] {
         EXPECT_EQ(Door.UserName, "Com1");  // fewer than five characters: RA style
         EXPECT_EQ(Door.TimeLeft, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door = DoorState();
    Door.ShowSysopInfo = false;
    Door.UseDoorSys = true;
    Door.DebugLogOn = true;
    unlink(dir.File("VX_Debug.Log").c_str());
    std::vector<std::string> lines = c.lines;
    if (c.line > 0) lines[static_cast<size_t>(c.line - 1)] = c.value;
    dir.Write("DOOR.SYS", Join(lines));
    GetDorinfo("1", dir.path());
    c.check();
    const std::vector<std::string> log = LogTexts();
    // Stops the case before the indexing below could run past a short log.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "Looking for " + dir.path() + "/door.sys");
    // The expected style comes from the first three letters of the case's description, so each new
    // GAP case must have a description starting with "GAP".
    EXPECT_EQ(log[1], c.what.substr(0, 3) == "GAP" ? "Door.Sys is a GAP/PCBoard Style"
                                                   : "Door.Sys is RemoteAccess Style");
    EXPECT_EQ(log[2], "Succesfully read Door.Sys");
    EXPECT_EQ(log.back(), "GetDorinfo completed successfully!");
  }
}

// Sets a file's modification time to `seconds` after a fixed moment.
void SetTime(const std::string& path, time_t seconds) {
  timespec times[2] = {{1700000000 + seconds, 0}, {1700000000 + seconds, 0}};
  // ASSERT needs a function returning void and leaves only this helper. The calling test goes on
  // after a failure, with the failure recorded.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(DropFilesTest, OfSeveralSpellingsTheOneWrittenLastIsRead) {
  // "Stale" and "fresh" name the contents of the lower-case and the upper-case file, not their
  // ages. In the second case the lower-case file is the newer one, so STALE OLD BBS is the right
  // answer.
  std::vector<std::string> stale = kDorinfo, fresh = kDorinfo;
  stale[0] = "STALE OLD BBS";
  fresh[0] = "FRESH BBS";
  struct Case {
    const char* what;
    int stale_time, fresh_time;
    const char* expected;
  } cases[] = {
      {"the upper-case file is newer", 0, 60, "FRESH BBS"},
      {"the lower-case file is newer", 60, 0, "STALE OLD BBS"},
      {"equal times: the exact spelling", 5, 5, "STALE OLD BBS"},  // the kit asks for dorinfo1.def
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& n : Names()) unlink(dir.File(n).c_str());
    unlink(dir.File("VX_Debug.Log").c_str());
    Door = DoorState();
    Door.ShowSysopInfo = false;
    Door.DebugLogOn = true;
    dir.Write("dorinfo1.def", Join(stale));
    dir.Write("DORINFO1.DEF", Join(fresh));
    // Set after both writes, as writing a file gives it the current time.
    SetTime(dir.File("dorinfo1.def"), c.stale_time);
    SetTime(dir.File("DORINFO1.DEF"), c.fresh_time);
    WriteBytes("EXITINFO.BBS", ExitInfoRecord());
    GetDorinfo("1", dir.path());
    EXPECT_EQ(Door.BbsName, c.expected);
    // The first letter of the expected BBS name tells which file should win: F is the text of
    // DORINFO1.DEF.
    const std::string kept = c.expected[0] == 'F' ? "DORINFO1.DEF" : "dorinfo1.def";
    EXPECT_EQ(Door.DropFilePath, dir.path() + "/" + kept);
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    // Both spellings are listed in byte order, capitals first, whichever of them wins.
    EXPECT_EQ(log[1], "Several spellings of " + dir.path() +
                          "/dorinfo1.def (DORINFO1.DEF, dorinfo1.def): taking " + kept +
                          ", written last");
  }
}

TEST_F(DropFilesTest, TheKeptExitInfoSpellingIsTheOnlyOneConvertedAndRestored) {
  // The BBS's fresh EXITINFO.BBS beside a stale exitinfo.bbs and a stale
  // exitinfo.ra0 of a killed run: only the fresh file and its one saved copy
  // are touched, at start and at exit.
  for (size_t size : {kRa004Size, kQbbsSize}) {
    SCOPED_TRACE(size);
    for (const std::string& n : Names()) unlink(dir.File(n).c_str());
    Door = DoorState();
    Door.ShowSysopInfo = false;
    dir.Write("DORINFO1.DEF", Join(LocalDorinfo()));
    const Bytes bbs = Pattern(size, 9), stale = Pattern(size, 77);
    WriteBytes("EXITINFO.BBS", bbs);
    WriteBytes("exitinfo.bbs", stale);
    WriteBytes("exitinfo.ra0", Pattern(kRa004Size, 1));
    WriteBytes("exitinfo.QCK", Pattern(kQbbsSize, 1));
    // The explicit times make the upper-case file 100 seconds newer, so the choice does not depend
    // on how fast the files were written.
    SetTime(dir.File("exitinfo.bbs"), 0);
    SetTime(dir.File("EXITINFO.BBS"), 100);

    GetDorinfo("1", dir.path());
    const std::string saved = size == kRa004Size ? "EXITINFO.RA0" : "EXITINFO.qck";
    // The leftover copy of the other format. It has nothing to do with this conversion and must
    // survive both start and exit, while the leftover with the same extension in small letters
    // gives way to the new copy.
    const std::string other = size == kRa004Size ? "exitinfo.QCK" : "exitinfo.ra0";
    EXPECT_EQ(Door.ExitInfoPath, dir.File("EXITINFO.BBS"));
    EXPECT_EQ(ReadBytes("EXITINFO.BBS").size(), kExitInfoSize);
    EXPECT_EQ(ReadBytes(saved), bbs);
    EXPECT_EQ(ReadBytes("exitinfo.bbs"), stale);
    std::vector<std::string> names = {"DORINFO1.DEF", "EXITINFO.BBS", saved, "exitinfo.bbs", other};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(), names);

    KitExitHandler();
    EXPECT_EQ(ReadBytes("EXITINFO.BBS").size(), size);
    EXPECT_EQ(ReadBytes("exitinfo.bbs"), stale);
    // The saved copy is gone once the record is restored, and the stale exitinfo.bbs was never
    // converted, so four names remain.
    names = {"DORINFO1.DEF", "EXITINFO.BBS", "exitinfo.bbs", other};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(), names);
  }
}

// The log for a record that needs no conversion: IsRA1 stays set, so the RA 1.xx message name is
// assigned, a step missing from the log of a converted RA 0.04 file. The comparison is exact,
// including the capital in "Searching For" and the small letter in "Searching for".
TEST_F(DropFilesTest, DebugLogOfADorinfoRead) {
  Door.DebugLogOn = true;
  dir.Write("DORINFO1.DEF", Join(kDorinfo));
  WriteBytes("EXITINFO.BBS", ExitInfoRecord());
  GetDorinfo("1", dir.path());
  const std::string d = dir.path() + "/";
  EXPECT_EQ(LogTexts(),
            (std::vector<std::string>{"Searching For " + d + "dorinfo1.def", "Reading Dorinfo",
                                      "Searching for " + d + "exitinfo.bbs", "Reading EXITINFO.BBS",
                                      "Assigning Online Message Name for RA 1.xx",
                                      "Message name = ", "GetDorinfo completed successfully!"}));
}

}  // namespace
