// tavlin --check run as a sysop runs it, in the door's directory: a table of
// libraries with one fault each, every one reported at its file and line
// with exit status 1; the sample library clean with 0; a loop of
// sub-catalogues that ends; a report that cannot be written, 2. No run
// writes a file: the tree is the same before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every path under root with its size and modification time.
std::vector<std::string> Tree(const std::string& root) {
  // Directories are listed as well as files, so even a file made and removed again can show up,
  // through its directory's changed modification time.
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::error_code ec;
    // Entries that are not regular files count as size 0, because file_size() throws for a
    // directory on common platforms.
    const auto size = e.is_regular_file() ? e.file_size() : 0;
    // The error_code overload keeps an entry whose time cannot be read from throwing; it gets the
    // smallest file time instead.
    const auto time = fs::last_write_time(e.path(), ec).time_since_epoch().count();
    entries.push_back(fs::relative(e.path(), root).string() + " " + std::to_string(size) + " " +
                      std::to_string(time));
  }
  // The iterator's order is unspecified, so two snapshots can be compared with == only once they
  // are sorted.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Splits at LF and drops the LF; a CR stays in its line. A final LF adds no empty line, so
// "a\nb\n" and "a\nb" both give {a, b}, and empty text gives no lines. Blank lines inside the text
// are kept, which lets the tests count lines exactly.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// What one run left behind. The code in status means something only when status.exited is true, so
// the tests look at both. err stays one string because most tests of it want an exact text, or
// none.
struct CheckRun {
  ExitStatus status;
  std::vector<std::string> out;  // standard output, line by line
  std::string err;
};

// Runs `tavlin --check args...` in the fixture's root, with no caller and no
// local display asked for, and checks that it wrote nothing.
CheckRun RunCheck(const BbsFixture& bbs, const std::vector<std::string>& args = {},
                  int run_as = -1) {
  // The snapshot has to be taken before the Door is constructed, or files written early in the run
  // would be part of it.
  const std::vector<std::string> before = Tree(bbs.root());
  DoorOptions options;
  options.line = DoorOptions::Line::kNone;
  options.local = "";
  options.args = {"--check"};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.run_as = run_as;
  Door door(bbs, options);
  CheckRun run;
  // Waiting for the exit comes first, so that the output read below is the whole report and the
  // second snapshot sees the finished run.
  run.status = door.WaitExit();
  run.out = Lines(door.out());
  run.err = door.err();
  // These are EXPECTs, which do not return: the caller still gets the run and can report its own
  // mismatches as well.
  EXPECT_EQ(Tree(bbs.root()), before) << "the check wrote a file";
  EXPECT_FALSE(bbs.Exists("PROG_ERR.LOG"));
  return run;
}

// A small library that checks clean: two catalogues (the second leads back
// to the first), three topics, each with an ANSI file (colours, CP437 box
// lines, a SAUCE record) and a plain one (a ShowFile code).
void WriteLibrary(const BbsFixture& bbs) {
  bbs.Write("TAVLIN.CFG", CrLfLines({"bbs/", "help/", "help/topics/", "Harbour Help", "", "9600",
                                     "3", "14", "7", "9", "15", "", "Notes follow."}));
  bbs.WriteDorinfo(DorinfoFile());
  bbs.WriteExitInfo(ExitInfoBytes(kExitInfoRa1));
  // A leading '*' marks a sub-catalogue: *MORE leads to help/MORE.DAT, while the other names are
  // topics.
  bbs.WriteCatalogue(
      {{"WELCOME", "Welcome aboard"}, {"RULES", "House rules"}, {"*MORE", "More topics"}});
  bbs.WriteCatalogue({{"MODEMS", "Choosing a modem"}, {"*TAVLIN", "Back to the start"}},
                     "MORE.DAT");
  bbs.MakeDir("help/topics");
  // Each topic gets both files, which gives the 3 topics and 6 files that the clean summary
  // counts. Faults that take away one file rely on the other still being there.
  for (const char* name : {"WELCOME", "RULES", "MODEMS"}) {
    const std::string n = name;
    // The second line ends exactly at the limit: 70 dashes, 8 columns of cursor movement and the
    // bar make 79, and the colour codes take no room. After the Ctrl-Z comes a 128-byte SAUCE
    // record (7 + 121), the one thing allowed to follow it.
    bbs.Write("help/topics/" + n + ".ANS",
              "\x1B[2J\x1B[1;33m\xDA\xC4\xC4 " + n + " \xC4\xC4\xBF\x1B[0m\r\n\x1B[36m" +
                  std::string(70, '-') + "\x1B[8C|\r\n\x1A" + "SAUCE00" + std::string(121, ' '));
    // The literal is split after \x06 because 'A' is a hex digit and would otherwise be read as
    // part of the escape.
    bbs.Write("help/topics/" + n + ".ASC", n + "\r\n\r\nHello \x06"
                                               "A, it is \x0BI.\r\n");
  }
}

// One row of the table. what becomes part of the test's name, so it must be unique and made of
// letters and digits. make runs on a library that WriteLibrary has just written and must leave no
// other problem behind, because the report is compared whole.
struct Fault {
  const char* what;
  std::function<void(const BbsFixture&)> make;
  std::vector<std::string> problems;  // the report's lines before the summary
};

class BrokenLibrary : public ::testing::TestWithParam<Fault> {};

// Writes the clean library, breaks it with the row's make, and compares the report in two parts:
// the problem lines exactly, and the summary by its ending. The order is fixed, since make
// overwrites or removes what WriteLibrary wrote.
TEST_P(BrokenLibrary, IsReportedAtItsFileAndLine) {
  const Fault& f = GetParam();
  BbsFixture bbs;
  WriteLibrary(bbs);
  f.make(bbs);
  const CheckRun run = RunCheck(bbs);
  ASSERT_TRUE(run.status.exited) << run.status.Describe();
  EXPECT_EQ(run.status.code, 1);
  // Must be an ASSERT: end() - 1 and back() below need at least one line.
  ASSERT_FALSE(run.out.empty());
  const std::vector<std::string> problems(run.out.begin(), run.out.end() - 1);
  // Comparing the whole vector also catches an extra problem, a missing one or a changed order.
  EXPECT_EQ(problems, f.problems);
  const size_t n = f.problems.size();
  // One problem gives "1 problem found"; the missing separator, which causes two, gives "2
  // problems found".
  const std::string found = std::to_string(n) + (n == 1 ? " problem found" : " problems found");
  // Only the ending is compared, because the counts of catalogues, topics and files before it
  // differ from fault to fault.
  EXPECT_EQ(run.out.back().substr(run.out.back().size() - found.size()), found) << run.out.back();
  EXPECT_EQ(run.err, "");
}

void SetConfigLine(const BbsFixture& b, size_t line, const std::string& text) {
  std::vector<std::string> lines = {
      "bbs/", "help/", "help/topics/", "Harbour Help", "", "9600", "3", "14", "7", "9", "15"};
  lines[line - 1] = text;
  b.Write("TAVLIN.CFG", CrLfLines(lines));
}

// Gives one catalogue line without its line end, so callers add "\r\n" themselves. The description
// starts at column 15, after 14 columns for the name and blanks.
std::string TopicLine(const std::string& name, const std::string& description) {
  return CatalogueLine({name, description});
}

// The expected texts are matched letter for letter, so a change of wording in the door's report
// has to be made here too. The closing lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenLibrary,
    ::testing::Values(
        // TAVLIN.CFG
        Fault{"CatalogueDirectoryEmpty",
              [](const BbsFixture& b) { SetConfigLine(b, 2, ""); },
              {"TAVLIN.CFG:2: empty: the door needs the catalogue directory here and ends with "
               "exit code 8"}},
        Fault{"TopicDirectoryEmpty",
              [](const BbsFixture& b) { SetConfigLine(b, 3, ""); },
              {"TAVLIN.CFG:3: empty: the door needs the topic directory here and ends with exit "
               "code 8"}},
        Fault{"BadNumber",
              [](const BbsFixture& b) { SetConfigLine(b, 8, "yellow"); },
              {"TAVLIN.CFG:8: 'yellow' is not a number (the colour of numbers and prompts): the "
               "door ends with run-time error 106, Bad numeric format"}},
        Fault{"ColourOutOfRange",
              [](const BbsFixture& b) { SetConfigLine(b, 9, "16"); },
              {"TAVLIN.CFG:9: colour 16 is outside 0-15 (the colour of topic text)"}},
        Fault{"DropFileDirectoryMissing",
              [](const BbsFixture& b) { SetConfigLine(b, 1, "nodes/1/"); },
              {"TAVLIN.CFG:1: directory 'nodes/1/' not found: the door ends with exit code 6 "
               "before it reads the drop files"}},
        Fault{"CatalogueDirectoryWithoutSeparator",
              [](const BbsFixture& b) { SetConfigLine(b, 2, "help"); },
              {"TAVLIN.CFG:2: 'help' does not end in a separator: the door looks for catalogues "
               "as 'helpTAVLIN.DAT'",
               "helpTAVLIN.DAT: catalogue not found: the door ends with run-time error 2 before "
               "the menu"}},
        Fault{"MisspeltSetting",
              [](const BbsFixture& b) {
                b.Write("TAVLIN.CFG", b.Read("TAVLIN.CFG") + "Fnd = on\r\n");
              },
              {"TAVLIN.CFG:14: 'Fnd' is no setting: did you mean 'Find'? (the door reads this "
               "line as a note)"}},
        // Catalogues
        Fault{"DescriptionCut",
              [](const BbsFixture& b) {
                // 14 columns before the description plus 70 letters make 84, five more than the 79
                // the menu shows.
                b.Write("help/MORE.DAT", TopicLine("MODEMS", std::string(70, 'm')) + "\r\n");
              },
              {"help/MORE.DAT:1: line is 84 columns long: the menu shows only columns 15-79 of "
               "the description"}},
        Fault{"NameRunsIntoColumn13",
              [](const BbsFixture& b) {
                // Written out by hand, since TopicLine would leave the gap blank: six letters and
                // six blanks fill columns 1 to 12, and the dashes fall on 13 and 14.
                b.Write("help/MORE.DAT", "MODEMS      --Choosing a modem\r\n");
              },
              {"help/MORE.DAT:1: columns 13-14 are not blank: the door reads the name as "
               "'MODEMS' and the description from column 15"}},
        Fault{"MoreThan99Entries",
              [](const BbsFixture& b) {
                std::string text = TopicLine("MODEMS", "Modems") + "\r\n";
                for (int i = 1; i <= 99; ++i) {
                  const std::string n = "T" + std::to_string(i);
                  // Every added topic needs a file, or the report would also list missing topics.
                  // An .ASC alone is enough for both kinds of caller.
                  b.Write("help/topics/" + n + ".ASC", "Topic " + n + "\r\n");
                  text += TopicLine(n, "Topic " + n) + "\r\n";
                }
                b.Write("help/MORE.DAT", text);
              },
              {"help/MORE.DAT:100: more than 99 entries (100 lines): the menu lists only the "
               "first 99"}},
        Fault{"DuplicateName",
              [](const BbsFixture& b) {
                b.WriteCatalogue({{"WELCOME", "Welcome"},
                                  {"rules", "Rules"},
                                  {"*MORE", "More"},
                                  {"Rules", "Rules again"}});
              },
              {"help/TAVLIN.DAT:4: 'Rules' is listed twice (first on line 2)"}},
        Fault{"MissingSubCatalogue",
              [](const BbsFixture& b) { b.Remove("help/MORE.DAT"); },
              {"help/TAVLIN.DAT:3: sub-catalogue 'help/MORE.DAT' not found: the door ends with "
               "run-time error 2 when a caller picks it"}},
        Fault{"TopicMissing",
              [](const BbsFixture& b) {
                // With both files gone, one report line covers both kinds of caller; with only the
                // .ASC gone, as in the next row, only callers without ANSI are affected.
                b.Remove("help/topics/RULES.ANS");
                b.Remove("help/topics/RULES.ASC");
              },
              {"help/TAVLIN.DAT:2: no file for topic 'RULES': ANSI callers get \"DisplayFile "
               "Error! File not Found!\" (tried 'help/topics/RULES', 'help/topics/RULES.ANS' and "
               "'help/topics/RULES.ASC'), callers without ANSI \"ShowFile Error: missing file\" "
               "(tried 'help/topics/RULES.ASC')"}},
        Fault{"PlainTopicMissing",
              [](const BbsFixture& b) { b.Remove("help/topics/MODEMS.ASC"); },
              {"help/MORE.DAT:1: no file for topic 'MODEMS' for callers without ANSI: they get "
               "\"ShowFile Error: missing file\" (tried 'help/topics/MODEMS.ASC')"}},
        // Topic and display files
        Fault{"UnreadableTopic",
              [](const BbsFixture& b) {
                // The file has to go before a directory can take its name. RULES.ASC stays, so the
                // topic itself is not reported as missing.
                b.Remove("help/topics/RULES.ANS");
                b.MakeDir("help/topics/RULES.ANS");
              },
              {"help/topics/RULES.ANS: is a directory, not a file: the door passes it over"}},
        Fault{"WideLine",
              [](const BbsFixture& b) {
                // 60 signs, a cursor movement of 15 and 5 more signs reach column 80, one too
                // many, though the line holds just 65 visible characters.
                b.Write("help/topics/WELCOME.ANS", "\x1B[1;37mWelcome\x1B[0m\r\n\x1B[33m" +
                                                       std::string(60, '=') + "\x1B[15C" +
                                                       std::string(5, '=') + "\x1B[0m\r\n");
              },
              {"help/topics/WELCOME.ANS:2: line is 80 columns wide on the caller's screen (79 "
               "fit)"}},
        Fault{"CodeAlwaysNotAvailable",
              [](const BbsFixture& b) {
                // The literal is split after \x0B because 'E' is a hex digit and would otherwise
                // join the escape.
                b.Write("help/topics/RULES.ASC",
                        "Rules\r\nYour messages: \x0B"
                        "E\r\n");
              },
              {"help/topics/RULES.ASC:2: Ctrl-K E shows \"N/A\" whatever the drop file says"}},
        Fault{"CtrlZBeforeTheEnd",
              [](const BbsFixture& b) {
                // "Hidden part" is 11 bytes and its CR LF 2 more, the 13 that the report counts.
                b.Write("help/topics/MODEMS.ASC",
                        "Modems\r\n\x1A"
                        "Hidden part\r\n");
              },
              {"help/topics/MODEMS.ASC:2: a Ctrl-Z ends the text here: the 13 bytes after it "
               "are never shown (only a SAUCE record may follow it)"}},
        Fault{"Utf8Text",
              [](const BbsFixture& b) {
                b.Write("help/topics/RULES.ANS", "Rules\r\n\r\nBe nice \xE2\x80\x94 always.\r\n");
              },
              {"help/topics/RULES.ANS:3: text looks like UTF-8 (the bytes E2 80 94): the "
               "caller's screen shows it as CP437 characters; add \"Library-charset = auto\" after line 11 of TAVLIN.CFG, "
        "or save it in CP437 (iconv -f UTF-8 -t CP437//TRANSLIT)"}}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.what); });

TEST(LibraryCheck, CleanLibraryEndsWithZero) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  const CheckRun run = RunCheck(bbs);
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe();
  // The second catalogue leads back to the first, which is still counted once: 2 catalogues, not
  // 3.
  EXPECT_EQ(run.out, std::vector<std::string>{
                         "2 catalogues, 3 topics and 6 files checked: no problems found"});
}

// The door's user is no root: a file it may not read is reported as such.
TEST(LibraryCheck, FileTheDoorMayNotRead) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  for (const char* d : {"", "/bbs", "/help", "/help/topics"}) {
    // Another user must be able to pass through every directory on the way, so that RULES.ANS is
    // the one thing closed to it.
    ASSERT_EQ(chmod((bbs.root() + d).c_str(), 0755), 0);
  }
  ASSERT_EQ(chmod(bbs.Path("help/topics/RULES.ANS").c_str(), 0), 0);
  // Root reads a file whatever its mode, so a test started as root runs the door under another
  // user id; otherwise the test's own user will do.
  const CheckRun run = RunCheck(bbs, {}, geteuid() == 0 ? 65534 : -1);
  EXPECT_TRUE(run.status.exited && run.status.code == 1) << run.status.Describe();
  EXPECT_EQ(run.out, (std::vector<std::string>{
                         "help/topics/RULES.ANS: cannot be read (File access denied): the door "
                         "passes it over",
                         // RULES.ASC serves both kinds of caller now: one file fewer.
                         "2 catalogues, 3 topics and 5 files checked: 1 problem found"}));
}

// Catalogues that lead round in circles: each is read once and the check ends.
TEST(LibraryCheck, LoopOfSubCataloguesEnds) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  // The catalogue names itself, A and B name each other, and B also leads back to the start.
  // MORE.DAT is still on disk, but no catalogue names it now, so the summary counts 3 and not 4.
  bbs.WriteCatalogue({{"WELCOME", "Welcome"}, {"*A", "Into A"}, {"*TAVLIN", "Here again"}});
  bbs.WriteCatalogue({{"RULES", "Rules"}, {"*B", "Into B"}}, "A.DAT");
  bbs.WriteCatalogue({{"MODEMS", "Modems"}, {"*A", "Back to A"}, {"*TAVLIN", "To the start"}},
                     "B.DAT");
  const CheckRun run = RunCheck(bbs);
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe();
  EXPECT_EQ(run.out, std::vector<std::string>{
                         "3 catalogues, 3 topics and 6 files checked: no problems found"});
}

// A missing TAVLIN.CFG: the directory looked in, and a sample library to
// start from (beside the built door, its source tree's examples/) that is
// really there.
TEST(LibraryCheck, MissingConfigurationNamesWhereToLook) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  bbs.Remove("TAVLIN.CFG");
  const CheckRun run = RunCheck(bbs);
  ASSERT_TRUE(run.status.exited && run.status.code == 1) << run.status.Describe();
  // The problem line and the summary; the indexing below depends on this.
  ASSERT_EQ(run.out.size(), 2u);
  const std::string& line = run.out[0];
  const std::string head = "TAVLIN.CFG: not found in " + bbs.root() +
                           " (the door reads it from the directory it is started in); ";
  const std::string tail = ": the door ends with run-time error 2";
  ASSERT_EQ(line.substr(0, head.size()), head) << line;
  // Guarantees that head and tail do not overlap, so the subtractions below cannot wrap round and
  // the middle part is not empty.
  ASSERT_GT(line.size(), head.size() + tail.size()) << line;
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  const std::string sample = line.substr(head.size(), line.size() - head.size() - tail.size());
  const std::string named = "a sample library to start from is in ";
  // Two wordings are accepted. One names a directory, which must then really hold a TAVLIN.CFG;
  // the other is fixed text with PREFIX spelt out.
  if (sample.compare(0, named.size(), named) == 0) {
    EXPECT_TRUE(fs::exists(sample.substr(named.size()) + "/TAVLIN.CFG")) << line;
  } else {
    EXPECT_EQ(sample, "the sample library is installed with the door in "
                      "PREFIX/share/doc/tavlin/examples");
  }
}

// The sample library checks clean, wherever in examples/ its TAVLIN.CFG is.
TEST(LibraryCheck, SampleLibraryIsClean) {
  BbsFixture bbs;
  const fs::path examples = fs::path(TAVLIN_SOURCE_DIR) / "examples";
  // The root exists already, so the contents of examples/ land directly in it. Working on a copy
  // keeps the run away from the source tree.
  fs::copy(examples, bbs.root(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string door_dir;
  for (const auto& e : fs::recursive_directory_iterator(bbs.root())) {
    if (e.path().filename() == "TAVLIN.CFG") door_dir = e.path().parent_path().string();
  }
  // Without a TAVLIN.CFG in the copy there is no directory to run in.
  ASSERT_FALSE(door_dir.empty());
  // Run in the sample's own directory.
  const std::string cmd = "cd '" + door_dir + "' && exec '" TAVLIN_BINARY "' --check";
  const std::vector<std::string> before = Tree(bbs.root());
  // RunCheck starts the door in the fixture's root, which may not be the sample's directory, hence
  // the shell. Its exec makes the status from pclose the door's own. Standard error is not
  // captured.
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  // Reads to the end of the output before pclose, so the door is not cut off while it still
  // writes.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  // The counts are left open, so the sample library can grow without a change here.
  EXPECT_NE(lines[0].find(" checked: no problems found"), std::string::npos) << out;
  EXPECT_EQ(Tree(bbs.root()), before);
}

// A report that cannot be written is a check that did not run.
TEST(LibraryCheck, ReportThatCannotBeWrittenEndsWithTwo) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  // Every write to /dev/full fails with "no space left". Standard error goes to a file, so the
  // message can still be read.
  const std::string cmd =
      "cd '" + bbs.root() + "' && exec '" TAVLIN_BINARY "' --check >/dev/full 2>check.err";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(bbs.Read("check.err"), "tavlin --check: cannot write the report\n");
}

// A reader that has gone (`tavlin --check | head -0`) is a report that cannot
// be written too: status 2 and the message, not a death by SIGPIPE. The
// pipe's read end is closed before the door starts.
TEST(LibraryCheck, ReportToAClosedPipeEndsWithTwo) {
  BbsFixture bbs;
  WriteLibrary(bbs);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Closed before the fork, so the child inherits no read end either; a single one left open would
  // let the write succeed.
  close(fds[0]);
  const std::string err = bbs.root() + "/check.err";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], 1);
    // No shell takes part here, so the child redirects standard error itself, before the chdir and
    // by absolute path.
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(e, 2);
    if (chdir(bbs.root().c_str()) == 0) execl(TAVLIN_BINARY, "tavlin", "--check", nullptr);
    // Reached only if chdir or execl failed. _exit leaves without running the test program's own
    // exit handlers, and 127 cannot be mistaken for the expected 2.
    _exit(127);
  }
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The signal is named on failure, because a death by SIGPIPE is the very case this test is to
  // tell apart from status 2.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2)
      << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                              : "status " + std::to_string(WEXITSTATUS(status)));
  EXPECT_EQ(bbs.Read("check.err"), "tavlin --check: cannot write the report\n");
}

}  // namespace
}  // namespace e2e
