// The drop-file reader GetDorinfo: DORINFOn.DEF with EXITINFO.BBS (converting
// a foreign EXITINFO.BBS to the 1.xx layout first), or DOOR.SYS in its
// GAP/PCBoard or RemoteAccess style; then the common end that names the
// online message file and prepares the status lines.
#include "kit/bbs/drop_files.h"

#include <algorithm>
#include <vector>

#include "kit/bbs/conversions.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file_lines.h"
#include "kit/bbs/drop_names.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/multi_node.h"
#include "kit/bbs/node_lock.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/status_line.h"
#include "kit/console/sysop_info.h"
#include "kit/terminal/debug_log.h"
#include "platform/dos/errors.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

int32_t Number(const std::string& line) {
  return DropNumber(line);
}

bool Contains(const std::string& line, const char* what) {
  return line.find(what) != std::string::npos;
}

// The port line rule shared by DORINFO line 4 ("COMn") and GAP DOOR.SYS line
// 1 ("COMn:"): COM0 is local, COM1..COM4 a port, first match wins, nothing
// else changes anything.
void ApplyPortLine(const std::string& line, const std::string& suffix) {
  if (Contains(line, ("COM0" + suffix).c_str())) {
    Door.LocalMode = true;
    return;
  }
  for (int n = 1; n <= 4; ++n) {
    if (Contains(line, ("COM" + std::to_string(n) + suffix).c_str())) {
      Door.LocalMode = false;
      Door.ComPort = static_cast<uint8_t>(n - 1);
      return;
    }
  }
}

std::string FullName(const std::string& first, const std::string& last) {
  return ProperCase(last.empty() ? first : first + " " + last);
}

void ReadGapDoorSys(const std::string& line1, dos::TextReader* file) {
  DebugLog("Door.Sys is a GAP/PCBoard Style");
  // Lines 1-21, and line 26, the caller's record number in the BBS's user
  // file (the usage log's caller when names are kept out of it); a shorter
  // file reads as empty lines there.
  std::vector<std::string> lines = ReadLines(file, 25);
  lines.insert(lines.begin(), line1);  // lines[0] is line 1
  auto line = [&](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };
  SetDoorSysFixedValues();
  const std::string record_line = TrimLeft(TrimRight(line(26)));
  int32_t record = -1;
  Door.UserRecord = !record_line.empty() && ParseInteger(record_line, &record) && record >= 0
                        ? IntToText(record)
                        : std::string();
  ApplyPortLine(line(1), ":");
  Door.BaudText = line(5) + " BAUD,N,8,1";
  Door.UserName = ProperCase(line(10));
  SplitUserName();
  Door.UserCity = line(11);
  Door.SecurityLevel = static_cast<uint16_t>(Number(line(15)));
  Door.TimeLeft = DropMinutes(Number(line(19)));
  Door.AnsiGraphics = line(20) == "G" || line(20) == "GR";
  // The node line and the page length, which the help door's own drop files
  // did not give: a length of 1 to 255 lines is the screen length.
  SetNodeNumber(Number(line(4)));
  const int32_t page = Number(line(21));
  if (page >= 1 && page <= 255) {
    Door.ScreenLength = static_cast<uint8_t>(page);
    Door.ScreenLengthGiven = true;
  }
}

void ReadRaDoorSys(const std::string& line1, dos::TextReader* file) {
  DebugLog("Door.Sys is RemoteAccess Style");
  std::vector<std::string> lines = ReadLines(file, 5);
  lines.insert(lines.begin(), line1);
  SetDoorSysFixedValues();
  Door.UserCity = "Unknown";
  Door.SecurityLevel = 0;
  Door.UserName = ProperCase(lines[0]);
  SplitUserName();
  // Line 2 counts the ports from 1 (0 = a local call), the same ports the
  // other drop files name as COM1..COM4: a caller on port 1 is on COM1, the
  // FOSSIL port 0, and is a remote call whose carrier is watched.
  const uint8_t port = static_cast<uint8_t>(Number(lines[1]));
  if (port == 0) {
    Door.LocalMode = true;
  } else {
    Door.LocalMode = false;
    Door.ComPort = static_cast<uint8_t>(port - 1);
  }
  Door.BaudText = lines[2] + " BAUD,N,8,1";
  Door.TimeLeft = DropMinutes(Number(lines[3]));
  Door.AnsiGraphics = lines[4] == "G";
}

void ReadDoorSys(std::string directory) {
  std::string name = "door.sys";
  if (!directory.empty()) {
    directory = NormalizeDir(directory);
    name = directory + name;
    DebugLog("Looking for " + name);
  }
  const FoundFile found = FindDropFile(name);
  if (!found.exists) {
    DebugLog("Could not find " + name);
    dos::Halt(5);
  }
  ReadDoorSysFile(found.name);
}

void ReadExitInfoFile(const std::string& name) {
  std::string directory;
  dos::SplitPath(name, &directory, nullptr, nullptr);
  LockNodeDirectory(directory);
  DebugLog("Searching for " + name);
  const FoundFile found = FindDropFile(name);
  if (!found.exists) {
    DebugLog("Could not find " + name);
    dos::Halt(5);
  }
  ReadExitInfoRecord(found.name);
}

void ReadDorinfo(const std::string& node, std::string directory) {
  Door.IsRA1 = true;
  std::string name =
      Door.FixedDorinfoName ? std::string("dorinfo1.def") : "dorinfo" + node + ".def";
  std::string exitinfo = "exitinfo.bbs";
  std::string bbs_directory;
  if (!directory.empty()) {
    directory = NormalizeDir(directory);
    bbs_directory = directory;
    name = bbs_directory + name;
    exitinfo = bbs_directory + "exitinfo.bbs";
  }

  DebugLog("Searching For " + name);
  const FoundFile found = FindDropFile(name);
  if (!found.exists) {
    DebugLog("Could not find " + name);
    dos::Halt(4);
  }
  ReadDorinfoFile(found.name, exitinfo, bbs_directory);
}

}  // namespace

void ReadDoorSysFile(const std::string& name) {
  Door.DropFilePath = name;
  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(name);
  const std::string line1 = file->ReadLine(255);
  if (line1.size() >= 5 && line1[4] == ':') {
    ReadGapDoorSys(line1, file.get());
  } else {
    ReadRaDoorSys(line1, file.get());
  }
  file->Close();
  DebugLog("Succesfully read Door.Sys");
}

void ReadExitInfoRecord(const std::string& name) {
  Door.ExitInfoPath = name;
  // One read-only look decides the layout and gives the record: the size is
  // that of the file whose bytes were read, and a 1.xx record, which this
  // call never writes, needs no write access (a record of mode 0444, a
  // read-only mount). The owner, group and mode found are given to every
  // replacement of a foreign layout.
  dos::FileHead head = dos::ReadFileHead(name, kExitInfoSize);
  Door.ExitInfoOwner = head.owner;
  if (head.size == kRa004Size) {
    ConvertRa004BytesToRa(name, head.bytes);
  } else if (head.size == kQbbsSize) {
    ConvertQbbsBytesToRa(name, head.bytes);
  }

  DebugLog("Reading EXITINFO.BBS");
  // After a conversion the record is the file just written, read again.
  if (Door.IsRA004 || Door.IsQBBS) head = dos::ReadFileHead(name, kExitInfoSize);
  if (head.bytes.size() < kExitInfoSize) DOS_RUN_ERROR(dos::kErrReadPastEof);
  ExitInfo record;
  std::copy(head.bytes.begin(), head.bytes.end(), record.bytes);
  Door.ExitInfoRecord = record;
  for (int set = 1; set <= 4; ++set) Door.UserFlags[set] = FlagsToString(FlagByteOf(record, set));
  const uint16_t screen = ScreenLengthOf(record);
  if (screen > 0) {
    Door.ScreenLength = static_cast<uint8_t>(screen & 0xFF);
    Door.ScreenLengthGiven = true;
  }
}

void ReadDorinfoFile(const std::string& name, const std::string& exitinfo,
                     const std::string& bbs_directory) {
  Door.IsRA1 = true;
  Door.BbsDirectory = bbs_directory;
  Door.DropFilePath = name;
  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(name);
  DebugLog("Reading Dorinfo");
  std::vector<std::string> lines = ReadLines(file.get(), 12);
  file->Close();
  for (std::string& l : lines) l = TrimLeft(TrimRight(l));
  auto line = [&](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };

  if (Door.ReadExitInfo) ReadExitInfoFile(exitinfo);

  Door.BbsName = UpperText(line(1));
  Door.SysopFirstName = line(2);
  Door.SysopLastName = line(3);
  Door.SysopName = FullName(line(2), line(3));
  ApplyPortLine(line(4), "");
  Door.BaudText = line(5);
  Door.UserFirstName = line(7);
  Door.UserLastName = line(8);
  Door.UserName = FullName(line(7), line(8));
  Door.UserCity = line(9);
  Door.AnsiGraphics = line(10) != "0";
  Door.SecurityLevel = static_cast<uint16_t>(Number(line(11)));
  Door.TimeLeft = DropMinutes(Number(line(12)));
}

void FinishDropFile() {
  if (Door.StatusLineOn) UpdateStatusLine();
  if (Door.IsRA1) DebugLog("Assigning Online Message Name for RA 1.xx");
  if (Door.IsQBBS) DebugLog("Assigning Online Message Name for QBBS 2.75");
  Door.OnlineMessageName = "";
  if (Door.MultiNode) AssignOnlineMessageName();
  if (Door.IsQBBS || Door.IsRA1) DebugLog("Message name = " + Door.OnlineMessageName);
  DebugLog("GetDorinfo completed successfully!");
  if (Door.ShowSysopInfo && Door.ReadExitInfo) SysopInfoScreen();
  BuildStatusTexts();
}

void GetDorinfo(const std::string& node, const std::string& directory) {
  // The directory is used whole: a host path may pass 255 characters.
  if (Door.UseDoorSys) {
    ReadDoorSys(directory);
  } else {
    ReadDorinfo(node.substr(0, 2), directory);
  }

  FinishDropFile();
}
