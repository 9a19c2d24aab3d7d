// The choice of the drop file: a named file by its name, a directory by the
// newest file (files written together in the table's order), node
// spellings, the spellings of one name, and the call without EXITINFO.BBS
// that converts, writes and creates nothing.
#include "kit/bbs/drop_file_choice.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "bbs_fixture.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/shutdown.h"

namespace {

// Every line ends in CR LF, the last one included, so empty trailing fields still count as lines.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string Dorinfo(const std::string& caller) {
  return Lines({"Pair BBS", "SAM", "SYSOP", "COM0", "9600 BAUD,N,8,1", "0", caller, "", "Leeds",
                "1", "10", "30"});
}
std::string Door32(const std::string& alias, const std::string& node = "2") {
  return Lines({"0", "-1", "57600", "Door32 BBS", "1", "Real Name", alias, "20", "40", "1", node});
}
std::string DoorSys(const std::string& name, const std::string& node = "3",
                    const std::string& page = "30") {
  std::vector<std::string> l(21);
  l[0] = "COM0:";
  l[3] = node;
  l[4] = "19200";
  l[9] = name;
  l[10] = "York";
  l[14] = "10";
  l[18] = "50";
  l[19] = "GR";
  l[20] = page;
  return Lines(l);
}

// A local BBSDEV.DRP without a time limit; `version` and `type` damage it.
std::string Bbsdev(const std::string& name, const std::string& node = "6",
                   const std::string& version = "1.0", const std::string& type = "local") {
  return Lines({version, type, "", name, "k", "80", "25", "Y", "N", "", "", "UTF-8", "en-US",
                "ANetBBS", "Modern BBS", "Op", "20", node, "Y"});
}

// A case runs in the order Fresh, write the files, Age, Read. Age has to follow the write, since
// writing a file sets its time to now.
class DropFileChoiceTest : public BbsFilesTest {
 protected:
  // Sets a file's modification time, seconds relative to now.
  void Age(const std::string& name, int seconds_ago, long nanoseconds = 0) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds_ago;
    // The fraction of the second is replaced, so ages differ by whole seconds and not by how fast
    // the test wrote its files.
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File(name).c_str(), times, 0), 0) << name;
  }
  // The node picks the DORINFO file to look for even when it was not given; node_given decides
  // whether it also beats the node found in the drop file. With bbsdev set, the path is read as
  // BBSDEV.DRP whatever its name.
  void Read(const std::string& path, int node = 1, bool given = false, bool bbsdev = false) {
    DropFileRequest r;
    r.path = path;
    r.node = node;
    r.node_given = given;
    r.bbsdev = bbsdev;
    ReadDropFile(r);
  }
  // Lets one test run many cases in the same directory. It clears the files and Door but not the
  // captured console text, which a test must clear itself if it searches it.
  void Fresh() {
    for (const std::string& n : Names()) unlink(dir.File(n).c_str());
    Door = DoorState();
    // Has to come after the reset, which would overwrite it.
    Door.ShowSysopInfo = false;
  }
};

TEST_F(DropFileChoiceTest, NodeSpellings) {
  EXPECT_EQ(DorinfoNodeSpellings(1), std::vector<std::string>{"1"});
  EXPECT_EQ(DorinfoNodeSpellings(9), std::vector<std::string>{"9"});
  // Ten has three spellings, decimal first, then the letter, then the single digit 0. The order is
  // part of what is checked.
  EXPECT_EQ(DorinfoNodeSpellings(10), (std::vector<std::string>{"10", "A", "0"}));
  // The letters end here: 15 is F, and 16 has its decimal spelling only.
  EXPECT_EQ(DorinfoNodeSpellings(15), (std::vector<std::string>{"15", "F"}));
  EXPECT_EQ(DorinfoNodeSpellings(16), std::vector<std::string>{"16"});
  EXPECT_EQ(DorinfoNodeSpellings(999), std::vector<std::string>{"999"});
}

// Files a few seconds apart count as written together, and then the format's rank decides, not the
// time. With DOOR.SYS at 0, DOOR32.SYS at 1 and the pair at 2 seconds, the oldest wins and the
// caller is First. At 100 seconds or more the newer file wins whatever its rank.
TEST_F(DropFileChoiceTest, InADirectoryTheNewestFormatIsRead) {
  struct File {
    const char* name;
    std::string text;
    int age;  // seconds
  };
  struct Case {
    const char* what;
    std::vector<File> files;
    const char* caller;
    // True just where DORINFO and EXITINFO.BBS are read as a pair. A fresh DORINFO beside an
    // EXITINFO.BBS 900 seconds old does not get the pair's rank, so DOOR32.SYS is read there.
    bool exit_info;
  } cases[] = {
      {"DOOR32.SYS alone", {{"DOOR32.SYS", Door32("Solo"), 0}}, "Solo", false},
      {"lower-case door32.sys", {{"door32.sys", Door32("Lower"), 0}}, "Lower", false},
      {"DORINFO1.DEF alone", {{"DORINFO1.DEF", Dorinfo("ALONE"), 0}}, "Alone", false},
      {"the pair", {{"dorinfo1.def", Dorinfo("PAIR"), 0}, {"exitinfo.bbs", "", 0}}, "Pair", true},
      {"a stale DOOR32.SYS beside a fresh DOOR.SYS",
       {{"DOOR32.SYS", Door32("Stale"), 3600}, {"DOOR.SYS", DoorSys("FRESH ONE"), 0}},
       "Fresh One",
       false},
      {"a stale pair beside a fresh DOOR32.SYS",
       {{"DORINFO1.DEF", Dorinfo("OLD"), 600},
        {"EXITINFO.BBS", "", 600},
        {"DOOR32.SYS", Door32("New"), 0}},
       "New",
       false},
      {"a fresh DORINFO with a stale EXITINFO.BBS beside a fresh DOOR32.SYS",
       {{"DORINFO1.DEF", Dorinfo("HALF"), 0},
        {"EXITINFO.BBS", "", 900},
        {"DOOR32.SYS", Door32("Whole"), 0}},
       "Whole",
       false},
      {"written together: the pair first",
       {{"DOOR.SYS", DoorSys("THIRD"), 0},
        {"DOOR32.SYS", Door32("Second"), 1},
        {"DORINFO1.DEF", Dorinfo("FIRST"), 2},
        {"EXITINFO.BBS", "", 2}},
       "First",
       true},
      {"written together: DOOR32.SYS before DOOR.SYS and DORINFO alone",
       {{"DOOR.SYS", DoorSys("THIRD"), 2},
        {"DORINFO1.DEF", Dorinfo("FOURTH"), 0},
        {"DOOR32.SYS", Door32("Second"), 3}},
       "Second",
       false},
      {"two spellings of DOOR.SYS: the one written last",
       {{"DOOR.SYS", DoorSys("OLD"), 100}, {"door.sys", DoorSys("NEW"), 0}},
       "New",
       false},
      {"two spellings of DOOR32.SYS: the one written last",
       {{"door32.sys", Door32("Old"), 100}, {"Door32.Sys", Door32("New"), 0}},
       "New",
       false},
      {"another node's DORINFO is not this node's",
       {{"DORINFO2.DEF", Dorinfo("NODE TWO"), 0}, {"DOOR.SYS", DoorSys("MINE"), 100}},
       "Mine",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    for (const File& f : c.files) {
      // An empty text marks EXITINFO.BBS, which is binary: it is written as a zero-filled record
      // of full size.
      if (f.text.empty()) {
        WriteBytes(f.name, Bytes(kExitInfoSize, 0));
      } else {
        dir.Write(f.name, f.text);
      }
      Age(f.name, f.age);
    }
    // Read asks for node 1 by default, so DORINFO1.DEF belongs to this call and DORINFO2.DEF does
    // not, even when it is the newest file.
    Read(dir.path());
    EXPECT_EQ(Door.UserName, c.caller);
    EXPECT_EQ(Door.ReadExitInfo, c.exit_info);
  }
}

TEST_F(DropFileChoiceTest, ANamedFileIsReadByItsName) {
  struct Case {
    const char* file;
    std::string text;
    // The spelling asked for, which may differ in case from the one on disk.
    const char* named;
    const char* caller;
  } cases[] = {
      {"DOOR32.SYS", Door32("Named"), "DOOR32.SYS", "Named"},
      {"door32.sys", Door32("Lower"), "Door32.Sys", "Lower"},
      {"DOOR.SYS", DoorSys("JOE"), "door.sys", "Joe"},
      {"DORINFO7.DEF", Dorinfo("SEVEN"), "DORINFO7.DEF", "Seven"},
      {"DORINFO0.DEF", Dorinfo("ZERO"), "dorinfo0.def", "Zero"},  // any spelling may be named
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    Fresh();
    dir.Write(c.file, c.text);
    // A newer file of another format beside it is not looked at.
    dir.Write("DOOR.SYS.bak", "x");
    Read(dir.File(c.named));
    EXPECT_EQ(Door.UserName, c.caller);
    // The path kept is the file's spelling on disk, not the one that was asked for.
    EXPECT_EQ(Door.DropFilePath, dir.File(c.file));
  }

  // EXITINFO.BBS names the pair with the node's DORINFO file beside it.
  Fresh();
  dir.Write("DORINFO3.DEF", Dorinfo("THREE"));
  WriteBytes("EXITINFO.BBS", Bytes(kExitInfoSize, 0));
  // The node leads from EXITINFO.BBS to DORINFO3.DEF, although it was not marked as given.
  Read(dir.File("exitinfo.bbs"), 3);
  EXPECT_EQ(Door.UserName, "Three");
  EXPECT_TRUE(Door.ReadExitInfo);
  EXPECT_EQ(Door.LineNumber, "03");
}

TEST_F(DropFileChoiceTest, WhatIsNotThereEndsTheDoorWithALineNamingIt) {
  struct Case {
    std::string path;
    // A missing drop file halts with 4 and leaves a note; a missing directory halts with 6 and
    // leaves none.
    int code;
    std::string note;
  } cases[] = {
      {dir.File("DOOR32.SYS"), 4,
       "\xFE Drop file not found: " + dir.File("DOOR32.SYS") + " (DOOR32.SYS)"},
      {dir.File("dorinfo2.def"), 4,
       "\xFE Drop file not found: " + dir.File("dorinfo2.def") + " (DORINFOn.DEF)"},
      {dir.File("EXITINFO.BBS"), 4,
       "\xFE Drop file not found: " + dir.path() + "/DORINFO5.DEF (beside EXITINFO.BBS)"},
      {dir.path(), 4,
       "\xFE No drop file in " + dir.path() + "/ (BBSDEV.DRP, DORINFO5.DEF, DOOR32.SYS or DOOR.SYS)"},
      {dir.File("notes.txt"), 4,
       "\xFE Not a drop file: " + dir.File("notes.txt") +
           " (BBSDEV.DRP, DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or EXITINFO.BBS)"},
      {dir.File("node9"), 6, ""},  // a directory that is not there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Fresh();
    // The directory holds a good DORINFO1.DEF in each case, but the request is for node 5. Another
    // node's file must not be picked up in place of the missing one.
    dir.Write("DORINFO1.DEF", Dorinfo("OTHER NODE"));
    // EXITINFO.BBS exists for its own case, so that what is missing there is the DORINFO5.DEF
    // beside it, and the note names that file.
    if (c.path == dir.File("EXITINFO.BBS")) WriteBytes("EXITINFO.BBS", Bytes(kExitInfoSize, 0));
    if (c.path == dir.File("notes.txt")) dir.Write("notes.txt", "hello");
    const std::vector<std::string> before = Names();
    EXPECT_EQ(HaltCode([&] { Read(c.path, 5); }), c.code);
    EXPECT_EQ(Door.ExitNote, c.note);
    // A failed choice neither creates nor removes a file.
    EXPECT_EQ(Names(), before);
  }
}

TEST_F(DropFileChoiceTest, WithoutExitInfoNothingIsConvertedWrittenOrCreated) {
  // A 476-byte EXITINFO.BBS from an earlier call beside a fresh DOOR32.SYS.
  dir.Write("DOOR32.SYS", Door32("Caller"));
  // This is the size of a RemoteAccess 0.04 record, which a call that used the file would convert.
  WriteBytes("EXITINFO.BBS", Bytes(kRa004Size, 7));
  Age("EXITINFO.BBS", 3600);
  Read(dir.path());
  EXPECT_EQ(Door.UserName, "Caller");
  EXPECT_FALSE(Door.ReadExitInfo);
  EXPECT_FALSE(Door.IsRA004);
  // DOOR32.SYS has no line for the screen length, so the default of 24 stays and is not marked as
  // given.
  EXPECT_EQ(Door.ScreenLength, 24);
  EXPECT_FALSE(Door.ScreenLengthGiven);
  // The exit handler is where a converted file is turned back, so it is run too: with no
  // conversion flag set it must leave the directory as it is.
  KitExitHandler();
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Bytes(kRa004Size, 7));
  EXPECT_EQ(Names(), (std::vector<std::string>{"DOOR32.SYS", "EXITINFO.BBS"}));

  // DORINFO alone: no EXITINFO file is ever made.
  Fresh();
  dir.Write("DORINFO1.DEF", Dorinfo("ALONE"));
  Read(dir.path());
  KitExitHandler();
  EXPECT_EQ(Names(), std::vector<std::string>{"DORINFO1.DEF"});
}

TEST_F(DropFileChoiceTest, TheNodeGivenWinsOverTheDropFilesNodeLine) {
  dir.Write("DOOR32.SYS", Door32("X", "7"));
  // Node 3 is only the node to look for here, so the 7 in the file replaces it. In the next read
  // 12 is marked as given and stays.
  Read(dir.path(), 3, false);
  EXPECT_EQ(Door.NodeNumber, "7");
  Fresh();
  dir.Write("DOOR32.SYS", Door32("X", "7"));
  Read(dir.path(), 12, true);
  EXPECT_EQ(Door.NodeNumber, "12");
  EXPECT_EQ(Door.LineNumber, "12");

  // DORINFO has no node line: the node it was found for is shown.
  Fresh();
  // Node 10 is found through its letter here and through the digit 0 below; both times the node
  // shown is meant to be the one asked for.
  dir.Write("DORINFOA.DEF", Dorinfo("TEN"));
  Read(dir.path(), 10, true);
  EXPECT_EQ(Door.UserName, "Ten");
  EXPECT_EQ(Door.NodeNumber, "10");
  Fresh();
  dir.Write("DORINFO0.DEF", Dorinfo("TEN"));
  Read(dir.path(), 10, true);
  EXPECT_EQ(Door.UserName, "Ten");

  // A named DORINFO file in decimal names its node, unless one is given.
  Fresh();
  dir.Write("DORINFO14.DEF", Dorinfo("FOURTEEN"));
  Read(dir.File("dorinfo14.def"), 1, false);
  EXPECT_EQ(Door.LineNumber, "14");
  // There is no Fresh before this read, so the given node also has to replace the 14 left by the
  // read before.
  Read(dir.File("dorinfo14.def"), 2, true);
  EXPECT_EQ(Door.LineNumber, "02");
  Fresh();
  // A letter does not name a node by itself, so the requested node 1 stays.
  dir.Write("DORINFOB.DEF", Dorinfo("ELEVEN OR TWELVE"));
  Read(dir.File("DORINFOB.DEF"), 1, false);
  EXPECT_EQ(Door.LineNumber, "01");
}

TEST_F(DropFileChoiceTest, DoorSysGivesItsNodeAndPageLength) {
  dir.Write("DOOR.SYS", DoorSys("JOE", "42", "30"));
  Read(dir.path());
  EXPECT_EQ(Door.NodeNumber, "42");
  EXPECT_EQ(Door.ScreenLength, 30);
  EXPECT_TRUE(Door.ScreenLengthGiven);
  // Zero, an empty line, a number too large and plain text are all turned down: the length stays
  // 24 and is not marked as given, so later code can tell a default from a caller's setting.
  for (const char* page : {"0", "", "300", "x"}) {
    SCOPED_TRACE(page);
    Fresh();
    dir.Write("DOOR.SYS", DoorSys("JOE", "42", page));
    Read(dir.path());
    EXPECT_EQ(Door.ScreenLength, 24);
    EXPECT_FALSE(Door.ScreenLengthGiven);
  }
}

TEST_F(DropFileChoiceTest, TheChoiceIsLogged) {
  Door.DebugLogOn = true;
  dir.Write("DOOR32.SYS", Door32("X"));
  dir.Write("DOOR.SYS", DoorSys("JOE"));
  // DOOR.SYS is too old to be chosen, yet it is still logged as found.
  Age("DOOR.SYS", 100);
  Read(dir.path());
  const std::string d = dir.path() + "/";
  const std::vector<std::string> log = LogTexts();
  // Stops the test before the log is indexed. The first four lines are compared; what follows them
  // is left open.
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0], "Looking for drop files in " + d);
  EXPECT_EQ(log[1], "Found " + d + "DOOR32.SYS");
  EXPECT_EQ(log[2], "Found " + d + "DOOR.SYS");
  EXPECT_EQ(log[3], "Reading " + d + "DOOR32.SYS (DOOR32.SYS)");
}

// BBSDEV.DRP is the newest format: it wins among files written together, and
// a refused one falls back only to a file the host wrote with it.
TEST_F(DropFileChoiceTest, BbsdevDrpInADirectory) {
  struct File {
    const char* name;
    std::string text;
    int age;  // seconds
  };
  struct Case {
    const char* what;
    std::vector<File> files;
    // HaltCode returns -1 when the call comes back without halting.
    int code;            // -1: read
    const char* caller;  // when read
    bool refusal_shown;  // the refusal's line went to the local console
  } cases[] = {
      {"alone", {{"BBSDEV.DRP", Bbsdev("Newest"), 0}}, -1, "Newest", false},
      {"lower case", {{"bbsdev.drp", Bbsdev("Lower"), 0}}, -1, "Lower", false},
      {"beside an older DOOR32.SYS",
       {{"DOOR32.SYS", Door32("Older"), 3600}, {"BBSDEV.DRP", Bbsdev("Fresh"), 0}},
       -1,
       "Fresh",
       false},
      {"written together with DOOR32.SYS and the pair",
       {{"DOOR32.SYS", Door32("Second"), 0},
        {"DORINFO1.DEF", Dorinfo("THIRD"), 0},
        {"EXITINFO.BBS", "", 0},
        {"BBSDEV.DRP", Bbsdev("First"), 3}},
       -1,
       "First",
       false},
      {"an old one beside a fresh DOOR32.SYS",
       {{"BBSDEV.DRP", Bbsdev("Stale"), 600}, {"DOOR32.SYS", Door32("Current"), 0}},
       -1,
       "Current",
       false},
      {"refused, with a DOOR32.SYS written with it",
       {{"BBSDEV.DRP", Bbsdev("Broken", "6", "2.0"), 0}, {"DOOR32.SYS", Door32("Backup"), 2}},
       -1,
       "Backup",
       true},
      {"refused beside an old DOOR32.SYS",
       {{"BBSDEV.DRP", Bbsdev("Broken", "6", "1.0", "telnet"), 0},
        {"DOOR32.SYS", Door32("Earlier Caller"), 60}},
       4,
       "",
       false},
      {"refused alone", {{"BBSDEV.DRP", Lines({"1.0", "local", "", "Short"}), 0}}, 4, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    // Fresh leaves the console text alone, and a refusal shown in an earlier case would be found
    // again in this one.
    local.clear();
    for (const File& f : c.files) {
      if (f.text.empty()) {
        WriteBytes(f.name, Bytes(kExitInfoSize, 0));
      } else {
        dir.Write(f.name, f.text);
      }
      Age(f.name, f.age);
    }
    // A refused file gives way to a DOOR32.SYS 2 seconds older, and Backup is read. One 60 seconds
    // older belongs to an earlier call, so the door halts with 4 and does not run under that
    // caller's name.
    EXPECT_EQ(HaltCode([&] { Read(dir.path()); }), c.code);
    if (c.code < 0) {
      EXPECT_EQ(Door.UserName, c.caller);
      // When another file is read instead, the refusal goes to the console, as the door runs on
      // and the exit note is not the place for it.
      EXPECT_EQ(LocalText().find("BBSDEV.DRP refused: ") != std::string::npos, c.refusal_shown)
          << LocalText();
    } else {
      EXPECT_EQ(Door.UserName, "");
      // The first 22 characters are the fixed start of the note; the path and the reason after it
      // differ from case to case.
      EXPECT_EQ(Door.ExitNote.compare(0, 22, "\xFE BBSDEV.DRP refused: "), 0) << Door.ExitNote;
    }
  }
  // The refusal names the file, the line and the fault.
  Fresh();
  dir.Write("BBSDEV.DRP", Bbsdev("Broken", "6", "2.0"));
  EXPECT_EQ(HaltCode([&] { Read(dir.path()); }), 4);
  EXPECT_EQ(Door.ExitNote, "\xFE BBSDEV.DRP refused: " + dir.File("BBSDEV.DRP") +
                               " line 1: version '2.0' is not 1.x");
}

TEST_F(DropFileChoiceTest, BbsdevDrpNamedOrFromTheHost) {
  // Named with --dropfile: by its name, in any case; nothing else is looked at.
  dir.Write("bbsdev.drp", Bbsdev("Named"));
  dir.Write("DOOR32.SYS", Door32("Other"));
  Read(dir.File("BBSDEV.DRP"));
  EXPECT_EQ(Door.UserName, "Named");
  EXPECT_FALSE(Door.ReadExitInfo);
  EXPECT_EQ(Door.NodeNumber, "6");
  // The charset line says UTF-8 and is stored in the kit's own spelling.
  EXPECT_EQ(Door.DropCharset, "utf8");

  // From BBSDEV_DRP: whatever the file is called.
  Fresh();
  dir.Write("session-4711.txt", Bbsdev("Host Given", "8"));
  // The last argument makes the name irrelevant. Without it, a name that belongs to no known
  // format ends the door as not being a drop file.
  Read(dir.File("session-4711.txt"), 1, false, true);
  EXPECT_EQ(Door.UserName, "Host Given");
  EXPECT_EQ(Door.NodeNumber, "8");
  // The node given to the door wins over line 18.
  Read(dir.File("session-4711.txt"), 4, true, true);
  EXPECT_EQ(Door.NodeNumber, "4");

  // Missing, or refused with nothing written with it: exit code 4 with a line.
  Fresh();
  EXPECT_EQ(HaltCode([&] { Read(dir.File("gone.drp"), 1, false, true); }), 4);
  EXPECT_EQ(Door.ExitNote, "\xFE Drop file not found: " + dir.File("gone.drp") + " (BBSDEV.DRP)");
  EXPECT_EQ(HaltCode([&] { Read(dir.File("BBSDEV.DRP")); }), 4);
  EXPECT_EQ(Door.ExitNote, "\xFE Drop file not found: " + dir.File("BBSDEV.DRP") + " (BBSDEV.DRP)");
  dir.Write("BBSDEV.DRP", Bbsdev(""));
  // This file is as new as the refused one, but a drop file named by its path has no fallback,
  // unlike one found in a directory.
  dir.Write("DOOR32.SYS", Door32("Written Together"));
  EXPECT_EQ(HaltCode([&] { Read(dir.File("BBSDEV.DRP")); }), 4);
  EXPECT_EQ(Door.ExitNote, "\xFE BBSDEV.DRP refused: " + dir.File("BBSDEV.DRP") +
                               " line 4: the caller's name is empty");
}

}  // namespace
