// Faults from outside the door: the BBS's SIGTERM and SIGHUP at many points
// of a call, and a disk that fills up while the door writes its logs or
// converts EXITINFO.BBS. Whatever happens, the BBS must find its record.
#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// ---------------------------------------------------------------------------
// Signals. A reference call tells how many bytes a whole call sends; then
// the call is run again and again, the caller reading only the first k
// bytes before the BBS sends the signal, for a spread of k over the call.

constexpr int kSignalBoundMs = 1000;

std::vector<size_t> SpreadOver(size_t total) {
  std::vector<size_t> points = {1, 2, 8, 40, 200};
  for (int i = 1; i < 12; ++i) points.push_back(total * i / 12);
  points.push_back(total - 1);
  std::vector<size_t> out;
  for (size_t k : points) {
    if (k >= 1 && k < total && (out.empty() || k > out.back())) out.push_back(k);
  }
  return out;
}

TEST(Signals, AtEveryPointOfACallTheDoorEndsThroughTheExitHandler) {
  std::string original = ExitInfoBytes(kExitInfoQbbs, 24, 7);
  size_t total = 0, ending_at = 0;
  {
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    bbs.WriteExitInfo(original);
    Door door(bbs);
    ASSERT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
    ASSERT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
    total = door.caller().received().size();
    ending_at = door.caller().received().find("Returning to ");
  }
  for (int sig : {SIGTERM, SIGHUP}) {
    for (size_t k : SpreadOver(total)) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after byte " + std::to_string(k) + " of " +
                   std::to_string(total));
      BbsFixture bbs;
      bbs.WriteStandardSet(DorinfoFile());
      bbs.WriteExitInfo(original);
      // A small send buffer holds the door back near byte k, so the signal
      // also lands in the middle of output, not only in key waits.
      DoorOptions options;
      options.door_send_buffer = 1;
      Door door(bbs, options);
      door.caller().SetReadCap(k);
      door.RunSteps(TypicalCall());
      door.Pump([&] { return door.caller().AtReadCap() || door.exited(); }, kDefaultTimeoutMs);
      ASSERT_TRUE(door.caller().AtReadCap()) << door.Describe();
      bool ended_before = door.exited();
      door.Signal(sig);
      door.caller().SetReadCap(static_cast<size_t>(-1));
      bool ended_in_time = door.Pump([&] { return door.exited(); }, kSignalBoundMs);
      ExitStatus status = door.WaitExit();
      EXPECT_TRUE(ended_in_time) << "the door did not end within " << kSignalBoundMs << " ms";
      // A signal that comes after the door has sent its goodbye may find it
      // already on its normal way out.
      if (ended_before || (k > ending_at && status.exited && status.code == 0)) {
        EXPECT_TRUE(EndedWith(door, status, 0, 0));
      } else {
        EXPECT_TRUE(EndedWith(door, status, 1, 1));
      }
      EXPECT_TRUE(BbsRecordRestored(bbs, original));
      EXPECT_TRUE(door.ProcessGroupGone()) << "the door left a process behind";
    }
  }
}

// ---------------------------------------------------------------------------
// A full disk. The BBS tree lives on a small tmpfs, filled up to leave a
// given number of free blocks, for a spread of that number. Whatever ends
// the door, EXITINFO.BBS must exist complete in one layout and the BBS's own
// bytes must be in it or in the saved copy.

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a full disk needs a small tmpfs, which only root can mount";
    char tmpl[] = "/tmp/tvd-XXXXXX";
    if (!mkdtemp(tmpl)) GTEST_SKIP() << "mkdtemp: " << strerror(errno);
    mount_point_ = tmpl;
    if (mount("tmpfs", tmpl, "tmpfs", 0, "size=1m") != 0) {
      std::string why = strerror(errno);
      rmdir(tmpl);
      mount_point_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs here: " << why;
    }
  }
  void TearDown() override {
    if (mount_point_.empty()) return;
    umount2(mount_point_.c_str(), MNT_DETACH);
    rmdir(mount_point_.c_str());
  }

  // Fills the file system until `free_blocks` blocks are left.
  static void FillLeaving(const BbsFixture& bbs, long free_blocks) {
    struct statvfs fs;
    ASSERT_EQ(statvfs(bbs.root().c_str(), &fs), 0);
    long fill = static_cast<long>(fs.f_bavail) - free_blocks;
    std::ofstream filler(bbs.Path("filler"), std::ios::binary);
    std::string block(fs.f_bsize, 'F');
    for (long i = 0; i < fill; ++i) filler.write(block.data(), block.size());
  }

  std::string mount_point_;
};

struct DiskCase {
  const char* what;
  size_t layout;
  bool debug_log;
  bool catalogue_missing;  // a run-time error after the conversion: PROG_ERR.LOG
};

std::string SavedCopy(const BbsFixture& bbs) {
  for (const std::string& entry : bbs.List("bbs")) {
    if (strcasecmp(entry.c_str(), "exitinfo.ra0") == 0 ||
        strcasecmp(entry.c_str(), "exitinfo.qck") == 0) {
      return bbs.Read("bbs/" + entry);
    }
  }
  return "";
}

TEST_F(FullDisk, NeverLosesTheBbsRecord) {
  const DiskCase kCases[] = {
      {"QuickBBS call with the debug log", kExitInfoQbbs, true, false},
      {"RA 0.04 call with the debug log", kExitInfoRa004, true, false},
      {"QuickBBS run-time error, PROG_ERR.LOG", kExitInfoQbbs, false, true},
      {"RA 0.04 run-time error, PROG_ERR.LOG", kExitInfoRa004, true, true},
  };
  for (const DiskCase& c : kCases) {
    for (long free_blocks : {0, 1, 2, 3, 4, 5, 6, 8, 64}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(free_blocks) + " blocks free");
      BbsFixture bbs(mount_point_);
      bbs.WriteStandardSet(DorinfoFile(), 18, 30);
      if (c.catalogue_missing) bbs.Remove("help/TAVLIN.DAT");
      std::string original = ExitInfoBytes(c.layout, 24, 3);
      bbs.WriteExitInfo(original);
      FillLeaving(bbs, free_blocks);
      DoorOptions options;
      if (c.debug_log) options.env = {{"VX_DEBUG", "ON"}};
      Door door(bbs, options);
      if (!c.catalogue_missing) door.RunSteps(TypicalCall());
      ExitStatus status = door.WaitExit();
      ASSERT_TRUE(status.exited) << door.Describe();

      ASSERT_TRUE(bbs.Exists("bbs/EXITINFO.BBS")) << "EXITINFO.BBS is gone\n" << door.Describe();
      std::string now = bbs.Read("bbs/EXITINFO.BBS");
      std::string saved = SavedCopy(bbs);
      bool back = now == original ||
                  (c.layout == kExitInfoRa004 && now == Ra004AfterRoundTrip(original));
      if (!back) {
        EXPECT_EQ(now.size(), kExitInfoRa1) << "EXITINFO.BBS is in no complete layout";
        EXPECT_TRUE(saved == original) << "the BBS's bytes are neither in EXITINFO.BBS nor in the "
                                          "saved copy\n"
                                       << door.Describe();
      }
      if (free_blocks == 64) {
        // Room enough: the run ends as it would on any disk.
        EXPECT_TRUE(BbsRecordRestored(bbs, original));
        EXPECT_EQ(status.code, c.catalogue_missing ? 2 : 0) << door.Describe();
        if (c.catalogue_missing) {
          EXPECT_TRUE(bbs.Exists("PROG_ERR.LOG"));
        }
        if (c.debug_log) {
          EXPECT_TRUE(bbs.Exists("VX_Debug.Log"));
        }
      }
      bbs.Remove("filler");
    }
  }
}

}  // namespace
}  // namespace e2e
