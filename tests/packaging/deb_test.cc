// make deb as a sysop runs it: the package's file list, its control fields
// (version from VERSION, Depends from dpkg-shlibdeps), lintian's verdict, and
// the door taken out with dpkg -x into a scratch directory taking a call.
// The package is never installed on the machine.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "packaging/packaging_support.h"
#include "support/temp_dir.h"

namespace packaging {
namespace {

// One make deb per test program run, in a build tree of its own that is
// kept beside this one (so a second run only relinks what changed).
class Deb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new TempDir(false);
    command_ = MakeCommand("deb", std::string("DEB_BUILD='") + TAVLIN_BUILD_DIR +
                                      "/deb-build' DEB_OUT='" + out_->path() + "'");
    result_ = new CommandResult(RunCommand(command_));
    arch_ = RunCommand("dpkg-architecture -qDEB_HOST_ARCH").out;
    if (!arch_.empty() && arch_.back() == '\n') arch_.pop_back();
  }
  static void TearDownTestSuite() {
    delete result_;
    delete out_;
  }
  void SetUp() override { ASSERT_EQ(result_->status, 0) << result_->Describe(command_); }
  static std::string Package() {
    return out_->path() + "/tavlin_" + SourceVersion() + "_" + arch_ + ".deb";
  }

  static TempDir* out_;
  static std::string command_;
  static CommandResult* result_;
  static std::string arch_;
};
TempDir* Deb::out_ = nullptr;
std::string Deb::command_;
CommandResult* Deb::result_ = nullptr;
std::string Deb::arch_;

TEST_F(Deb, IsNamedForTheVersionAndIsTheOnlyFileMade) {
  EXPECT_EQ(FilesBelow(out_->path()),
            std::set<std::string>{"tavlin_" + SourceVersion() + "_" + arch_ + ".deb"});
}

TEST_F(Deb, ListsExactlyTheIntendedFilesOwnedByRoot) {
  CommandResult contents = RunCommand("dpkg-deb --contents '" + Package() + "'");
  ASSERT_EQ(contents.status, 0) << contents.err;
  std::set<std::string> expected = {
      "usr/bin/tavlin",
      "usr/share/man/man1/tavlin.1.gz",
      "usr/share/lintian/overrides/tavlin",
      "usr/share/doc/tavlin/README.md",
      "usr/share/doc/tavlin/copyright",
      "usr/share/doc/tavlin/changelog.gz",
      "usr/share/doc/tavlin/docs/menu.png",
      "usr/share/doc/tavlin/docs/ansi-topic.png",
      "usr/share/doc/tavlin/docs/plain-topic.png",
      "usr/share/doc/tavlin/examples/TAVLIN.CFG",
      "usr/share/doc/tavlin/examples/README.md",
      "usr/share/doc/tavlin/demo/DORINFO1.DEF",
      "usr/share/doc/tavlin/demo/EXITINFO.BBS",
      "usr/share/doc/tavlin/demo/run-demo.sh",
      "usr/lib/systemd/system/tavlin.socket",
      "usr/lib/systemd/system/tavlin@.service",
      "usr/lib/tavlin/tavlin-ssh",
  };
  for (const std::string& f : SampleHelpFiles())
    expected.insert("usr/share/doc/tavlin/examples/help/" + f);

  // Lines: mode owner/group size date time ./path
  std::set<std::string> files;
  size_t start = 0;
  while (start < contents.out.size()) {
    size_t end = contents.out.find('\n', start);
    if (end == std::string::npos) end = contents.out.size();
    const std::string line = contents.out.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
    const std::string path = line.substr(line.find("./") + 2);
    if (line[0] == 'd') {
      EXPECT_EQ(line.compare(0, 10, "drwxr-xr-x"), 0) << line;
      continue;
    }
    files.insert(path);
    const bool program = path == "usr/bin/tavlin" || path == "usr/lib/tavlin/tavlin-ssh";
    const char* mode = program ? "-rwxr-xr-x" : "-rw-r--r--";
    EXPECT_EQ(line.compare(0, 10, mode), 0) << line;
  }
  EXPECT_EQ(files, expected);
}

TEST_F(Deb, ControlFieldsComeFromTheTree) {
  auto field = [&](const char* name) {
    std::string v = RunCommand("dpkg-deb --field '" + Package() + "' " + name).out;
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  EXPECT_EQ(field("Package"), "tavlin");
  EXPECT_EQ(field("Version"), SourceVersion());
  EXPECT_EQ(field("Architecture"), arch_);
  EXPECT_EQ(field("Maintainer"), "Tavlin maintainers <maintainers@tavlin.invalid>");
  // The door links only the C library (the C++ run-time is linked in).
  const std::string depends = field("Depends");
  EXPECT_EQ(depends.compare(0, 6, "libc6 "), 0) << depends;
  EXPECT_EQ(depends.find(','), std::string::npos) << depends;
  EXPECT_NE(field("Description").find("help-file door"), std::string::npos);
}

TEST_F(Deb, LintianFindsNothing) {
  CommandResult lintian = RunCommand("lintian --pedantic --display-info '" + Package() + "'");
  EXPECT_EQ(lintian.status, 0) << lintian.Describe("lintian");
  EXPECT_EQ(lintian.out, "");
}

TEST_F(Deb, ExtractedDoorRunsAndItsPageRenders) {
  TempDir root(false);
  CommandResult x = RunCommand("dpkg -x '" + Package() + "' '" + root.path() + "'");
  ASSERT_EQ(x.status, 0) << x.err;
  const std::string door = root.path() + "/usr/bin/tavlin";
  CommandResult v = RunCommand("'" + door + "' --version");
  EXPECT_EQ(v.out, "tavlin " + SourceVersion() + "\n");
  EXPECT_EQ(TypicalCallFails(door), "");

  CommandResult man = RunCommand("LC_ALL=C MANWIDTH=80 man -l '" + root.path() +
                                 "/usr/share/man/man1/tavlin.1.gz'");
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.err, "");
  EXPECT_NE(man.out.find("tavlin - help-file door"), std::string::npos) << man.out;
  // The help line's service starts the package's door.
  const std::string service = ReadFile(root.path() + "/usr/lib/systemd/system/tavlin@.service");
  EXPECT_NE(service.find("\nExecStart=/usr/bin/tavlin --dropfile="), std::string::npos) << service;
  // The changelog's newest entry carries the version of VERSION.
  CommandResult changelog =
      RunCommand("zcat '" + root.path() + "/usr/share/doc/tavlin/changelog.gz'");
  EXPECT_EQ(changelog.out.substr(0, changelog.out.find('\n')),
            "tavlin (" + SourceVersion() + ") unstable; urgency=medium");
}

}  // namespace
}  // namespace packaging
