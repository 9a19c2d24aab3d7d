// make install as a sysop runs it (PREFIX, DESTDIR): what lands where, the
// installed door taking a call, the sample library laid out as a door
// directory whose TAVLIN.CFG does not find the demonstration drop files, the
// installed demonstration script, and the manual page as man renders it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "packaging/packaging_support.h"
#include "support/temp_dir.h"

namespace packaging {
namespace {

// One make install per test program run: the tests below look at it.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stage_ = new TempDir(false);
    command_ = MakeCommand("install", "PREFIX=/opt/tavlin DESTDIR='" + stage_->path() + "'");
    result_ = new CommandResult(RunCommand(command_));
  }
  static void TearDownTestSuite() {
    delete result_;
    delete stage_;
  }
  void SetUp() override { ASSERT_EQ(result_->status, 0) << result_->Describe(command_); }
  static std::string Prefix() { return stage_->path() + "/opt/tavlin"; }
  static std::string Doc() { return Prefix() + "/share/doc/tavlin"; }

  static TempDir* stage_;
  static std::string command_;
  static CommandResult* result_;
};
TempDir* Install::stage_ = nullptr;
std::string Install::command_;
CommandResult* Install::result_ = nullptr;

TEST_F(Install, PutsEachFileUnderThePrefixAndNothingElse) {
  std::set<std::string> expected = {
      "opt/tavlin/bin/tavlin",
      "opt/tavlin/share/man/man1/tavlin.1",
      "opt/tavlin/share/doc/tavlin/README.md",
      "opt/tavlin/share/doc/tavlin/LICENSE",
      "opt/tavlin/share/doc/tavlin/docs/menu.png",
      "opt/tavlin/share/doc/tavlin/docs/ansi-topic.png",
      "opt/tavlin/share/doc/tavlin/docs/plain-topic.png",
      "opt/tavlin/share/doc/tavlin/examples/TAVLIN.CFG",
      "opt/tavlin/share/doc/tavlin/examples/README.md",
      "opt/tavlin/share/doc/tavlin/demo/DORINFO1.DEF",
      "opt/tavlin/share/doc/tavlin/demo/EXITINFO.BBS",
      "opt/tavlin/share/doc/tavlin/demo/run-demo.sh",
      "opt/tavlin/lib/systemd/system/tavlin.socket",
      "opt/tavlin/lib/systemd/system/tavlin@.service",
      "opt/tavlin/lib/tavlin/tavlin-ssh",
  };
  for (const std::string& f : SampleHelpFiles())
    expected.insert("opt/tavlin/share/doc/tavlin/examples/help/" + f);
  EXPECT_EQ(FilesBelow(stage_->path()), expected);
  // The demonstration files are copies of the source tree's, byte for byte.
  for (const char* name : {"DORINFO1.DEF", "EXITINFO.BBS"}) {
    EXPECT_EQ(ReadFile(Doc() + "/demo/" + name),
              ReadFile(std::string(TAVLIN_SOURCE_DIR) + "/examples/" + name))
        << name;
  }
}

TEST_F(Install, PrefixIsUsrLocalUnlessGiven) {
  CommandResult dry = RunCommand(MakeCommand("-n install", ""));
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("DESTDIR=\"\" cmake --install"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("--prefix \"/usr/local\""), std::string::npos) << dry.out;
}

TEST_F(Install, InstalledDoorTakesTheTypicalCall) {
  EXPECT_EQ(TypicalCallFails(Prefix() + "/bin/tavlin"), "");
  CommandResult v = RunCommand("'" + Prefix() + "/bin/tavlin' --version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "tavlin " + SourceVersion() + "\n");
}

// A sysop copies the sample door directory and runs the door in it before
// the BBS has written any drop file: the door must not find the sample
// caller's record (TAVLIN.CFG line 1 is the directory itself, and the
// demonstration drop files are in demo/ beside it).
TEST_F(Install, CopiedSampleDirectoryDoesNotServeTheSampleCaller) {
  TempDir sysop(false);
  const std::string door_dir = sysop.File("door");
  CommandResult copy = RunCommand("cp -R '" + Doc() + "/examples' '" + door_dir + "'");
  ASSERT_EQ(copy.status, 0) << copy.err;
  CommandResult call =
      RunCommand("cd '" + door_dir + "' && VX_LOCAL=raw '" + Prefix() + "/bin/tavlin'", 15);
  EXPECT_EQ(call.status, 4) << call.Describe("tavlin");
  EXPECT_NE(call.out.find("\xFE Dorinfo1.Def file not found"), std::string::npos) << call.out;
}

// The installed demonstration: a local call on the sample library, the
// sysop's keys from a pipe (E, then Y to confirm), run from a directory
// other than the source tree.
TEST_F(Install, InstalledDemoRunsTheSampleLibrary) {
  TempDir elsewhere(false);
  CommandResult demo = RunCommand("cd '" + elsewhere.path() + "' && printf EY | sh '" + Doc() +
                                      "/demo/run-demo.sh' '" + Prefix() + "/bin/tavlin'",
                                  15);
  EXPECT_EQ(demo.status, 0) << demo.Describe("run-demo.sh");
  EXPECT_NE(demo.out.find("Returning to \x1b[0;0;37;40mTHE LANTERN BBS"), std::string::npos)
      << demo.out;
  EXPECT_NE(demo.err.find("the door ended with exit code 0"), std::string::npos) << demo.err;
  // The demonstration worked on a scratch copy: the installed record is as
  // it was.
  EXPECT_EQ(ReadFile(Doc() + "/demo/EXITINFO.BBS"),
            ReadFile(std::string(TAVLIN_SOURCE_DIR) + "/examples/EXITINFO.BBS"));
}

TEST_F(Install, ManRendersTheInstalledPage) {
  const std::string page = Prefix() + "/share/man/man1/tavlin.1";
  CommandResult man = RunCommand("LC_ALL=C MANWIDTH=80 man -l '" + page + "'");
  EXPECT_EQ(man.status, 0) << man.Describe("man -l");
  EXPECT_EQ(man.err, "");
  EXPECT_NE(man.out.find("tavlin - help-file door for bulletin-board systems"), std::string::npos)
      << man.out;
  // The guide and the sample library are named where they were installed.
  const std::string text = ReadFile(page);
  EXPECT_NE(text.find(".I /opt/tavlin/share/doc/tavlin/README.md\n"), std::string::npos) << text;
  EXPECT_NE(text.find(".I /opt/tavlin/share/doc/tavlin/examples/README.md\n"), std::string::npos);
  EXPECT_NE(text.find("sh /opt/tavlin/share/doc/tavlin/demo/run\\-demo.sh tavlin"),
            std::string::npos);
  EXPECT_EQ(text.find("/usr/share/doc"), std::string::npos);
  EXPECT_EQ(text.find("instead of\n.IR /usr ."), std::string::npos);
  // Otherwise the page as written.
  std::string expected = ReadFile(std::string(TAVLIN_SOURCE_DIR) + "/docs/tavlin.1");
  const std::string sentence =
      "Under\n.B make install\nthe prefix is\n.I /usr/local\ninstead of\n.IR /usr .\n";
  ASSERT_NE(expected.find(sentence), std::string::npos);
  expected.erase(expected.find(sentence), sentence.size());
  for (size_t at; (at = expected.find("/usr/share/doc/tavlin")) != std::string::npos;) {
    expected.replace(at, 4, "/opt/tavlin");
  }
  EXPECT_EQ(text, expected);
}

// The sample library's README in the installed tree speaks of the installed
// tree: the demonstration script beside it, no tools of the source tree.
TEST_F(Install, SampleReadmeIsTrueForTheInstalledTree) {
  const std::string readme = ReadFile(Doc() + "/examples/README.md");
  EXPECT_NE(readme.find("`sh ../demo/run-demo.sh tavlin`"), std::string::npos) << readme;
  for (const char* source_only :
       {"make-examples.py", "topics.py", "make demo", "build/tavlin", "examples/run-demo.sh",
        "make screenshots", "<!--", "-->"}) {
    EXPECT_EQ(readme.find(source_only), std::string::npos) << source_only;
  }
  EXPECT_NE(readme.find("## Setting up TAVLIN.CFG"), std::string::npos);
}

}  // namespace
}  // namespace packaging
