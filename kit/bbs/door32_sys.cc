// DOOR32.SYS, eleven lines, each trimmed of blanks at both ends:
//   1 comm type (0 local, 1 serial, 2 telnet)  2 comm or socket handle
//   3 baud rate  4 BBS name  5 user record number (the usage log's
//   caller when names are kept out of it)  6 real name
//   7 alias  8 security level  9 minutes left  10 emulation (0 ASCII,
//   1 ANSI, 2 AVATAR, 3 RIP, 4 MaxGfx)  11 node number
// The caller's name is the alias, the real name when the alias is empty;
// there is no city and no sysop name. A damaged line (empty, not a number,
// a number too long for its field) has one outcome each:
//   comm type: unknown, and the call is remote (never a silent local call);
//   handle: none (-1);  BBS name: "BBS";  security: 0;
//   minutes: the kit's default stays (above 32767: 32767);  emulation: no ANSI;
//   node: the node the door was started with stays.
#include "kit/bbs/door32_sys.h"

#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file_lines.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/debug_log.h"
#include "platform/dos/files.h"

namespace {

constexpr size_t kDoor32Lines = 11;

// A number that converts whole; false for an empty line, other text, or a
// number beyond 32 bits.
bool Whole(const std::string& line, int32_t* value) {
  return !line.empty() && ParseInteger(line, value);
}

void ApplyCommType(const std::string& line) {
  int32_t type = -1;
  if (!Whole(line, &type)) type = -1;
  Door.ComPort = 0;
  switch (type) {
    case 0:
      Door.DropCommType = DropComm::kLocal;
      Door.LocalMode = true;
      return;
    case 1:
      Door.DropCommType = DropComm::kSerial;
      break;
    case 2:
      Door.DropCommType = DropComm::kTelnet;
      break;
    default:
      Door.DropCommType = DropComm::kUnknown;
      break;
  }
  Door.LocalMode = false;
}

}  // namespace

void ReadDoor32SysFile(const std::string& name) {
  Door.DropFilePath = name;
  DebugLog("Reading Door32.Sys");
  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(name);
  std::vector<std::string> lines = ReadLines(file.get(), kDoor32Lines);
  file->Close();
  for (std::string& l : lines) l = TrimLeft(TrimRight(l));
  auto line = [&](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };

  SetDoorSysFixedValues();
  Door.IsRA1 = false;
  ApplyCommType(line(1));
  int32_t handle = -1;
  Door.DropCommHandle = Whole(line(2), &handle) && handle >= 0 ? handle : -1;
  Door.BaudText = line(3) + " BAUD,N,8,1";
  if (!line(4).empty()) Door.BbsName = line(4);
  int32_t record = 0;
  Door.UserRecord = Whole(line(5), &record) && record >= 0 ? IntToText(record) : std::string();
  Door.UserName = line(7).empty() ? line(6) : line(7);
  SplitUserName();
  Door.UserCity = "";
  Door.SecurityLevel = static_cast<uint16_t>(DropNumber(line(8)));
  int32_t minutes = 0;
  if (Whole(line(9), &minutes)) {
    Door.TimeLeft = DropMinutes(minutes);
  }
  int32_t emulation = 0;
  Door.AnsiGraphics = Whole(line(10), &emulation) && emulation >= 1;
  int32_t node = 0;
  if (Whole(line(11), &node)) SetNodeNumber(node);
  DebugLog("Door32.Sys comm type " + line(1) + ", handle " + IntToText(Door.DropCommHandle));
}
