// Find-first: the DOS wildcard rules, and which entries each attribute mask finds.
#include "platform/dos/find.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

// A pattern and a name are compared in two parts, the name and the extension, and both parts must
// match. So "RAXIT1.*" finds "RAXIT1", whose extension is empty, but not "RAXIT12.SEM", whose
// first part has a character too many.
TEST(WildcardMatch, DosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "EXITINFO.BBS", true},
      {"*.*", "README", true},  // no extension is an empty one
      {"*.*", "a.tar.gz", true},
      {"RAXIT1.*", "RAXIT1.SEM", true},
      {"RAXIT1.*", "raxit1.", true},
      {"RAXIT1.*", "RAXIT1", true},
      {"RAXIT1.*", "RAXIT12.SEM", false},
      {"RAXIT1.*", "RAXIT.SEM", false},
      {"raxit1.sem", "RaXiT1.SeM", true},  // case-blind
      {"*", "README", true},
      {"*", "README.TXT", false},  // a pattern without a dot wants no extension
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"DOOR?.SYS", "DOOR1.SYS", true},
      {"DOOR?.SYS", "DOOR.SYS", true},  // "?" matches nothing at the end of the part
      {"DOOR?.SYS", "DOOR12.SYS", false},
      {"D?OR.SYS", "DOR.SYS", false},  // ...but not in the middle
      {"D?OR.SYS", "DXOR.SYS", true},
      {"NODE??.RA", "NODE1.RA", true},
      {"A*Z.TXT", "ABC.TXT", true},  // "*" ends matching in its part
      {"*Z.TXT", "ABC.TXT", true},
      {"ABC.T*X", "ABC.TOP", true},
      {"ABC.???", "ABC.TX", true},
      {"ABC.???", "ABC.TEXT", false},
      {"ABC.TXT", "ABC.TXT2", false},
      {"ABC.TXT", "ABC", false},
      {"ABC", "ABCD", false},
      {"TAVLIN.DAT", "TAVLIN.DAT", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// Each test starts with one entry of every kind the mask must tell apart. Patterns without a drive
// are looked up from the current directory, which is the temporary one.
class FindFirstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_.Write("File.Txt", "12345");
    t_.Write(".hidden", "xy");
    t_.Write("Empty.Txt", "");
    // A fatal failure in SetUp keeps the test body from running on a half-built directory.
    ASSERT_EQ(mkdir(t_.File("SubDir").c_str(), 0755), 0);
    // The target is never created, so following this link fails and only the link itself can be
    // found.
    ASSERT_EQ(symlink("nowhere", t_.File("Dangling.Lnk").c_str()), 0);
    ASSERT_EQ(mkfifo(t_.File("Pipe.Fif").c_str(), 0644), 0);
  }
  // Callers that need only the yes or no leave e out; the local entry then takes the result.
  bool Find(const std::string& pattern, int mask, dos::FindEntry* e = nullptr) {
    dos::FindEntry local;
    return dos::FindFirst(pattern, mask, e ? e : &local);
  }
  TempDir t_;
};

// SUBDIR\FILE.TXT is found by neither mask because File.Txt lies beside SubDir, not in it.
TEST_F(FindFirstTest, MaskDecidesWhatIsFound) {
  struct Case {
    const char* name;
    bool with_any;      // mask 63, as FileExists uses
    bool with_archive;  // mask 32, as FileSizeOf uses
  } cases[] = {
      {"FILE.TXT", true, true},      {"Empty.Txt", true, true},          {"SUBDIR", true, false},
      {".hidden", true, false},      {"Dangling.Lnk", true, false},      {"Pipe.Fif", true, false},
      {"Missing.Txt", false, false}, {"SUBDIR\\FILE.TXT", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.name, dos::kAttrAny), c.with_any) << c.name;
    EXPECT_EQ(Find(c.name, dos::kAttrArchive), c.with_archive) << c.name;
  }
  // A wildcard finds the directory only with mask 63, and never "." or "..".
  dos::FindEntry e;
  ASSERT_TRUE(Find("SUB*.*", dos::kAttrAny, &e));
  EXPECT_EQ(e.name, "SubDir");
  EXPECT_EQ(e.attr & dos::kAttrDirectory, dos::kAttrDirectory);
  EXPECT_FALSE(Find("SUB*.*", dos::kAttrArchive));
  // The new directory becomes the current one, so nothing but "." and ".." is there to match.
  TempDir empty;
  EXPECT_FALSE(Find("*.*", dos::kAttrAny));
}

// The files are written B, A, c and have different sizes, so name A with size 1 shows that the
// order comes from the names and that the size belongs to the same entry.
TEST_F(FindFirstTest, ReportsFirstMatchInNameOrderWithItsSize) {
  t_.Write("RAXIT1.B", "bb");
  t_.Write("RAXIT1.A", "a");
  t_.Write("raxit1.c", "ccc");
  dos::FindEntry e;
  ASSERT_TRUE(Find("RAXIT1.*", dos::kAttrAny, &e));
  EXPECT_EQ(e.name, "RAXIT1.A");
  EXPECT_EQ(e.size, 1u);
  EXPECT_EQ(e.host_path, "RAXIT1.A");
  ASSERT_TRUE(Find("file.txt", dos::kAttrArchive, &e));
  EXPECT_EQ(e.name, "File.Txt");
  EXPECT_EQ(e.size, 5u);
  EXPECT_EQ(e.attr & dos::kAttrArchive, dos::kAttrArchive);
  // Through a directory whose name is written in another case.
  t_.Write("SubDir/Node1.Ra", "message");
  // The host path carries the spellings on disk, not those of the pattern.
  ASSERT_TRUE(Find("subdir\\NODE?.RA", dos::kAttrArchive, &e));
  EXPECT_EQ(e.host_path, "SubDir/Node1.Ra");
  EXPECT_EQ(e.size, 7u);
}

TEST_F(FindFirstTest, ReadOnlyFilesAreFoundByEveryMask) {
  ASSERT_EQ(chmod(t_.File("File.Txt").c_str(), 0444), 0);
  dos::FindEntry e;
  ASSERT_TRUE(Find("FILE.TXT", dos::kAttrArchive, &e));
  EXPECT_EQ(e.attr & dos::kAttrReadOnly, dos::kAttrReadOnly);
}

// Cut to 32 bits, 5 GiB would read as 1 GiB (1073741824); the size must stay at the largest 32-bit
// value instead.
TEST_F(FindFirstTest, HugeFileSizeIsClamped) {
  // A sparse file over 4 GiB costs no disk space.
  {
    FILE* f = fopen(t_.File("Huge.Dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The result is kept so that the file is closed before the skip returns from the test.
    int r = ftruncate(fileno(f), 5LL * 1024 * 1024 * 1024);
    fclose(f);
    if (r != 0) GTEST_SKIP() << "file system refuses a 5 GiB sparse file";
  }
  dos::FindEntry e;
  ASSERT_TRUE(Find("HUGE.DAT", dos::kAttrArchive, &e));
  EXPECT_EQ(e.size, 0xFFFFFFFFu);
}

// With the drive mapped, the host path begins with the mapped directory. Without it the search
// just finds nothing, where opening a file on such a drive raises error 3.
TEST_F(FindFirstTest, DriveAndUnmappedDrive) {
  setenv("VX_DRIVE_F", t_.path().c_str(), 1);
  dos::FindEntry e;
  EXPECT_TRUE(Find("F:\\FILE.*", dos::kAttrArchive, &e));
  EXPECT_EQ(e.host_path, t_.path() + "/File.Txt");
  EXPECT_TRUE(Find("F:\\subdir", dos::kAttrAny));
  // The environment belongs to the whole process, so a mapping left here would reach later tests.
  unsetenv("VX_DRIVE_F");
  EXPECT_FALSE(Find("F:\\FILE.*", dos::kAttrArchive));
  EXPECT_FALSE(Find("F:\\FILE.TXT", dos::kAttrAny));
  EXPECT_FALSE(Find("", dos::kAttrAny));
  EXPECT_FALSE(Find("SUBDIR\\", dos::kAttrAny));  // no name to find
}

}  // namespace
