// Path resolution: separators, drive letters, case-blind components, and the
// current directory got and changed through them.
#include "platform/dos/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos/env.h"
#include "support/temp_dir.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

std::string Resolve(const std::string& text) {
  std::string host;
  int error = -1;
  EXPECT_TRUE(dos::ResolvePath(text, &host, &error)) << text;
  EXPECT_EQ(error, 0);
  return host;
}

void MakeDir(const TempDir& t, const std::string& name) {
  ASSERT_EQ(mkdir(t.File(name).c_str(), 0755), 0) << name;
}

TEST(ResolvePath, ExactNameWinsThenFirstCaseBlindNameInByteOrder) {
  TempDir t;
  t.Write("Door.Sys", "a");
  t.Write("DOOR.SYS", "b");
  t.Write("door.sys", "c");
  EXPECT_EQ(Resolve("Door.Sys"), "Door.Sys");  // exact, although not first in order
  EXPECT_EQ(Resolve("door.sys"), "door.sys");
  EXPECT_EQ(Resolve("DoOr.SyS"), "DOOR.SYS");  // "DOOR.SYS" < "Door.Sys" < "door.sys"
}

TEST(ResolvePath, EveryComponentIsMatchedAndBothSeparatorsSplit) {
  TempDir t;
  MakeDir(t, "Bbs");
  MakeDir(t, "Bbs/Help");
  t.Write("Bbs/Help/Tavlin.Cfg", "x");
  const std::string want = "Bbs/Help/Tavlin.Cfg";
  EXPECT_EQ(Resolve("BBS\\HELP\\TAVLIN.CFG"), want);
  EXPECT_EQ(Resolve("bbs/help/tavlin.cfg"), want);
  EXPECT_EQ(Resolve("bbs\\HELP/Tavlin.cfg"), want);
  EXPECT_EQ(Resolve("bbs\\\\help//tavlin.cfg"), want);  // doubled separators
  EXPECT_EQ(Resolve(".\\BBS\\..\\bbs\\help\\TAVLIN.CFG"), "./Bbs/../Bbs/Help/Tavlin.Cfg");
  EXPECT_EQ(Resolve(t.path() + "\\BBS\\help\\tavlin.cfg"), t.path() + "/" + want);
}

TEST(ResolvePath, MissingComponentsAreKeptAsWrittenBelowTheLastFoundOne) {
  TempDir t;
  MakeDir(t, "Work");
  // So that a file can be created under the name the kit gives it.
  EXPECT_EQ(Resolve("WORK\\New.Txt"), "Work/New.Txt");
  EXPECT_EQ(Resolve("WORK\\NoDir\\Work"), "Work/NoDir/Work");
  EXPECT_EQ(Resolve("work\\"), "Work/");  // a trailing separator stays
  EXPECT_EQ(Resolve(""), "");
}

TEST(ResolvePath, DriveLetterMapsThroughTheEnvironment) {
  TempDir t;
  MakeDir(t, "Bbs");
  t.Write("Bbs/ExitInfo.Bbs", "x");
  ScopedEnv c("VX_DRIVE_C", t.path());
  const std::string want = t.path() + "/Bbs/ExitInfo.Bbs";
  EXPECT_EQ(Resolve("C:\\BBS\\EXITINFO.BBS"), want);
  EXPECT_EQ(Resolve("c:/bbs/exitinfo.bbs"), want);  // lower-case letter, native separators
  EXPECT_EQ(Resolve("C:\\"), t.path());
  // "C:NAME" is relative to the drive's current directory: here the cwd,
  // which lies on the drive.
  ASSERT_TRUE(dos::ChangeDir("C:\\BBS"));
  EXPECT_EQ(Resolve("C:exitinfo.bbs"), want);
}

TEST(ResolvePath, DriveMappedThroughALinkKnowsItsCurrentDirectory) {
  TempDir t;
  MakeDir(t, "Real");
  MakeDir(t, "Real/Sub");
  t.Write("Real/Sub/Node1.Ra", "x");
  ASSERT_EQ(symlink(t.File("Real").c_str(), t.File("link").c_str()), 0);
  ScopedEnv g("VX_DRIVE_G", t.File("link"));
  ASSERT_TRUE(dos::ChangeDir("G:\\SUB"));
  std::string host;
  int error = 0;
  ASSERT_TRUE(dos::ResolvePath("G:NODE1.RA", &host, &error));
  EXPECT_EQ(access(host.c_str(), F_OK), 0) << host;
}

TEST(ResolvePath, DriveRelativeNameOffTheDriveStartsAtItsRoot) {
  TempDir drive(false);
  TempDir cwd;  // the process is elsewhere
  drive.Write("Setup.Cfg", "x");
  ScopedEnv d("VX_DRIVE_D", drive.path());
  EXPECT_EQ(Resolve("D:SETUP.CFG"), drive.path() + "/Setup.Cfg");
}

TEST(ResolvePath, UnmappedDriveIsPathNotFound) {
  unsetenv("VX_DRIVE_Q");
  std::string host = "unchanged";
  int error = 0;
  EXPECT_FALSE(dos::ResolvePath("Q:\\FILE.TXT", &host, &error));
  EXPECT_EQ(error, 3);
  ScopedEnv q("VX_DRIVE_Q", "");  // set but empty is no mapping either
  EXPECT_FALSE(dos::ResolvePath("Q:", &host, &error));
  EXPECT_EQ(error, 3);
}

TEST(SplitPath, DirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\BBS\\EXITINFO.BBS", "C:\\BBS\\", "EXITINFO", ".BBS"},
      {"/srv/bbs/exitinfo.bbs", "/srv/bbs/", "exitinfo", ".bbs"},
      {"C:RAXIT1.*", "C:", "RAXIT1", ".*"},
      {"README", "", "README", ""},
      {"dir.d\\NOEXT", "dir.d\\", "NOEXT", ""},
      {"a\\b/c.tar.gz", "a\\b/", "c.tar", ".gz"},
      {"C:\\", "C:\\", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string dir, name, ext;
    dos::SplitPath(c.path, &dir, &name, &ext);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
}

TEST(CurrentDirectory, ChangeWithDriveAndCaseBlindNamesThenBack) {
  TempDir t;
  MakeDir(t, "Nodes");
  ScopedEnv e("VX_DRIVE_E", t.path());
  std::string start, now;
  ASSERT_TRUE(dos::GetCurrentDir(&start));

  EXPECT_TRUE(dos::ChangeDir("E:\\NODES"));
  ASSERT_TRUE(dos::GetCurrentDir(&now));
  EXPECT_EQ(now, t.path() + "/Nodes");
  EXPECT_TRUE(dos::ChangeDir("E:"));  // a drive alone keeps the drive's current directory
  ASSERT_TRUE(dos::GetCurrentDir(&now));
  EXPECT_EQ(now, t.path() + "/Nodes");
  EXPECT_TRUE(dos::ChangeDir(""));  // nothing changes
  ASSERT_TRUE(dos::GetCurrentDir(&now));
  EXPECT_EQ(now, t.path() + "/Nodes");

  t.Write("plain.txt", "x");
  EXPECT_FALSE(dos::ChangeDir("E:\\MISSING"));
  EXPECT_FALSE(dos::ChangeDir("E:\\PLAIN.TXT"));  // a file is no directory
  unsetenv("VX_DRIVE_R");
  EXPECT_FALSE(dos::ChangeDir("R:\\"));
  ASSERT_TRUE(dos::GetCurrentDir(&now));
  EXPECT_EQ(now, t.path() + "/Nodes");  // failures leave it where it was

  // A host directory whose name holds a backslash is returned to as it stands.
  MakeDir(t, "odd\\name");
  ASSERT_TRUE(dos::ChangeDir(t.path() + "/odd\\name"));
  std::string odd;
  ASSERT_TRUE(dos::GetCurrentDir(&odd));
  EXPECT_EQ(odd, t.path() + "/odd\\name");
  ASSERT_TRUE(dos::ChangeDir(start));
  ASSERT_TRUE(dos::ChangeDir(odd));
  ASSERT_TRUE(dos::GetCurrentDir(&now));
  EXPECT_EQ(now, odd);

  EXPECT_TRUE(dos::ChangeDir(start));  // the host path given back returns there
  ASSERT_TRUE(dos::GetCurrentDir(&now));
  EXPECT_EQ(now, start);
}

TEST(Environment, LookUpAndParameters) {
  ScopedEnv v("TAVLIN_TEST_VAR", "value \xFE");
  EXPECT_EQ(dos::GetEnv("TAVLIN_TEST_VAR"), "value \xFE");
  unsetenv("TAVLIN_TEST_UNSET");
  EXPECT_EQ(dos::GetEnv("TAVLIN_TEST_UNSET"), "");

  dos::SetCommandLineForTests({"DEBUG", "HELP.DAT"});
  EXPECT_EQ(dos::ParamCount(), 2);
  EXPECT_EQ(dos::ParamStr(1), "DEBUG");
  EXPECT_EQ(dos::ParamStr(2), "HELP.DAT");
  EXPECT_EQ(dos::ParamStr(0), "");
  EXPECT_EQ(dos::ParamStr(3), "");
  char a0[] = "tavlin", a1[] = "TOPIC";
  char* argv[] = {a0, a1, nullptr};
  dos::SetCommandLine(2, argv);
  EXPECT_EQ(dos::ParamCount(), 1);
  EXPECT_EQ(dos::ParamStr(1), "TOPIC");
  dos::SetCommandLineForTests({});
}

TEST(Environment, ClosedStandardDescriptorsAreTakenByTheNullDevice) {
  // A BBS that starts the door with standard output closed: the next file
  // the door opens must not become descriptor 1, where the local screen's
  // bytes go. Run in a child so the test's own descriptors stay as they are.
  TempDir t;
  struct stat null_st;
  ASSERT_EQ(stat("/dev/null", &null_st), 0);
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE(closed);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(closed);
      if (closed != 1) close(1);  // two of them closed, and one in between open
      dos::OpenStandardFiles();
      int fd = open((t.path() + "/EXITINFO.BBS").c_str(), O_WRONLY | O_CREAT, 0644);
      struct stat st;
      bool ok = fd > 2;
      for (int std_fd = 0; std_fd <= 2; ++std_fd) {
        if (std_fd != closed && std_fd != 1) continue;
        ok = ok && fstat(std_fd, &st) == 0 && st.st_rdev == null_st.st_rdev && S_ISCHR(st.st_mode);
      }
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

}  // namespace
