// File helpers and the directory check, on a real temporary directory.
#include "kit/bbs/file_utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "kit/bbs/door_state.h"
#include "platform/dos/exit.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"
#include "support/temp_dir.h"

namespace {

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Door = DoorState();
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    mkdir(dir.File("BBS").c_str(), 0755);
    dir.Write("BBS/DORINFO1.DEF", "x");
    dir.Write("BBS/RAXIT1.BBS", "");
    setenv("VX_DRIVE_C", dir.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("VX_DRIVE_C"); }
  TempDir dir;
};

TEST_F(FileUtilsTest, NormalizeDirGivesOneTrailingSeparatorInTheTextsOwnStyle) {
  EXPECT_EQ(NormalizeDir("C:\\BBS"), "C:\\BBS\\");
  EXPECT_EQ(NormalizeDir("C:\\BBS\\"), "C:\\BBS\\");
  EXPECT_EQ(NormalizeDir("C:\\bbs\\"), "C:\\bbs\\");  // found case-blind, text kept
  EXPECT_EQ(NormalizeDir("C:\\"), "C:\\");
  EXPECT_EQ(NormalizeDir(""), "\\");
  EXPECT_EQ(NormalizeDir(dir.path() + "/BBS"), dir.path() + "/BBS/");
  EXPECT_EQ(NormalizeDir(dir.path() + "/BBS/"), dir.path() + "/BBS/");
  EXPECT_EQ(NormalizeDir("/"), "/");
}

TEST_F(FileUtilsTest, NormalizeDirLeavesTheCurrentDirectoryAsItWas) {
  char before[4096], after[4096];
  ASSERT_TRUE(getcwd(before, sizeof before));
  NormalizeDir(dir.path() + "/BBS");
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_STREQ(before, after);
}

TEST_F(FileUtilsTest, NormalizeDirOfAMissingDirectoryEndsWithCode6) {
  struct Case {
    std::string dir;
  } cases[] = {{"C:\\NOWHERE"}, {dir.path() + "/nowhere/"}, {"Q:\\BBS"}};
  for (const Case& c : cases) {
    try {
      NormalizeDir(c.dir);
      ADD_FAILURE() << "no exit for " << c.dir;
    } catch (const dos::HaltRequest& h) {
      EXPECT_EQ(h.code, 6) << c.dir;
    }
  }
}

TEST_F(FileUtilsTest, ADirectoryThatCannotBeEnteredIsNamedBeforeCode6) {
  // A file is no directory; the text shown is the one given, less the one
  // trailing separator that was stripped.
  struct Case {
    std::string given, shown;
  } cases[] = {{"C:\\BBS\\DORINFO1.DEF\\", "C:\\BBS\\DORINFO1.DEF"},
               {"C:\\NOWHERE", "C:\\NOWHERE"},
               {"Q:\\", "Q:"}};
  Door.AnsiGraphics = true;  // so that the directory's colour reaches the screen
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    pc::ResetConsoleForTests();
    pc::Video().Clear();
    try {
      NormalizeDir(c.given);
      ADD_FAILURE() << "no exit";
    } catch (const dos::HaltRequest& h) {
      EXPECT_EQ(h.code, 6);
    }
    const std::string message = "A Directory Change error has occured trying to locate";
    EXPECT_EQ(pc::Video().LineText(1).substr(0, message.size() + 1), message + " ");
    EXPECT_EQ(pc::Video().LineText(2).substr(0, c.shown.size() + 1), c.shown + " ");
    EXPECT_EQ(pc::Video().LineAttrs(2)[0], '\x0A');
  }
}

TEST_F(FileUtilsTest, ExistenceAndSizeThroughDosNames) {
  EXPECT_TRUE(FileExists("C:\\BBS\\dorinfo1.def"));
  EXPECT_TRUE(FileExists(dir.path() + "/bbs/Dorinfo1.Def"));
  EXPECT_TRUE(FileExists("C:\\BBS\\RAXIT1.*"));
  EXPECT_TRUE(FileExists("C:\\BBS"));  // a directory counts as existing
  EXPECT_FALSE(FileExists("C:\\BBS\\RAXIT2.*"));
  EXPECT_EQ(FileSizeOf("C:\\BBS\\DORINFO1.DEF"), 1u);
  EXPECT_EQ(FileSizeOf("C:\\BBS\\MISSING"), 0u);
  EXPECT_EQ(FileSizeOf("C:\\BBS"), 0u);  // directories are not sized
}

// A BBS tree on Linux may sit deep: a drop file behind a directory of more
// than 79 characters is still found.
TEST_F(FileUtilsTest, LongHostDirectoriesAreFound) {
  std::string deep = dir.path() + "/BBS";
  while (deep.size() < 120) {
    deep += "/nodes-and-more";
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0) << deep;
  }
  std::ofstream(deep + "/EXITINFO.BBS") << "x";
  ASSERT_EQ(access((deep + "/EXITINFO.BBS").c_str(), F_OK), 0);
  EXPECT_TRUE(FileExists(deep + "/exitinfo.bbs"));
  EXPECT_EQ(FileSizeOf(deep + "/exitinfo.bbs"), 1u);
  EXPECT_FALSE(FileExists(deep + "/dorinfo1.def"));
}

// Past 255 characters the whole path is checked and found; the directory
// text shown in the message keeps its cut. A sibling whose name is the cut
// path (.../node1 for .../node10) is never checked in its place.
TEST_F(FileUtilsTest, PathsPast255CharactersAreUsedWhole) {
  std::string base = dir.path() + "/";
  base += std::string(255 - base.size() - std::string("/node1").size(), 'p');
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  const std::string node1 = base + "/node1", node10 = base + "/node10";
  ASSERT_EQ(node1.size(), 255u);
  ASSERT_EQ(mkdir(node1.c_str(), 0755), 0);
  std::ofstream(node1 + "/DORINFO1.DEF") << "the other node's";

  // node10 missing: exit code 6 although node1, its cut, exists.
  pc::ResetConsoleForTests();
  pc::Video().Clear();
  Door.AnsiGraphics = true;
  try {
    NormalizeDir(node10);
    ADD_FAILURE() << "no exit";
  } catch (const dos::HaltRequest& h) {
    EXPECT_EQ(h.code, 6);
  }
  std::string shown;
  for (int line = 2; line <= 5; ++line) shown += pc::Video().LineText(line);
  EXPECT_EQ(shown.find(node10), std::string::npos);
  EXPECT_NE(shown.find(node1.substr(0, 70)), std::string::npos);
  EXPECT_FALSE(FileExists(node10 + "/DORINFO1.DEF"));

  ASSERT_EQ(mkdir(node10.c_str(), 0755), 0);
  EXPECT_EQ(NormalizeDir(node10), node10 + "/");
  EXPECT_EQ(NormalizeDir(node10 + "/"), node10 + "/");
  EXPECT_FALSE(FileExists(node10 + "/DORINFO1.DEF"));
  std::ofstream(node10 + "/Dorinfo1.Def") << "this node's";
  EXPECT_TRUE(FileExists(node10 + "/DORINFO1.DEF"));
  EXPECT_EQ(FileSizeOf(node10 + "/DORINFO1.DEF"), 11u);
}

TEST_F(FileUtilsTest, DeleteIfExistsDeletesOnlyWhatIsThere) {
  DeleteIfExists("C:\\BBS\\dorinfo1.def");
  EXPECT_FALSE(dir.Exists("BBS/DORINFO1.DEF"));
  DeleteIfExists("C:\\BBS\\dorinfo1.def");  // nothing there: nothing happens
}

}  // namespace
