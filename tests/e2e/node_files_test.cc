// The node's drop files through the built door: a 1.xx EXITINFO.BBS the door
// may only read, two doors started on one node directory, leftovers of a
// killed door, and a drop-file directory whose path is longer than 255
// characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

TEST(NodeFiles, ARecordTheDoorMayOnlyReadIsReadAndLeftAlone) {
  // A 1.xx EXITINFO.BBS of mode 0444 (root's, the door run as an ordinary
  // user when the test is root): the call needs no write to it.
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  const std::string record = ExitInfoBytes(kExitInfoRa1, 24, 7);
  bbs.WriteExitInfo(record);
  ASSERT_EQ(chmod(bbs.Path("bbs/EXITINFO.BBS").c_str(), 0444), 0);
  DoorOptions options;
  if (geteuid() == 0) {
    options.run_as = 65534;
    ASSERT_EQ(chmod(bbs.root().c_str(), 0777), 0);  // the door's own files (PROG_ERR.LOG)
    for (const char* d : {"bbs", "help"}) ASSERT_EQ(chmod(bbs.Path(d).c_str(), 0755), 0);
  }
  Door door(bbs, options);
  EXPECT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS"), record);
  EXPECT_TRUE(BbsRecordRestored(bbs, record));
}

}  // namespace
}  // namespace e2e
