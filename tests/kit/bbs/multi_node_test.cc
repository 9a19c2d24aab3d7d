// Multi-node support: the system directory and its one-time warning, the
// caller's line in USERON.BBS of every record size, online message names,
// the node message check and the RAXIT semaphore.
#include "kit/bbs/multi_node.h"

#include <sys/stat.h>

#include "bbs_fixture.h"
#include "platform/dos/clock.h"

namespace {

// USERON.BBS of `count` records of `size` bytes, with the given names on
// the given lines (1-based) and filler bytes everywhere else.
Bytes Useron(size_t size, size_t count, const std::vector<std::pair<size_t, std::string>>& names) {
  Bytes b = Pattern(size * count, 17);
  for (size_t line = 1; line <= count; ++line) SetText(&b, (line - 1) * size, "Someone Else");
  for (const auto& n : names) SetText(&b, (n.first - 1) * size, n.second);
  return b;
}

class MultiNodeTest : public BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    dos::SetClock(&clock);
    mkdir(dir.File("RA").c_str(), 0755);
    sys = dir.path() + "/RA/";
    setenv("RA", (dir.path() + "/RA").c_str(), 1);
    Door.IsRA1 = true;
    Door.MultiNode = true;
    Door.UserName = "John Smith";
  }
  void TearDown() override {
    dos::SetClock(nullptr);
    unsetenv("VX_DRIVE_C");
    BbsFilesTest::TearDown();
  }
  dos::FakeClock clock{dos::Date{1994, 5, 1}, dos::TimeOfDay{12, 0, 0, 0}};
  std::string sys;
};

TEST_F(MultiNodeTest, SystemDirectoryFromRaOrQuick) {
  EXPECT_EQ(BbsSystemDir(), sys);

  setenv("VX_DRIVE_C", dir.path().c_str(), 1);
  setenv("RA", "C:\\RA", 1);
  EXPECT_EQ(BbsSystemDir(), "C:\\RA\\");

  unsetenv("RA");
  setenv("QUICK", "C:\\RA\\", 1);
  EXPECT_EQ(BbsSystemDir(), "C:\\RA\\");

  setenv("RA", "C:\\NOWHERE", 1);  // RA wins over QUICK, and must exist
  EXPECT_EQ(HaltCode([] { BbsSystemDir(); }), 6);
  EXPECT_TRUE(Door.MultiNode);
}

// A system directory longer than the 45 characters of a DOS path is kept
// whole, and USERON.BBS is read from it.
TEST_F(MultiNodeTest, ALongDirectoryNameIsKeptWhole) {
  const std::string deep = dir.path() + "/" + std::string(60, 'd');
  mkdir(deep.c_str(), 0755);
  setenv("RA", deep.c_str(), 1);
  EXPECT_EQ(BbsSystemDir(), deep + "/");
  WriteBytes(deep.substr(dir.path().size() + 1) + "/USERON.BBS",
             Useron(67, 3, {{2, "John Smith"}}));
  Door.IsRA1 = true;
  Door.MultiNode = true;
  EXPECT_EQ(FindNodeNumber(), 2);
}

TEST_F(MultiNodeTest, MissingVariablesWarnOnceAndSwitchMultiNodeOff) {
  struct Case {
    bool ra1, qbbs;
    const char* names;
  } cases[] = {{true, false, "RA "}, {false, true, "QUICK "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    unsetenv("RA");
    Door = DoorState();
    Door.IsRA1 = c.ra1;
    Door.IsQBBS = c.qbbs;
    Door.MultiNode = true;
    Door.UserName = "John Smith";
    local.clear();
    const int64_t before = clock.MonotonicMs();

    AssignOnlineMessageName();
    EXPECT_EQ(LocalText(), std::string("\xFE WARNING!  Environment Variable ") + c.names +
                               "is not set.\r\n\xFE Multi-Node FUNCTIONs have been disabled!\r\n");
    EXPECT_EQ(clock.MonotonicMs() - before, 2000);
    EXPECT_FALSE(Door.IsRA1 || Door.IsQBBS || Door.MultiNode);
    EXPECT_EQ(Door.OnlineMessageName, c.ra1 ? ".\\node01.ra" : ".\\node01.dat");

    local.clear();
    EXPECT_EQ(BbsSystemDir(), ".\\");
    EXPECT_EQ(FindNodeNumber(), 1);
    EXPECT_EQ(local, "");
  }
}

TEST_F(MultiNodeTest, LineNumberFromUseron) {
  struct Case {
    const char* what;
    bool qbbs;
    Bytes file;
    bool present;
    int16_t line;
    bool ra110;
  } cases[] = {
      {"ten 67-byte records", false, Useron(67, 10, {{4, "JOHN SMITH"}}), true, 4, false},
      {"ten 104-byte records", false, Useron(104, 10, {{7, "john smith"}}), true, 7, true},
      {"listed twice: the last wins", false, Useron(67, 10, {{2, "John Smith"}, {5, "John Smith"}}),
       true, 5, false},
      {"67 records of 104 bytes read as 67-byte records", false,
       Useron(104, 67, {{3, "John Smith"}}), true, -1, false},
      {"not listed", false, Useron(67, 3, {}), true, -1, false},
      {"empty file", false, Bytes(), true, -1, false},
      {"no file", false, Bytes(), false, 0, false},
      {"QuickBBS 66-byte records", true, Useron(66, 4, {{3, "John Smith"}}), true, 3, false},
      {"a longer name is no match", false, Useron(67, 3, {{1, "John Smithson"}}), true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink((sys + "USERON.BBS").c_str());
    if (c.present) WriteBytes("RA/USERON.BBS", c.file);
    Door.IsQBBS = c.qbbs;
    Door.IsRA1 = !c.qbbs;
    Door.UseronRA110 = false;
    EXPECT_EQ(FindNodeNumber(), c.line);
    EXPECT_EQ(Door.UseronRA110, c.ra110);
  }
}

TEST_F(MultiNodeTest, APartialLastRecordIsARunTimeError) {
  struct Case {
    bool qbbs;
    Bytes file;
  } cases[] = {{false, Useron(104, 10, {{1, "John Smith"}})}, {true, Useron(66, 3, {})}};
  for (Case& c : cases) {
    c.file.resize(c.file.size() + 10);
    WriteBytes("RA/useron.bbs", c.file);
    Door.IsQBBS = c.qbbs;
    Door.IsRA1 = !c.qbbs;
    EXPECT_EQ(RunTimeErrorOf([] { FindNodeNumber(); }), 100);
  }
}

TEST_F(MultiNodeTest, UseronCutAtEveryLength) {
  // Every cut is read as whole records of the size the file's length picks,
  // or ends with "read past end" at its partial last record; the caller's
  // name in a partial record is never taken as a line.
  struct Case {
    const char* what;
    bool qbbs;
    size_t record_size;
  } cases[] = {{"RemoteAccess, 67-byte records", false, 67},
               {"RemoteAccess 1.10, 104-byte records", false, 104},
               {"QuickBBS, 66-byte records", true, 66}};
  for (const Case& c : cases) {
    const Bytes full = Useron(c.record_size, 4, {{2, "John Smith"}, {4, "John Smith"}});
    for (size_t length = 0; length <= full.size(); ++length) {
      SCOPED_TRACE(std::string(c.what) + " cut at " + std::to_string(length));
      WriteBytes("RA/USERON.BBS", Bytes(full.begin(), full.begin() + static_cast<long>(length)));
      Door.IsQBBS = c.qbbs;
      Door.IsRA1 = !c.qbbs;
      Door.MultiNode = true;
      // The record size the reader picks for this length.
      const size_t size = c.qbbs ? 66 : (length % 67 == 0 ? 67 : 104);
      int16_t line = 0;
      const int error = RunTimeErrorOf([&] { line = FindNodeNumber(); });
      if (length % size != 0) {
        EXPECT_EQ(error, 100);
        continue;
      }
      ASSERT_EQ(error, 0);
      // Whole records of the size written hold the caller on lines 2 and 4;
      // read with the other size the name is found nowhere.
      int16_t want = -1;
      if (size == c.record_size && length >= 4 * size) {
        want = 4;
      } else if (size == c.record_size && length >= 2 * size) {
        want = 2;
      }
      EXPECT_EQ(line, want);
    }
  }
}

TEST_F(MultiNodeTest, WithoutMultiNodeTheLineIsOne) {
  WriteBytes("RA/USERON.BBS", Useron(67, 10, {{4, "John Smith"}}));
  Door.MultiNode = false;
  EXPECT_EQ(FindNodeNumber(), 1);
  Door.MultiNode = true;
  Door.IsRA1 = false;
  EXPECT_EQ(FindNodeNumber(), 1);
}

TEST_F(MultiNodeTest, OnlineMessageNames) {
  mkdir(dir.File("SEM").c_str(), 0755);
  const std::string kLongName(50, 'n');  // the name passes 45 characters
  mkdir(dir.File("SEM/" + kLongName).c_str(), 0755);
  struct Case {
    const char* what;
    bool qbbs;
    Bytes useron;
    std::string semaphore_dir;
    std::string name;
  } cases[] = {
      {"RA, 67-byte records", false, Useron(67, 3, {{1, "John Smith"}}), "", sys + "node01.ra"},
      {"RA, line 12", false, Useron(67, 12, {{12, "John Smith"}}), "", sys + "node012.ra"},
      {"RA, not listed", false, Useron(67, 2, {}), "", sys + "node0-1.ra"},
      {"RA 1.10 without a semaphore directory", false, Useron(104, 3, {{2, "John Smith"}}), "",
       sys + "node2.ra"},
      {"RA 1.10 with a semaphore directory", false, Useron(104, 3, {{2, "John Smith"}}),
       dir.path() + "/SEM/", dir.path() + "/SEM/node2.ra"},
      {"RA 1.10 with a long semaphore directory", false, Useron(104, 3, {{2, "John Smith"}}),
       dir.path() + "/SEM/" + kLongName + "/", dir.path() + "/SEM/" + kLongName + "/node2.ra"},
      {"QuickBBS", true, Useron(66, 3, {{3, "John Smith"}}), "", sys + "node03.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("RA/USERON.BBS", c.useron);
    Door.IsQBBS = c.qbbs;
    Door.IsRA1 = !c.qbbs;
    Door.MultiNode = true;
    Door.SemaphoreDir = c.semaphore_dir;
    Door.OnlineMessageName = "";
    AssignOnlineMessageName();
    EXPECT_EQ(Door.OnlineMessageName, c.name);

    // The message file appears and goes.
    Door.NodeMessageWaiting = false;
    NodeMessageCheck();
    EXPECT_FALSE(Door.NodeMessageWaiting);
    dir.Write(c.name.substr(dir.path().size() + 1), "hello");
    NodeMessageCheck();
    EXPECT_TRUE(Door.NodeMessageWaiting);
    unlink(c.name.c_str());
  }
  // Not a RemoteAccess or QuickBBS system: never waiting.
  Door.IsRA1 = Door.IsQBBS = false;
  Door.OnlineMessageName = sys;
  NodeMessageCheck();
  EXPECT_FALSE(Door.NodeMessageWaiting);
}

TEST_F(MultiNodeTest, RaxitSemaphoreEndsTheDoorWithCode8) {
  mkdir(dir.File("SEM").c_str(), 0755);
  struct Case {
    const char* line;
    const char* file;  // in SEM/, or empty for none
    bool is_ra1, check;
    int code;
  } cases[] = {
      {"01", "RAXIT1.BBS", true, true, 8},   {"01", "raxit1.x", true, true, 8},
      {"01", "RAXIT1", true, true, 8},  // ".*" also matches no extension, as on DOS
      {"12", "RAXIT12.SEM", true, true, 8},  {"12", "RAXIT1.BBS", true, true, -1},
      {"01", "RAXIT11.BBS", true, true, -1}, {"01", "RAXIT1.BBS", true, false, -1},
      {"01", "RAXIT1.BBS", false, true, -1}, {"01", "", true, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + c.file);
    Door = DoorState();
    Door.SemaphoreDir = dir.path() + "/SEM/";
    Door.LineNumber = c.line;
    Door.IsRA1 = c.is_ra1;
    Door.CheckRaxit = c.check;
    if (*c.file) dir.Write(std::string("SEM/") + c.file, "");
    EXPECT_EQ(HaltCode([] { RaxitCheck(); }), c.code);
    if (*c.file) unlink(dir.File(std::string("SEM/") + c.file).c_str());
  }
  // A semaphore directory longer than 45 characters is looked in whole.
  const std::string deep = "SEM/" + std::string(60, 'r');
  mkdir(dir.File(deep).c_str(), 0755);
  Door = DoorState();
  Door.SemaphoreDir = dir.File(deep) + "/";
  Door.IsRA1 = Door.CheckRaxit = true;
  EXPECT_EQ(HaltCode([] { RaxitCheck(); }), -1);
  dir.Write(deep + "/RAXIT1.BBS", "");
  EXPECT_EQ(HaltCode([] { RaxitCheck(); }), 8);
}

}  // namespace
