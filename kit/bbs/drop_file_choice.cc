// The choice of the drop file: a named file by its name (case-blind), or in
// a directory the newest of the formats in the table's order, and the one
// reader each format has.
#include "kit/bbs/drop_file_choice.h"

#include "kit/bbs/bbsdev_drp.h"
#include "kit/bbs/door32_sys.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file_lines.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/drop_names.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/node_lock.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/debug_log.h"
#include "kit/terminal/output.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/pc/standard_error_text.h"

namespace {

enum class Format { kBbsdev, kDorinfoPair, kDoor32, kDoorSys, kDorinfo };

// A drop file found: its format, its name on disk, EXITINFO.BBS beside a
// DORINFO file of the pair, and when it was written.
struct Found {
  Format format;
  std::string file;
  std::string exitinfo;
  int64_t mtime = 0;
  int32_t node = 0;  // the node a named DORINFO file's name gives; 0: none
};

// Each reader reads the file into DoorState; only BBSDEV.DRP can refuse it
// (false, with the line that says why).
bool ReadBbsdev(const Found& f, const std::string&, std::string* refusal) {
  return ReadBbsdevDrpFile(f.file, refusal);
}
bool ReadDorinfoPair(const Found& f, const std::string& dir, std::string*) {
  ReadDorinfoFile(f.file, f.exitinfo, dir);
  return true;
}
bool ReadDorinfoAlone(const Found& f, const std::string& dir, std::string*) {
  ReadDorinfoFile(f.file, std::string(), dir);
  return true;
}
bool ReadDoor32(const Found& f, const std::string&, std::string*) {
  ReadDoor32SysFile(f.file);
  return true;
}
bool ReadDoorSys(const Found& f, const std::string&, std::string*) {
  ReadDoorSysFile(f.file);
  return true;
}

// The formats in the order files written together are taken in, what the
// door reads of each (only the pair has EXITINFO.BBS), and its reader.
struct FormatRow {
  Format format;
  const char* shown;
  bool exit_info;
  bool (*read)(const Found&, const std::string& dir, std::string* refusal);
};
const FormatRow kFormats[] = {
    {Format::kBbsdev, "BBSDEV.DRP", false, ReadBbsdev},
    {Format::kDorinfoPair, "DORINFOn.DEF with EXITINFO.BBS", true, ReadDorinfoPair},
    {Format::kDoor32, "DOOR32.SYS", false, ReadDoor32},
    {Format::kDoorSys, "DOOR.SYS", false, ReadDoorSys},
    {Format::kDorinfo, "DORINFOn.DEF", false, ReadDorinfoAlone},
};

const FormatRow& RowOf(Format format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return row;
  return kFormats[0];
}

// A path the note names: the file system's own bytes, which a log on
// standard error takes as they are.
const std::string& HostText(const std::string& path) {
  pc::KeepHostText(path);
  return path;
}

[[noreturn]] void NotFound(const std::string& what) {
  Door.ExitNote = "\xFE " + what;
  DebugLog(what);
  dos::Halt(4);
}

std::string DorinfoShown(int32_t node) {
  return "DORINFO" + IntToText(node) + ".DEF";
}

// The node's DORINFO file in dir: the first of its spellings that exists.
FoundFile FindDorinfo(const std::string& dir, int32_t node) {
  FoundFile none;
  for (const std::string& n : DorinfoNodeSpellings(node)) {
    FoundFile f = FindDropFile(dir + "DORINFO" + n + ".DEF");
    if (f.exists) return f;
    if (none.name.empty()) none = f;
  }
  return none;
}

// A DORINFO file found: the pair when EXITINFO.BBS is beside it, else alone.
// The pair is as new as the older of its two files, so a stale EXITINFO.BBS
// of an earlier set-up does not make a fresh DORINFO beat a fresh DOOR32.SYS.
Found DorinfoFound(const FoundFile& dorinfo, const std::string& dir) {
  if (Door.ReadExitInfo) LockNodeDirectory(dir);  // before the first look at EXITINFO.BBS
  const FoundFile exitinfo = FindDropFile(dir + "EXITINFO.BBS");
  Found f{exitinfo.exists ? Format::kDorinfoPair : Format::kDorinfo, dorinfo.name, exitinfo.name,
          dorinfo.mtime};
  if (exitinfo.exists && exitinfo.mtime < f.mtime) f.mtime = exitinfo.mtime;
  return f;
}

std::string UpperName(const std::string& path) {
  std::string name, ext;
  dos::SplitPath(path, nullptr, &name, &ext);
  return UpperText(name + ext);
}

bool IsDorinfoName(const std::string& upper) {
  return upper.size() > 11 && upper.compare(0, 7, "DORINFO") == 0 &&
         upper.compare(upper.size() - 4, 4, ".DEF") == 0;
}

bool IsDropFileName(const std::string& upper) {
  return upper == "BBSDEV.DRP" || upper == "DOOR32.SYS" || upper == "DOOR.SYS" || upper == "EXITINFO.BBS" ||
         IsDorinfoName(upper);
}

// A file named by the sysop, recognised by its name.
Found NamedFile(const std::string& path, const std::string& dir, int32_t node) {
  const std::string upper = UpperName(path);
  if (upper == "EXITINFO.BBS") {
    if (Door.ReadExitInfo) LockNodeDirectory(dir);
    const FoundFile exitinfo = FindDropFile(path);
    if (!exitinfo.exists) NotFound("Drop file not found: " + HostText(path) + " (EXITINFO.BBS)");
    const FoundFile dorinfo = FindDorinfo(dir, node);
    if (!dorinfo.exists) {
      NotFound("Drop file not found: " + HostText(dir) + DorinfoShown(node) +
               " (beside EXITINFO.BBS)");
    }
    return Found{Format::kDorinfoPair, dorinfo.name, exitinfo.name, dorinfo.mtime};
  }
  const FoundFile file = FindDropFile(path);
  const char* shown = upper == "BBSDEV.DRP"   ? "BBSDEV.DRP"
                      : upper == "DOOR32.SYS" ? "DOOR32.SYS"
                      : upper == "DOOR.SYS"   ? "DOOR.SYS"
                                              : "DORINFOn.DEF";
  if (!file.exists) NotFound("Drop file not found: " + HostText(path) + " (" + shown + ")");
  if (upper == "BBSDEV.DRP") return Found{Format::kBbsdev, file.name, "", file.mtime};
  if (upper == "DOOR32.SYS") return Found{Format::kDoor32, file.name, "", file.mtime};
  if (upper == "DOOR.SYS") return Found{Format::kDoorSys, file.name, "", file.mtime};
  Found f = DorinfoFound(file, dir);
  // DORINFO3.DEF names node 3 (a letter spelling names no node for sure).
  const std::string digits = upper.substr(7, upper.size() - 11);
  int32_t named = 0;
  if (digits.find_first_not_of("0123456789") == std::string::npos && ParseInteger(digits, &named))
    f.node = named;
  return f;
}

// Every drop file in dir.
std::vector<Found> SearchDirectory(const std::string& dir, int32_t node) {
  DebugLog("Looking for drop files in " + dir);
  std::vector<Found> found;
  const FoundFile bbsdev = FindDropFile(dir + "BBSDEV.DRP");
  if (bbsdev.exists) found.push_back(Found{Format::kBbsdev, bbsdev.name, "", bbsdev.mtime});
  const FoundFile dorinfo = FindDorinfo(dir, node);
  if (dorinfo.exists) found.push_back(DorinfoFound(dorinfo, dir));
  const FoundFile door32 = FindDropFile(dir + "DOOR32.SYS");
  if (door32.exists) found.push_back(Found{Format::kDoor32, door32.name, "", door32.mtime});
  const FoundFile door_sys = FindDropFile(dir + "DOOR.SYS");
  if (door_sys.exists) found.push_back(Found{Format::kDoorSys, door_sys.name, "", door_sys.mtime});
  if (found.empty()) {
    NotFound("No drop file in " + HostText(dir) + " (BBSDEV.DRP, " + DorinfoShown(node) +
             ", DOOR32.SYS or DOOR.SYS)");
  }
  for (const Found& f : found) DebugLog("Found " + f.file);
  return found;
}

// Of the files found, the newest; of those written together with it, the
// first in the table's order.
Found Newest(const std::vector<Found>& found) {
  int64_t newest = found.front().mtime;
  for (const Found& f : found)
    if (f.mtime > newest) newest = f.mtime;
  for (const FormatRow& row : kFormats) {
    for (const Found& f : found) {
      if (f.format == row.format && f.mtime >= newest - kWrittenTogether) return f;
    }
  }
  return found.front();
}

// The files written together with a refused one (within the same five
// seconds), which the host meant for this call as well.
std::vector<Found> WrittenWith(const Found& refused, const std::vector<Found>& found) {
  std::vector<Found> with;
  for (const Found& f : found) {
    const int64_t apart = f.mtime > refused.mtime ? f.mtime - refused.mtime : refused.mtime - f.mtime;
    if (f.format != refused.format && apart <= kWrittenTogether) with.push_back(f);
  }
  return with;
}

}  // namespace

std::vector<std::string> DorinfoNodeSpellings(int32_t node) {
  std::vector<std::string> spellings = {IntToText(node)};
  if (node >= 10 && node <= 15) spellings.push_back(std::string(1, "ABCDEF"[node - 10]));
  if (node == 10) spellings.push_back("0");
  return spellings;
}

namespace {

// Reads the chosen file with its format's reader: false with *refusal set
// when the reader refused it.
bool ReadChosen(const Found& chosen, const std::string& dir, const DropFileRequest& request,
                std::string* refusal) {
  const FormatRow& row = RowOf(chosen.format);
  DebugLog("Reading " + chosen.file + " (" + row.shown + ")");
  SetNodeNumber(request.node);
  // The node given to the door wins over what the drop file says of it.
  if (!request.node_given && chosen.node != 0) SetNodeNumber(chosen.node);
  Door.ReadExitInfo = Door.ReadExitInfo && row.exit_info;
  if (!row.read(chosen, dir, refusal)) return false;
  if (request.node_given) SetNodeNumber(request.node);
  return true;
}

}  // namespace

void ReadDropFile(const DropFileRequest& request) {
  const std::string& path = request.path;
  Found chosen;
  std::string dir;
  std::vector<Found> found;
  if (request.bbsdev) {
    // A path the host gives as its BBSDEV.DRP, whatever the file is called.
    dos::SplitPath(path, &dir, nullptr, nullptr);
    const FoundFile file = FindDropFile(path);
    if (!file.exists) NotFound("Drop file not found: " + HostText(path) + " (BBSDEV.DRP)");
    chosen = Found{Format::kBbsdev, file.name, "", file.mtime};
  } else if (dos::IsDirectory(path)) {
    dir = NormalizeDir(path);
    found = SearchDirectory(dir, request.node);
    chosen = Newest(found);
  } else if (IsDropFileName(UpperName(path))) {
    dos::SplitPath(path, &dir, nullptr, nullptr);
    chosen = NamedFile(path, dir, request.node);
  } else if (FileExists(path)) {
    NotFound("Not a drop file: " + HostText(path) +
             " (BBSDEV.DRP, DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or EXITINFO.BBS)");
  } else {
    NormalizeDir(path);  // a directory that cannot be entered: exit code 6
    NotFound("No drop file at " + path);
  }
  const bool exit_info = Door.ReadExitInfo;
  std::string refusal;
  if (!ReadChosen(chosen, dir, request, &refusal)) {
    // A refused file falls back only to a file the host wrote with it, never
    // to one an earlier call left behind.
    const std::vector<Found> with = WrittenWith(chosen, found);
    if (with.empty()) NotFound(refusal);
    SysopNotice("\xFE " + refusal);
    Door.ReadExitInfo = exit_info;
    const Found fallback = Newest(with);
    if (!ReadChosen(fallback, dir, request, &refusal)) NotFound(refusal);
  }
  FinishDropFile();
}
