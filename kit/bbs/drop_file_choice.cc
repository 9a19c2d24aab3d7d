// The choice of the drop file: a named file by its name (case-blind), or in
// a directory the newest of the formats in the table's order, and the one
// reader each format has.
#include "kit/bbs/drop_file_choice.h"

#include "kit/bbs/door32_sys.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file_lines.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/drop_names.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/node_lock.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/debug_log.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

enum class Format { kDorinfoPair, kDoor32, kDoorSys, kDorinfo };

// A drop file found: its format, its name on disk, EXITINFO.BBS beside a
// DORINFO file of the pair, and when it was written.
struct Found {
  Format format;
  std::string file;
  std::string exitinfo;
  int64_t mtime = 0;
  int32_t node = 0;  // the node a named DORINFO file's name gives; 0: none
};

void ReadDorinfoPair(const Found& f, const std::string& dir) {
  ReadDorinfoFile(f.file, f.exitinfo, dir);
}
void ReadDorinfoAlone(const Found& f, const std::string& dir) {
  ReadDorinfoFile(f.file, std::string(), dir);
}
void ReadDoor32(const Found& f, const std::string&) {
  ReadDoor32SysFile(f.file);
}
void ReadDoorSys(const Found& f, const std::string&) {
  ReadDoorSysFile(f.file);
}

// The formats in the order files written together are taken in, what the
// door reads of each (only the pair has EXITINFO.BBS), and its reader.
struct FormatRow {
  Format format;
  const char* shown;
  bool exit_info;
  void (*read)(const Found&, const std::string& dir);
};
const FormatRow kFormats[] = {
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
  return upper == "DOOR32.SYS" || upper == "DOOR.SYS" || upper == "EXITINFO.BBS" ||
         IsDorinfoName(upper);
}

// A file named by the sysop, recognised by its name.
Found NamedFile(const std::string& path, const std::string& dir, int32_t node) {
  const std::string upper = UpperName(path);
  if (upper == "EXITINFO.BBS") {
    if (Door.ReadExitInfo) LockNodeDirectory(dir);
    const FoundFile exitinfo = FindDropFile(path);
    if (!exitinfo.exists) NotFound("Drop file not found: " + path + " (EXITINFO.BBS)");
    const FoundFile dorinfo = FindDorinfo(dir, node);
    if (!dorinfo.exists) {
      NotFound("Drop file not found: " + dir + DorinfoShown(node) + " (beside EXITINFO.BBS)");
    }
    return Found{Format::kDorinfoPair, dorinfo.name, exitinfo.name, dorinfo.mtime};
  }
  const FoundFile file = FindDropFile(path);
  const char* shown = upper == "DOOR32.SYS" ? "DOOR32.SYS"
                      : upper == "DOOR.SYS" ? "DOOR.SYS"
                                            : "DORINFOn.DEF";
  if (!file.exists) NotFound("Drop file not found: " + path + " (" + shown + ")");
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

// The newest drop file in dir; of those written together, the first in the
// table's order.
Found SearchDirectory(const std::string& dir, int32_t node) {
  DebugLog("Looking for drop files in " + dir);
  std::vector<Found> found;
  const FoundFile dorinfo = FindDorinfo(dir, node);
  if (dorinfo.exists) found.push_back(DorinfoFound(dorinfo, dir));
  const FoundFile door32 = FindDropFile(dir + "DOOR32.SYS");
  if (door32.exists) found.push_back(Found{Format::kDoor32, door32.name, "", door32.mtime});
  const FoundFile door_sys = FindDropFile(dir + "DOOR.SYS");
  if (door_sys.exists) found.push_back(Found{Format::kDoorSys, door_sys.name, "", door_sys.mtime});
  if (found.empty()) {
    NotFound("No drop file in " + dir + " (" + DorinfoShown(node) + ", DOOR32.SYS or DOOR.SYS)");
  }
  int64_t newest = found.front().mtime;
  for (const Found& f : found) {
    DebugLog("Found " + f.file);
    if (f.mtime > newest) newest = f.mtime;
  }
  for (const FormatRow& row : kFormats) {
    for (const Found& f : found) {
      if (f.format == row.format && f.mtime >= newest - kWrittenTogether) return f;
    }
  }
  return found.front();
}

}  // namespace

std::vector<std::string> DorinfoNodeSpellings(int32_t node) {
  std::vector<std::string> spellings = {IntToText(node)};
  if (node >= 10 && node <= 15) spellings.push_back(std::string(1, "ABCDEF"[node - 10]));
  if (node == 10) spellings.push_back("0");
  return spellings;
}

void ReadDropFile(const DropFileRequest& request) {
  const std::string& path = request.path;
  Found chosen;
  std::string dir;
  if (dos::IsDirectory(path)) {
    dir = NormalizeDir(path);
    chosen = SearchDirectory(dir, request.node);
  } else if (IsDropFileName(UpperName(path))) {
    dos::SplitPath(path, &dir, nullptr, nullptr);
    chosen = NamedFile(path, dir, request.node);
  } else if (FileExists(path)) {
    NotFound("Not a drop file: " + path + " (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or EXITINFO.BBS)");
  } else {
    NormalizeDir(path);  // a directory that cannot be entered: exit code 6
    NotFound("No drop file at " + path);
  }
  const FormatRow& row = RowOf(chosen.format);
  DebugLog("Reading " + chosen.file + " (" + row.shown + ")");
  Door.ReadExitInfo = Door.ReadExitInfo && row.exit_info;
  SetNodeNumber(request.node);
  // The node given to the door wins over what the drop file says of it.
  if (!request.node_given && chosen.node != 0) SetNodeNumber(chosen.node);
  row.read(chosen, dir);
  if (request.node_given) SetNodeNumber(request.node);
  FinishDropFile();
}
