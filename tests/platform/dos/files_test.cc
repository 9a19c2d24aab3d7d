// Checked file operations: what they read and write, and the run-time error
// each failure raises.
#include "platform/dos/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/dos/exit.h"
#include "platform/dos/spellings.h"
#include "support/dir_names.h"
#include "support/temp_dir.h"

namespace {

// The run-time error number body raises, 0 when it raises none.
int ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const dos::RunTimeFault& fault) {
    return fault.number;
  }
  return 0;
}

std::vector<std::string> ReadLines(const std::string& path, size_t max = 255) {
  std::vector<std::string> lines;
  auto file = dos::TextReader::Open(path);
  while (!file->Eof()) lines.push_back(file->ReadLine(max));
  file->Close();
  return lines;
}

using Lines = std::vector<std::string>;

// The names in the current directory, hidden ones included, in byte order.
Lines Listing() { return NamesIn("."); }

bool RunningAsRoot() {
  return geteuid() == 0;
}

TEST(TextReader, LineEndsCtrlZAndCuts) {
  TempDir t;
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF only", "one\ntwo\n", {"one", "two"}},
      {"CR only", "one\rtwo\r", {"one", "two"}},
      {"no last line end", "one\r\ntwo", {"one", "two"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"Ctrl-Z ends the text", std::string("one\r\ntw\x1Ao\r\nthree\r\n"), {"one", "tw"}},
      {"Ctrl-Z first",
       std::string("\x1A"
                   "data"),
       {}},
      {"empty file", "", {}},
      {"high bytes pass", "\xFE caf\x82\r\n", {"\xFE caf\x82"}},
      {"NUL inside a line", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    t.Write("in.txt", c.bytes);
    EXPECT_EQ(ReadLines("in.txt"), c.lines) << c.what;
  }
  // A line longer than the limit keeps its first characters; the rest of
  // the line is skipped, not read as the next line.
  t.Write("long.txt", std::string(300, 'x') + "\r\nnext\r\n");
  EXPECT_EQ(ReadLines("long.txt", 255), (Lines{std::string(255, 'x'), "next"}));
  EXPECT_EQ(ReadLines("long.txt", 3), (Lines{"xxx", "nex"}));
}

TEST(TextReader, LinesAcrossTheReadBuffer) {
  TempDir t;
  // Lines of every length from 0 to 249 for some 200 KiB: their ends fall on
  // every kind of place in the read buffer.
  std::string bytes;
  Lines want;
  for (int i = 0; bytes.size() < 200 * 1024; ++i) {
    std::string line(static_cast<size_t>(i % 250), static_cast<char>('a' + i % 26));
    want.push_back(line);
    bytes += line + "\r\n";
  }
  t.Write("many.txt", bytes);
  EXPECT_EQ(ReadLines("many.txt"), want);
  // A CR as the last byte of one buffer and its LF as the first of the next.
  t.Write("split.txt", std::string(64 * 1024 - 1, 'q') + "\r\nafter\r\n");
  EXPECT_EQ(ReadLines("split.txt", 70000), (Lines{std::string(64 * 1024 - 1, 'q'), "after"}));
}

TEST(TextReader, PeekAndGetByteByByte) {
  TempDir t;
  t.Write("n.txt", " 42\r\n\x1A");
  auto f = dos::TextReader::Open("N.TXT");
  EXPECT_EQ(f->Peek(), ' ');
  EXPECT_EQ(f->Get(), ' ');
  EXPECT_EQ(f->Get(), '4');
  EXPECT_EQ(f->Get(), '2');
  EXPECT_EQ(f->Get(), '\r');
  EXPECT_EQ(f->Get(), '\n');
  EXPECT_TRUE(f->Eof());
  EXPECT_EQ(f->Peek(), -1);
  EXPECT_EQ(f->Get(), -1);
  EXPECT_EQ(f->ReadLine(), "");
}

TEST(TextReader, DosNativeAndMixedCaseTextsReachTheSameFile) {
  TempDir t;
  ASSERT_EQ(mkdir(t.File("Bbs").c_str(), 0755), 0);
  t.Write("Bbs/DORINFO1.DEF", "SYSTEM NAME\r\n");
  setenv("VX_DRIVE_C", t.path().c_str(), 1);
  const std::string texts[] = {"C:\\BBS\\DORINFO1.DEF", t.path() + "/Bbs/DORINFO1.DEF",
                               "c:/bbs/dorinfo1.def", "C:\\Bbs/Dorinfo1.Def", "bbs\\DorInfo1.def"};
  for (const std::string& text : texts) {
    EXPECT_EQ(ReadLines(text), (Lines{"SYSTEM NAME"})) << text;
  }
  unsetenv("VX_DRIVE_C");
}

TEST(TextWriter, CreateAppendAndCtrlZTail) {
  TempDir t;
  auto w = dos::TextWriter::Create("Log.Txt");
  w->WriteLine("first");
  w->Write("sec");
  w->Write("ond");
  w->Close();
  EXPECT_EQ(t.Read("Log.Txt"), "first\r\nsecond");

  w = dos::TextWriter::Append("LOG.TXT");  // case-blind: the same file
  w->WriteLine("");
  w->WriteLine("third");
  w->Close();
  EXPECT_EQ(t.Read("Log.Txt"), "first\r\nsecond\r\nthird\r\n");

  // Text appended after an old Ctrl-Z could never be read back.
  t.Write("Old.Log", "old\r\n\x1A");
  w = dos::TextWriter::Append("old.log");
  w->WriteLine("new");
  w->Close();
  EXPECT_EQ(t.Read("Old.Log"), "old\r\nnew\r\n");
  EXPECT_EQ(ReadLines("Old.Log"), (Lines{"old", "new"}));

  // Create truncates an existing file, reached by any letter case.
  w = dos::TextWriter::Create("old.LOG");
  w->Write("x");
  w->Close();
  EXPECT_EQ(t.Read("Old.Log"), "x");
  EXPECT_FALSE(t.Exists("old.LOG"));

  // Large writes pass the buffer in pieces and arrive whole.
  std::string big(100000, 'z');
  w = dos::TextWriter::Create("big.txt");
  w->Write(big);
  w->WriteLine("!");
  w->Close();
  EXPECT_EQ(t.Read("big.txt"), big + "!\r\n");
}

TEST(TextWriter, AppendingNeverRemovesData) {
  // A Ctrl-Z inside the last 128 bytes is data (a binary file, another
  // program's log); only one that is the very last byte goes.
  TempDir t;
  ASSERT_EQ(mkdir(t.File("elsewhere").c_str(), 0755), 0);
  const std::string inner = std::string(27, 'a') + "\x1A" + std::string(100, 'b');
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"Ctrl-Z 100 bytes before the end", inner, inner + "new\r\n"},
      {"Ctrl-Z first of a short file", "\x1Aold", "\x1Aold" "new\r\n"},
      {"two Ctrl-Z at the end", "old\x1A\x1A", "old\x1A" "new\r\n"},
      {"one Ctrl-Z alone", "\x1A", "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain PROG_ERR.LOG, and one that is a link to another file.
    t.Write("PROG_ERR.LOG", c.before);
    auto w = dos::TextWriter::Append("PROG_ERR.LOG");
    w->WriteLine("new");
    w->Close();
    EXPECT_EQ(t.Read("PROG_ERR.LOG"), c.after);

    unlink(t.File("VX_Debug.Log").c_str());
    t.Write("elsewhere/app.log", c.before);
    ASSERT_EQ(symlink("elsewhere/app.log", t.File("VX_Debug.Log").c_str()), 0);
    w = dos::TextWriter::Append("vx_debug.log");
    w->WriteLine("new");
    w->Close();
    EXPECT_EQ(t.Read("elsewhere/app.log"), c.after);
    struct stat st;
    ASSERT_EQ(lstat(t.File("VX_Debug.Log").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // still a link, followed
  }
  // A link to /dev/null takes the lines and nothing else happens.
  ASSERT_EQ(symlink("/dev/null", t.File("null.log").c_str()), 0);
  auto w = dos::TextWriter::Append("null.log");
  w->WriteLine("gone");
  w->Close();
}

TEST(TextWriter, ClosedWriterAndDestructor) {
  TempDir t;
  auto w = dos::TextWriter::Create("a.txt");
  w->Write("kept");
  w->Close();
  w->Close();  // a second close changes nothing
  EXPECT_EQ(ErrorOf([&] { w->Write("more"); }), 103);
  // A writer dropped without Close still leaves what was written.
  { dos::TextWriter::Create("b.txt")->WriteLine("line"); }
  EXPECT_EQ(t.Read("b.txt"), "line\r\n");
}

TEST(FileErrors, NumbersOfRealFailures) {
  TempDir t;
  t.Write("plain.txt", "x");
  ASSERT_EQ(mkdir(t.File("Dir").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(t.File("pipe").c_str(), 0644), 0);
  unsetenv("VX_DRIVE_Z");
  struct Case {
    const char* what;
    std::function<void()> body;
    int number;
  } cases[] = {
      {"missing file", [] { dos::TextReader::Open("missing.txt"); }, 2},
      {"missing directory", [] { dos::TextReader::Open("nodir\\file.txt"); }, 3},
      {"file used as directory", [] { dos::TextReader::Open("plain.txt\\x"); }, 3},
      {"unmapped drive", [] { dos::TextReader::Open("Z:\\TAVLIN.CFG"); }, 3},
      {"empty name", [] { dos::TextReader::Open(""); }, 2},
      {"directory read as text", [] { dos::TextReader::Open("dir"); }, 5},
      {"pipe read as text", [] { dos::TextReader::Open("pipe"); }, 5},
      {"directory as record file", [] { dos::RecordFile::Open("DIR", 10); }, 5},
      {"append to missing", [] { dos::TextWriter::Append("none.log"); }, 2},
      {"append to directory", [] { dos::TextWriter::Append("Dir"); }, 5},
      {"create over directory", [] { dos::TextWriter::Create("dir"); }, 5},
      {"create in missing directory", [] { dos::TextWriter::Create("nodir/new.txt"); }, 3},
      {"whole read of missing", [] { dos::ReadWholeFile("gone.bin"); }, 2},
      {"delete missing", [] { dos::DeleteFile("gone.bin"); }, 2},
      {"delete directory", [] { dos::DeleteFile("DIR"); }, 5},
      {"rename missing", [] { dos::RenameFile("gone.bin", "new.bin"); }, 2},
      {"rename onto existing", [] { dos::RenameFile("PLAIN.TXT", "pipe"); }, 5},
      {"atomic write onto directory", [] { dos::WriteFileAtomically("dir", {1}); }, 5},
      {"record open of missing", [] { dos::RecordFile::Open("USERON.BBS", 67); }, 2},
      {"record size zero", [] { dos::RecordFile::Open("plain.txt", 0); }, 201},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.body), c.number) << c.what;
  EXPECT_EQ(t.Read("plain.txt"), "x");  // the refused rename left it alone
}

TEST(FileErrors, FullDiskIsDiskWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  int number = ErrorOf([] {
    auto w = dos::TextWriter::Create("/dev/full");
    w->WriteLine("report");
    w->Close();
  });
  EXPECT_EQ(number, 101);
}

TEST(FileErrors, PermissionDenied) {
  if (RunningAsRoot()) GTEST_SKIP() << "root passes every permission check";
  TempDir t;
  t.Write("locked.txt", "x");
  ASSERT_EQ(chmod(t.File("locked.txt").c_str(), 0), 0);
  ASSERT_EQ(mkdir(t.File("ro").c_str(), 0555), 0);
  EXPECT_EQ(ErrorOf([] { dos::TextReader::Open("locked.txt"); }), 5);
  EXPECT_EQ(ErrorOf([] { dos::TextWriter::Append("LOCKED.TXT"); }), 5);
  EXPECT_EQ(ErrorOf([] { dos::TextWriter::Create("ro/PROG_ERR.LOG"); }), 5);
  EXPECT_EQ(ErrorOf([] { dos::WriteFileAtomically("ro/EXITINFO.BBS", {1, 2}); }), 5);
  chmod(t.File("ro").c_str(), 0755);
}

TEST(FileErrors, TooManyOpenFiles) {
  TempDir t;
  t.Write("a.txt", "x");
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  // The lowest free descriptor becomes the limit: the next open has none.
  int probe = open("/dev/null", O_RDONLY);
  ASSERT_GE(probe, 0);
  close(probe);
  struct rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(probe);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  int number = ErrorOf([] { dos::TextReader::Open("a.txt"); });
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(number, 4);
}

TEST(RecordFile, ReadWriteSeekAndShortRecord) {
  TempDir t;
  const uint8_t one[4] = {1, 2, 3, 4}, two[4] = {5, 6, 7, 8};
  auto f = dos::RecordFile::Create("UserOn.Bbs", 4);
  f->Write(one);
  f->Write(two);
  f->Close();
  EXPECT_EQ(t.Read("UserOn.Bbs"), std::string("\1\2\3\4\5\6\7\10", 8));

  t.Write("UserOn.Bbs", t.Read("UserOn.Bbs") + "\x09\x0A");  // a partial third record
  f = dos::RecordFile::Open("USERON.BBS", 4);
  EXPECT_EQ(f->RecordCount(), 2u);
  uint8_t rec[4];
  f->Read(rec);
  f->Read(rec);
  EXPECT_EQ(rec[0], 5);
  EXPECT_FALSE(f->Eof());                          // the partial record is still ahead...
  EXPECT_EQ(ErrorOf([&] { f->Read(rec); }), 100);  // ...and reading it is a short read
  f->Seek(0);
  f->Read(rec);
  EXPECT_EQ(rec[3], 4);
  f->Seek(1);
  f->Write(one);  // rewrite the second record in place
  f->Close();
  EXPECT_EQ(t.Read("UserOn.Bbs"), std::string("\1\2\3\4\1\2\3\4\x09\x0A", 10));
  EXPECT_EQ(ErrorOf([&] { f->Read(rec); }), 103);

  // A file shorter than one record: not at its end, but the first read is short.
  t.Write("exitinfo.bbs", std::string(475, '\0'));
  auto e = dos::RecordFile::Open("EXITINFO.BBS", 476);
  EXPECT_FALSE(e->Eof());
  EXPECT_EQ(e->RecordCount(), 0u);
  std::vector<uint8_t> big(476);
  EXPECT_EQ(ErrorOf([&] { e->Read(big.data()); }), 100);
  t.Write("empty.bbs", "");
  EXPECT_TRUE(dos::RecordFile::Open("EMPTY.BBS", 476)->Eof());
}

TEST(WholeFiles, AnAtomicWriteUnderItsExactNameLeavesOtherSpellingsAlone) {
  TempDir t;
  ASSERT_EQ(mkdir(t.File("Bbs").c_str(), 0755), 0);
  t.Write("Bbs/exitinfo.ra0", "stale");
  dos::WriteFileAtomically("BBS/EXITINFO.RA0", {'n', 'e', 'w'});  // the match case-blind
  EXPECT_EQ(t.Read("Bbs/exitinfo.ra0"), "new");
  EXPECT_FALSE(t.Exists("Bbs/EXITINFO.RA0"));
  dos::WriteFileAtomically("BBS/EXITINFO.RA0", {'x'}, true);  // the directory still case-blind
  EXPECT_EQ(t.Read("Bbs/EXITINFO.RA0"), "x");
  EXPECT_EQ(t.Read("Bbs/exitinfo.ra0"), "new");

  const std::vector<dos::Spelling> spellings = dos::SpellingsOf("bbs/Exitinfo.Ra0");
  ASSERT_EQ(spellings.size(), 2u);
  EXPECT_EQ(spellings[0].name, "EXITINFO.RA0");
  EXPECT_EQ(spellings[1].name, "exitinfo.ra0");
  EXPECT_FALSE(spellings[0].exact || spellings[1].exact);
  EXPECT_TRUE(dos::SpellingsOf("bbs/exitinfo.ra0")[1].exact);
  EXPECT_TRUE(dos::SpellingsOf("nowhere/EXITINFO.RA0").empty());
  EXPECT_TRUE(dos::SpellingsOf("BBS").empty());  // a directory is no spelling of a file
}

TEST(WholeFiles, ReadRenameDeleteAndDirectoryTest) {
  TempDir t;
  std::string bytes(
      "\0\x1A\xFF"
      "data",
      7);
  t.Write("ExitInfo.Bbs", bytes);
  std::vector<uint8_t> data = dos::ReadWholeFile("exitinfo.bbs");
  EXPECT_EQ(std::string(data.begin(), data.end()), bytes);  // binary, Ctrl-Z included

  dos::RenameFile("EXITINFO.BBS", "EXITINFO.RA0");
  EXPECT_FALSE(t.Exists("ExitInfo.Bbs"));
  EXPECT_EQ(t.Read("EXITINFO.RA0"), bytes);
  dos::DeleteFile("exitinfo.ra0");
  EXPECT_FALSE(t.Exists("EXITINFO.RA0"));

  ASSERT_EQ(mkdir(t.File("Help").c_str(), 0755), 0);
  EXPECT_TRUE(dos::IsDirectory("HELP"));
  EXPECT_TRUE(dos::IsDirectory("help\\"));
  EXPECT_FALSE(dos::IsDirectory("nothing"));
  t.Write("f", "");
  EXPECT_FALSE(dos::IsDirectory("F"));
  EXPECT_FALSE(dos::IsDirectory(""));
}

TEST(WriteFileAtomically, ReplacesKeepingModeAndLeavesNoTemporary) {
  TempDir t;
  t.Write("ExitInfo.Bbs", "old");
  ASSERT_EQ(chmod(t.File("ExitInfo.Bbs").c_str(), 0640), 0);
  dos::WriteFileAtomically("EXITINFO.BBS", {'n', 'e', 'w'});
  EXPECT_EQ(t.Read("ExitInfo.Bbs"), "new");
  EXPECT_FALSE(t.Exists("EXITINFO.BBS"));  // the existing name, not the one written
  struct stat st;
  ASSERT_EQ(stat(t.File("ExitInfo.Bbs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  dos::WriteFileAtomically("fresh.bin", {});
  EXPECT_TRUE(t.Exists("fresh.bin"));
  EXPECT_EQ(t.Read("fresh.bin"), "");
  EXPECT_EQ(Listing(), (Lines{"ExitInfo.Bbs", "fresh.bin"}));  // no temporary left
}

TEST(WriteFileAtomically, ALinkStaysALinkToTheNewContents) {
  TempDir t;
  ASSERT_EQ(mkdir(t.File("real").c_str(), 0755), 0);
  t.Write("real/exitinfo.bbs", "old");
  ASSERT_EQ(symlink("real/exitinfo.bbs", t.File("EXITINFO.BBS").c_str()), 0);
  dos::WriteFileAtomically("EXITINFO.BBS", {'n', 'e', 'w'});
  struct stat st;
  ASSERT_EQ(lstat(t.File("EXITINFO.BBS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(t.Read("real/exitinfo.bbs"), "new");
}

TEST(WriteFileAtomically, AFailureAtAnyStepLeavesTheOldFile) {
  TempDir t;
  t.Write("ExitInfo.Bbs", "old");
  // Count the operations of one successful replacement, then fail each in turn.
  dos::InjectFileFault(0, 0);
  dos::WriteFileAtomically("ExitInfo.Bbs", {'o', 'l', 'd'});
  const int steps = dos::FileOperationCount();
  ASSERT_GE(steps, 3);
  for (int n = 1; n <= steps; ++n) {
    dos::InjectFileFault(n, 101);
    EXPECT_EQ(ErrorOf([] {
                dos::WriteFileAtomically("ExitInfo.Bbs", {'n', 'e', 'w'});
              }),
              101)
        << "step " << n;
    EXPECT_EQ(t.Read("ExitInfo.Bbs"), "old") << "step " << n;
  }
  dos::InjectFileFault(0, 0);
  EXPECT_EQ(Listing(), (Lines{"ExitInfo.Bbs"}));  // no temporary left by any failure
}

TEST(InjectFileFault, TheNthOperationFailsOnce) {
  TempDir t;
  dos::InjectFileFault(2, 150);  // open succeeds, the write at Close fails
  auto w = dos::TextWriter::Create("a.txt");
  w->WriteLine("x");
  EXPECT_EQ(ErrorOf([&] { w->Close(); }), 150);
  EXPECT_EQ(dos::FileOperationCount(), 2);
  // Once raised, the fault is spent.
  EXPECT_EQ(ErrorOf([] { dos::TextWriter::Create("b.txt")->Close(); }), 0);
  dos::InjectFileFault(1, 5);
  EXPECT_EQ(ErrorOf([] { dos::DeleteFile("b.txt"); }), 5);
  EXPECT_TRUE(t.Exists("b.txt"));
  dos::InjectFileFault(0, 0);
}

}  // namespace
