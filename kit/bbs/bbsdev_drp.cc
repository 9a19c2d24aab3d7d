// BBSDEV.DRP, nineteen lines, each trimmed of blanks at both ends:
//   1 format version (1.x)  2 comm type (local, stdio, socket, serial; on
//   other systems winserial, uart, fossil)  3 its parameter (the descriptor
//   for socket and serial)  4 the caller's name (UTF-8)  5 user key (not
//   used)  6, 7 screen width and height  8 ANSI Y/N  9 RIP (not used)
//   10 CTerm version (not used)  11 time of logoff (RFC 3339; empty: no
//   limit)  12 character set the host expects (IANA name)  13 language (not
//   used)  14 BBS software (not used)  15 BBS name  16 sysop  17 access level
//   (sysop, cosysop or a number)  18 node  19 operator-side display Y/N
// The file has no speed: the call reads as a fast line, "38400 BAUD".
#include "kit/bbs/bbsdev_drp.h"

#include <memory>

#include "kit/bbs/drop_file_lines.h"
#include "kit/bbs/logoff_time.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/debug_log.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

// Text the host wrote in UTF-8, as the door's CP437.
std::string FromUtf8(const std::string& text) { return pc::Utf8ToCp437(text); }

// A whole decimal number of at most nine digits, no sign.
bool Decimal(const std::string& text, int32_t* value) {
  if (text.empty() || text.size() > 9) return false;
  int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *value = n;
  return true;
}

bool IsVersion1(const std::string& v) {
  if (v == "1") return true;
  if (v.size() < 3 || v.compare(0, 2, "1.") != 0) return false;
  return v.find_first_not_of("0123456789", 2) == std::string::npos;
}

struct CommRow {
  const char* name;
  DropComm comm;
  bool takes_descriptor;
};
const CommRow kCommTypes[] = {
    {"local", DropComm::kLocal, false},   {"stdio", DropComm::kStdio, false},
    {"socket", DropComm::kTelnet, true},  {"serial", DropComm::kSerial, true},
    {"winserial", DropComm::kOther, false}, {"uart", DropComm::kOther, false},
    {"fossil", DropComm::kOther, false},
};

// The character set a host names (IANA names and aliases, any case).
std::string CharsetOf(const std::string& name, std::vector<std::string>* notes) {
  const std::string lower = LowerText(name);
  if (lower.empty()) return "";
  if (lower == "ibm437" || lower == "cp437" || lower == "437" || lower == "cspc8codepage437")
    return "cp437";
  if (lower == "utf-8" || lower == "utf8" || lower == "csutf8") return "utf8";
  notes->push_back("line 12: character set '" + name + "' is neither IBM437 nor UTF-8: cp437");
  return "cp437";
}

bool YesNo(const std::string& text, int line, std::vector<std::string>* notes, int* value) {
  if (text == "Y") {
    *value = 1;
    return true;
  }
  if (text == "N") {
    *value = 0;
    return true;
  }
  notes->push_back("line " + IntToText(line) + ": '" + text + "' is not Y or N: not used");
  return false;
}

// A field as a refusal quotes it: the refusal reaches the sysop's terminal
// on standard error, so a control byte in the field shows as '?'.
std::string Quoted(const std::string& field) {
  std::string text = field;
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return "'" + text + "'";
}

bool Refuse(BbsdevFault* fault, int line, const std::string& what) {
  fault->line = line;
  fault->what = what;
  return false;
}

}  // namespace

bool ParseBbsdevDrp(const std::vector<std::string>& raw, BbsdevDrp* drp, BbsdevFault* fault) {
  *drp = BbsdevDrp();
  std::vector<std::string> lines;
  for (const std::string& l : raw) lines.push_back(TrimLeft(TrimRight(l)));
  // A byte-order mark, which hosts should not write, is no part of the version.
  if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);
  auto line = [&](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };

  if (lines.empty()) return Refuse(fault, 1, "the file is empty");
  if (!IsVersion1(line(1))) return Refuse(fault, 1, "version " + Quoted(line(1)) + " is not 1.x");
  if (lines.size() < kBbsdevLines) {
    return Refuse(fault, static_cast<int>(lines.size()) + 1,
                  "missing: the file has " + IntToText(static_cast<int32_t>(lines.size())) +
                      " lines of 19");
  }

  const std::string type = LowerText(line(2));
  const CommRow* comm = nullptr;
  for (const CommRow& row : kCommTypes)
    if (type == row.name) comm = &row;
  if (!comm) return Refuse(fault, 2, "unknown comm type " + Quoted(line(2)));
  drp->comm = comm->comm;
  drp->comm_name = type;
  if (comm->takes_descriptor && !Decimal(line(3), &drp->handle)) {
    return Refuse(fault, 3, Quoted(line(3)) + " is not a descriptor number for comm type " + type);
  }

  drp->name = FromUtf8(line(4));
  if (drp->name.empty()) return Refuse(fault, 4, "the caller's name is empty");

  int32_t rows = 0;
  if (Decimal(line(7), &rows) && rows >= 1 && rows <= 255) {
    drp->rows = rows;
  } else if (!line(7).empty()) {
    drp->notes.push_back("line 7: screen height '" + line(7) + "' not used");
  }
  YesNo(line(8), 8, &drp->notes, &drp->ansi);

  if (line(11).empty()) {
    drp->no_time_limit = true;
  } else if (ParseLogoffTime(line(11), &drp->logoff)) {
    drp->logoff_given = true;
  } else {
    drp->notes.push_back("line 11: '" + line(11) + "' is no time of logoff: the default time");
  }
  drp->charset = CharsetOf(line(12), &drp->notes);
  drp->bbs_name = FromUtf8(line(15));
  drp->sysop = FromUtf8(line(16));

  const std::string level = LowerText(line(17));
  int32_t security = 0;
  if (level == "sysop") {
    drp->security = 255;
  } else if (level == "cosysop") {
    drp->security = 254;
  } else if (!level.empty() && ParseInteger(level, &security)) {
    drp->security = security < 0 ? 0 : security > 0xFFFF ? 0xFFFF : security;
  } else {
    drp->notes.push_back("line 17: access level '" + line(17) + "' not used: 0");
  }

  int32_t node = 0;
  if (Decimal(line(18), &node) && node >= 1 && node <= 999) {
    drp->node = node;
  } else {
    drp->notes.push_back("line 18: node '" + line(18) + "' not used");
  }
  int display = 1;
  if (YesNo(line(19), 19, &drp->notes, &display)) drp->no_local_display = display == 0;
  return true;
}

bool ReadBbsdevDrpFile(const std::string& name, std::string* refusal) {
  DebugLog("Reading BBSDEV.DRP");
  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(name);
  std::vector<std::string> lines;
  while (lines.size() < kBbsdevLines && !file->Eof()) lines.push_back(file->ReadLine(255));
  file->Close();

  BbsdevDrp drp;
  BbsdevFault fault;
  if (!ParseBbsdevDrp(lines, &drp, &fault)) {
    *refusal = "BBSDEV.DRP refused: " + name + " line " + IntToText(fault.line) + ": " + fault.what;
    DebugLog(*refusal);
    return false;
  }
  for (const std::string& note : drp.notes) DebugLog("BBSDEV.DRP " + note);

  Door.DropFilePath = name;
  SetDoorSysFixedValues();
  Door.IsRA1 = false;
  if (!drp.bbs_name.empty()) Door.BbsName = drp.bbs_name;
  if (!drp.sysop.empty()) {
    Door.SysopName = drp.sysop;
    const size_t blank = drp.sysop.find(' ');
    Door.SysopFirstName = drp.sysop.substr(0, blank);
    Door.SysopLastName = blank == std::string::npos ? "" : drp.sysop.substr(blank + 1);
  }
  Door.ComPort = 0;
  Door.DropCommType = drp.comm;
  Door.DropCommName = drp.comm_name;
  Door.DropCommHandle = drp.handle;
  Door.LocalMode = drp.comm == DropComm::kLocal;
  Door.BaudText = "38400 BAUD";
  Door.UserName = drp.name;
  SplitUserName();
  Door.UserCity = "";
  if (drp.rows > 0) {
    Door.ScreenLength = static_cast<uint8_t>(drp.rows);
    Door.ScreenLengthGiven = true;
  }
  if (drp.ansi >= 0) Door.AnsiGraphics = drp.ansi == 1;
  Door.SecurityLevel = static_cast<uint16_t>(drp.security < 0 ? 0 : drp.security);
  if (drp.node != 0) SetNodeNumber(drp.node);
  Door.DropCharset = drp.charset;
  Door.DropNoLocalDisplay = drp.no_local_display;
  DebugLog("BBSDEV.DRP comm type " + drp.comm_name + ", handle " + IntToText(drp.handle));

  if (drp.no_time_limit) {
    Door.TimeLeft = 32767;
  } else if (drp.logoff_given) {
    const int32_t minutes = MinutesUntil(drp.logoff, dos::CurrentClock().UtcSeconds());
    if (minutes < 1) {
      DebugLog("BBSDEV.DRP: the time of logoff has passed");
      Door.TimeLeft = 0;
      dos::Halt(2);
    }
    Door.TimeLeft = static_cast<int16_t>(minutes);
  }
  return true;
}
