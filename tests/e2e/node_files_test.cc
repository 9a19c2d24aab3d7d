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

// Two doors on one node: a remote call with no line driver, which converts
// the record, says "Fossil not Found" and ends at once, restoring it.
DoorOptions NoDriverCall() {
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  return options;
}

struct TwoDoorsCase {
  const char* what;
  size_t layout;
  // The first door is held 0.5 s at its first open of EXITINFO.BBS while a
  // second, with a caller who stays a while, starts on the same node.
  bool hold_first;
};

class TwoDoors : public ::testing::TestWithParam<TwoDoorsCase> {};

TEST_P(TwoDoors, OneNodeTwoDoorsTheRecordComesBackByteForByte) {
  const TwoDoorsCase& c = GetParam();
  if (c.hold_first && system("command -v strace >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed (make test installs it)";
  }
  for (int round = 0; round < (c.hold_first ? 1 : 5); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    BbsFixture bbs;
    bbs.WriteStandardSet(DorinfoFile());
    const std::string original = ExitInfoBytes(c.layout, 24, 40 + round);
    bbs.WriteExitInfo(original);
    DoorOptions first = NoDriverCall();
    DoorOptions second = NoDriverCall();
    if (c.hold_first) {
      first.prefix = {"strace", "-o", "/dev/null", "-P", bbs.Path("bbs/EXITINFO.BBS"),
                      "-e", "trace=openat", "-e", "inject=openat:delay_enter=500000:when=1"};
      second = DoorOptions();  // a caller on a socket
    }
    Door a(bbs, first);
    if (c.hold_first) usleep(150 * 1000);  // the first is held at its open by now
    Door b(bbs, second);
    // The first ends (no line driver) while the second's caller has not
    // typed a key yet; then the second's call runs to its end.
    const ExitStatus sa = a.WaitExit();
    if (c.hold_first) {
      EXPECT_TRUE(b.RunSteps(TypicalCall())) << b.Describe();
    }
    const ExitStatus sb = b.WaitExit();
    EXPECT_TRUE(EndedWith(a, sa, 0, 0));
    EXPECT_TRUE(EndedWith(b, sb, 0, 0));
    EXPECT_TRUE(BbsRecordRestored(bbs, original));
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothLayouts, TwoDoors,
    ::testing::Values(TwoDoorsCase{"Ra004Together", kExitInfoRa004, false},
                      TwoDoorsCase{"QbbsTogether", kExitInfoQbbs, false},
                      TwoDoorsCase{"Ra004FirstHeldAtItsOpen", kExitInfoRa004, true},
                      TwoDoorsCase{"QbbsFirstHeldAtItsOpen", kExitInfoQbbs, true}),
    [](const ::testing::TestParamInfo<TwoDoorsCase>& info) { return std::string(info.param.what); });

TEST(NodeFiles, ADoorHoldingTheNodeForTenSecondsEndsTheSecondWithStatus75) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  const std::string original = ExitInfoBytes(kExitInfoQbbs, 24, 9);
  bbs.WriteExitInfo(original);
  // The first door, stuck: it holds the node directory's lock and ends no call.
  int held = open(bbs.BbsDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  DoorOptions options = NoDriverCall();
  options.prefix = SpedUpClock(20);  // ten seconds of the door's clock in half a second
  Door door(bbs, options);
  const ExitStatus status = door.WaitExit();
  close(held);
  EXPECT_TRUE(status.exited && status.code == 75) << status.Describe() << "\n" << door.Describe();
  EXPECT_TRUE(HasText(door.out(), "\xFE Another door still holds the node directory " +
                                      bbs.BbsDir() + "\r\n"))
      << door.Describe();
  EXPECT_FALSE(HasText(door.out(), "Converting")) << door.Describe();
  EXPECT_FALSE(HasText(door.out(), "Run-time error")) << door.Describe();
  EXPECT_EQ(bbs.Read("bbs/EXITINFO.BBS"), original);
  EXPECT_EQ(bbs.List("bbs"), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
  EXPECT_FALSE(bbs.Exists("PROG_ERR.LOG"));
}

TEST(NodeFiles, ADoorEndingWithStatus75WritesNoUsageLogLine) {
  // The usage log is a file too: a door that took no call leaves it alone.
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed (make test installs it)";
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Write("TAVLIN.CFG", bbs.DefaultConfig().Text() + "\r\nLog = usage.log\r\n");
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa004, 24, 9));
  int held = open(bbs.BbsDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  DoorOptions options = NoDriverCall();
  options.prefix = SpedUpClock(20);
  Door door(bbs, options);
  const ExitStatus status = door.WaitExit();
  close(held);
  EXPECT_TRUE(status.exited && status.code == 75) << status.Describe() << "\n" << door.Describe();
  EXPECT_FALSE(bbs.Exists("usage.log"));

  // The same library with the node free logs the call as it always did.
  Door free(bbs, NoDriverCall());
  EXPECT_TRUE(EndedWith(free, free.WaitExit(), 0, 0));
  EXPECT_TRUE(HasText(bbs.Read("usage.log"), "\"event\":\"call-end\"")) << bbs.Read("usage.log");
}

TEST(NodeFiles, ADropFileDirectoryPast255CharactersIsTheOneRead) {
  // bbs/<padding>/node10 is 256 characters long; cut to 255 it would be
  // .../node1, another node's directory with another caller.
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  std::string padding(256 - bbs.BbsDir().size() - std::string("/node10").size(), 'p');
  bbs.MakeDir("bbs/" + padding);
  const std::string node10 = "bbs/" + padding + "/node10", node1 = "bbs/" + padding + "/node1";
  ASSERT_EQ(bbs.Path(node10).size(), 256u);
  bbs.MakeDir(node10);
  bbs.MakeDir(node1);
  DorinfoFile decoy;
  decoy.caller_first = "OTHER";
  decoy.caller_last = "CALLER";
  bbs.Write(node1 + "/DORINFO1.DEF", decoy.Text());
  const std::string other = ExitInfoBytes(kExitInfoRa1, 24, 3);
  bbs.Write(node1 + "/EXITINFO.BBS", other);
  bbs.Write(node10 + "/DORINFO1.DEF", DorinfoFile().Text());
  const std::string record = ExitInfoBytes(kExitInfoQbbs, 24, 8);
  bbs.Write(node10 + "/EXITINFO.BBS", record);

  DoorOptions options;
  options.args = {"--dropfile=" + bbs.Path(node10)};
  Door door(bbs, options);
  EXPECT_TRUE(door.RunSteps(TypicalCall())) << door.Describe();
  EXPECT_TRUE(HasText(door.caller().received(), "John Smith")) << door.Describe();
  EXPECT_FALSE(HasText(door.caller().received(), "Other Caller")) << door.Describe();
  EXPECT_TRUE(EndedWith(door, door.WaitExit(), 0, 0));
  EXPECT_EQ(bbs.Read(node10 + "/EXITINFO.BBS"), record);
  EXPECT_EQ(bbs.List(node10), (std::vector<std::string>{"DORINFO1.DEF", "EXITINFO.BBS"}));
  EXPECT_EQ(bbs.Read(node1 + "/EXITINFO.BBS"), other);
}

}  // namespace
}  // namespace e2e
