// The files a round trip of a foreign EXITINFO.BBS leaves: the saved copy is
// the door's own file (a link under its name is replaced, never written
// through or read through), the RemoteAccess 0.04 record comes back byte for
// byte from it, and every replacement keeps the BBS file's owner, group and
// mode.
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "bbs_fixture.h"
#include "kit/bbs/conversions.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/shutdown.h"
#include "support/dir_names.h"

namespace {

Bytes Ra004Record(uint8_t seed = 3) {
  Bytes b = Pattern(kRa004Size, seed);
  SetText(&b, 420, "9:5");      // login time, 3 of 5
  SetText(&b, 426, "03-04-9");  // login date, 7 of 8
  return b;
}

Bytes QbbsRecord() {
  Bytes b = Pattern(kQbbsSize, 11);
  for (size_t offset : {241, 277, 303, 319, 332, 345, 351, 420, 426}) SetText(&b, offset, "ab");
  return b;
}

struct Layout {
  const char* what;
  bool qbbs;
  const char* saved;  // the spelling the door writes for EXITINFO.BBS
};
const Layout kLayouts[] = {{"RemoteAccess 0.04", false, "EXITINFO.RA0"},
                           {"QuickBBS 2.75", true, "EXITINFO.qck"}};

class SavedCopyTest : public BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    Fresh();
  }
  void Fresh() {
    Door = DoorState();
    Door.BbsDirectory = dir.path() + "/";
    for (const std::string& n : Names()) unlink(Path(n).c_str());
  }
  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  static Bytes Original(const Layout& l) { return l.qbbs ? QbbsRecord() : Ra004Record(); }
  void Start(const Layout& l) {
    if (l.qbbs) {
      ConvertQbbsToRa(Path("EXITINFO.BBS"));
    } else {
      ConvertRa004ToRa(Path("EXITINFO.BBS"));
    }
  }
  void Back(const Layout& l) {
    if (l.qbbs) {
      ConvertRaToQbbs();
    } else {
      ConvertRaToRa004();
    }
  }
};

TEST_F(SavedCopyTest, ALinkUnderTheSavedNameIsReplacedNeverWrittenThrough) {
  // A link left under the saved copy's name (by an earlier set-up or anyone
  // who may write the node directory) points at a file elsewhere: the door
  // writes its copy in the drop-file directory, and the file elsewhere keeps
  // every byte, with nothing created beside it.
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.what);
    Fresh();
    TempDir elsewhere(false);
    const std::string victim_bytes = "the sysop's own file\r\n";
    elsewhere.Write("victim", victim_bytes);
    ASSERT_EQ(symlink(elsewhere.File("victim").c_str(), Path(l.saved).c_str()), 0);
    const Bytes bbs = Original(l);
    WriteBytes("EXITINFO.BBS", bbs);

    Start(l);
    struct stat st;
    ASSERT_EQ(lstat(Path(l.saved).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the saved copy is a file of the directory";
    EXPECT_EQ(ReadBytes(l.saved), bbs);
    EXPECT_EQ(elsewhere.Read("victim"), victim_bytes);

    KitExitHandler();
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), bbs);
    EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
    EXPECT_EQ(elsewhere.Read("victim"), victim_bytes);
    EXPECT_EQ(NamesIn(elsewhere.path()), std::vector<std::string>{"victim"});
  }
}

TEST_F(SavedCopyTest, ALinkPutUnderTheSavedNameDuringTheCallIsNeverReadOrWrittenThrough) {
  // The saved copy swapped for a link while the door runs: the way back
  // reads no record through it (the QuickBBS way back would take the other
  // file's bytes as the BBS's) and writes nothing through it; the run ends
  // with the run-time error, EXITINFO.BBS still complete in the 1.xx layout.
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.what);
    Fresh();
    TempDir elsewhere(false);
    const Bytes other = Pattern(l.qbbs ? kQbbsSize : kRa004Size, 77);
    elsewhere.Write("victim", std::string(other.begin(), other.end()));
    WriteBytes("EXITINFO.BBS", Original(l));
    Start(l);
    const Bytes converted = ReadBytes("EXITINFO.BBS");
    ASSERT_EQ(unlink(Path(l.saved).c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.File("victim").c_str(), Path(l.saved).c_str()), 0);

    EXPECT_EQ(RunTimeErrorOf([&] { Back(l); }), 3);
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), converted);
    EXPECT_EQ(elsewhere.Read("victim"), std::string(other.begin(), other.end()));
    EXPECT_EQ(NamesIn(elsewhere.path()), std::vector<std::string>{"victim"});
  }
}

TEST_F(SavedCopyTest, ALinkedExitInfoStaysALinkToTheNewRecord) {
  // EXITINFO.BBS itself is the BBS's file: a link stays a link, and the
  // file it points to is what is replaced, both ways.
  TempDir real(false);
  const Bytes bbs = Ra004Record();
  real.Write("exitinfo.bbs", std::string(bbs.begin(), bbs.end()));
  ASSERT_EQ(symlink(real.File("exitinfo.bbs").c_str(), Path("EXITINFO.BBS").c_str()), 0);
  ConvertRa004ToRa(Path("EXITINFO.BBS"));
  EXPECT_EQ(real.Read("exitinfo.bbs").size(), kExitInfoSize);
  KitExitHandler();
  struct stat st;
  ASSERT_EQ(lstat(Path("EXITINFO.BBS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(real.Read("exitinfo.bbs"), std::string(bbs.begin(), bbs.end()));
  EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
}

TEST_F(SavedCopyTest, TheRa004WayBackKeepsTheBbsBytesTheLayoutDoesNotCarry) {
  // Random bytes where the 1.xx record carries nothing (453-474, after the
  // characters of the login time and date): they come back as the BBS wrote
  // them, while what the door changed in the record comes back changed.
  std::mt19937 random(20);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Fresh();
    Bytes bbs = Ra004Record(static_cast<uint8_t>(round));
    for (size_t i = 453; i <= 474; ++i) bbs[i] = static_cast<uint8_t>(random());
    SetText(&bbs, 420, std::string(random() % 6, 'h'));
    SetText(&bbs, 426, std::string(random() % 9, 'd'));
    for (size_t i = 421 + bbs[420]; i < 426; ++i) bbs[i] = static_cast<uint8_t>(random());
    for (size_t i = 427 + bbs[426]; i < 435; ++i) bbs[i] = static_cast<uint8_t>(random());
    WriteBytes("EXITINFO.BBS", bbs);
    ConvertRa004ToRa(Path("EXITINFO.BBS"));
    if (round % 2 == 1) {
      Bytes ra = ReadBytes("EXITINFO.BBS");
      PutWord(ra.data(), 449, 0xBEEF);  // PageCount
      SetText(&ra, 420, "1");           // a shorter login time
      WriteBytes("EXITINFO.BBS", ra);
      bbs[449] = 0xEF;
      bbs[450] = 0xBE;
      SetText(&bbs, 420, "1");  // the saved bytes after it stay
    }
    KitExitHandler();
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), bbs);
    EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
  }
}

TEST_F(SavedCopyTest, WithoutAWholeSavedCopyTheRa004WayBackZeroesWhatIsNotCarried) {
  // A saved copy cut short: the record is rebuilt as the 1.xx record allows
  // (zeros where it carries nothing) rather than left in the 1.xx layout,
  // and the short copy goes. (A missing copy: conversions_test.)
  const Bytes bbs = Ra004Record();
  WriteBytes("EXITINFO.BBS", bbs);
  ConvertRa004ToRa(Path("EXITINFO.BBS"));
  WriteBytes("EXITINFO.RA0", Bytes(bbs.begin(), bbs.begin() + 300));
  ConvertRaToRa004();
  Bytes expected(kRa004Size, 0);
  std::copy(bbs.begin(), bbs.begin() + 453, expected.begin());
  expected[475] = bbs[475];
  std::fill(expected.begin() + 421 + bbs[420], expected.begin() + 426, 0);
  std::fill(expected.begin() + 427 + bbs[426], expected.begin() + 435, 0);
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), expected);
  EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
}

// ---- Owner, group and mode ------------------------------------------------

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

Owner OwnerOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Owner{0, 0, 0};
  return Owner{st.st_uid, st.st_gid, st.st_mode & 07777};
}

::testing::AssertionResult Owns(const std::string& path, const Owner& want) {
  const Owner got = OwnerOf(path);
  if (got.uid == want.uid && got.gid == want.gid && got.mode == want.mode) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << path << " is " << got.uid << ":" << got.gid << " mode "
                                       << std::oct << got.mode << ", wanted " << std::dec
                                       << want.uid << ":" << want.gid << " mode " << std::oct
                                       << want.mode;
}

TEST_F(SavedCopyTest, ARootDoorGivesEveryReplacementTheBbsFilesOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const Owner bbs_user{4321, 8765, 0600};
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.what);
    Fresh();
    local.clear();
    WriteBytes("EXITINFO.BBS", Original(l));
    ASSERT_EQ(chown(Path("EXITINFO.BBS").c_str(), bbs_user.uid, bbs_user.gid), 0);
    ASSERT_EQ(chmod(Path("EXITINFO.BBS").c_str(), bbs_user.mode), 0);
    Start(l);
    EXPECT_TRUE(Owns(Path("EXITINFO.BBS"), bbs_user));
    EXPECT_TRUE(Owns(Path(l.saved), bbs_user));
    KitExitHandler();
    EXPECT_TRUE(Owns(Path("EXITINFO.BBS"), bbs_user));
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Original(l));
    EXPECT_EQ(LocalText().find("could not be given back"), std::string::npos);
  }
}

// Runs body in a forked child that is a door that may not give files away:
// user and group 65534 with `groups` as its supplementary groups, or (uid
// -1) root without the capability to change owners. Answers the child's exit
// status (0 when every check in it held).
int AsDoorUser(int uid, const std::vector<gid_t>& groups, const std::function<int()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (uid >= 0) {
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
          setuid(static_cast<uid_t>(uid)) != 0) {
        _exit(90);
      }
    } else {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[2] = {};
      if (syscall(SYS_capget, &header, data) != 0) _exit(91);
      data[0].effective &= ~(1u << CAP_CHOWN);
      data[0].permitted &= ~(1u << CAP_CHOWN);
      if (syscall(SYS_capset, &header, data) != 0) _exit(92);
    }
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(SavedCopyTest, ADoorThatMayNotGiveFilesAwayKeepsTheGroupAndSaysOnceWhenOnlyItCanRead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set the scene for the door";
  // The BBS's user 4321 and group 8765. A door user 65534 in group 8765
  // cannot give the file to 4321 but gives it the group, which can read it:
  // nothing to say. Root without the right to change owners keeps neither,
  // and with mode 0600 only the door's user can read the record: said once,
  // though the call replaces it twice.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  struct Case {
    const char* what;
    int door_uid;
    mode_t mode;
    Owner after;
    bool warned;
  } cases[] = {
      {"door user in the BBS's group", 65534, 0640, Owner{65534, 8765, 0640}, false},
      {"root that may not change owners", -1, 0600, Owner{0, 0, 0600}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    WriteBytes("EXITINFO.BBS", Ra004Record());
    ASSERT_EQ(chown(Path("EXITINFO.BBS").c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(Path("EXITINFO.BBS").c_str(), c.mode), 0);
    const std::string path = Path("EXITINFO.BBS");
    const int status = AsDoorUser(c.door_uid, {8765}, [&] {
      local.clear();
      ConvertRa004ToRa(path);
      if (!Owns(path, c.after)) return 1;
      KitExitHandler();
      if (!Owns(path, c.after)) return 2;
      if (ReadBytes("EXITINFO.BBS") != Ra004Record()) return 3;
      const std::string text = LocalText();
      const std::string note = "\xFE " + path +
                               " could not be given back to user 4321; with mode 0600 only the "
                               "door's user can read it\r\n";
      const size_t first = text.find(note);
      if ((first != std::string::npos) != c.warned) return 4;
      if (first != std::string::npos && text.find(note, first + 1) != std::string::npos) return 5;
      return 0;
    });
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
