// Shared pieces of the drop-file readers.
#include "kit/bbs/drop_file_lines.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "platform/dos/files.h"

// The result has exactly count entries even for a short file, so callers index it by line number
// without a bounds check.
std::vector<std::string> ReadLines(dos::TextReader* file, size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  for (size_t i = 0; i < count; ++i)
    lines.push_back(file->Eof() ? std::string() : file->ReadLine(255));
  return lines;
}

int32_t DropNumber(const std::string& line) {
  int32_t value = 0;
  if (!ParseInteger(line, &value)) return 0;
  return value;
}

int16_t DropMinutes(int32_t value) {
  if (value > 32767) return 32767;
  // Negative values wrap too: -1 stays -1, but -40000 becomes 25536.
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

void SplitUserName() {
  const std::string name = Door.UserName;
  size_t blank = name.find(' ');
  std::string first = blank == std::string::npos ? std::string() : name.substr(0, blank);
  // Only the first blank splits, so "Ann Lee Ray" gives "Ann" and " Lee Ray"; a name that starts
  // with a blank is kept whole as both.
  Door.UserFirstName = first.empty() ? name : first;
  Door.UserLastName = blank == std::string::npos ? name : name.substr(blank);
}

void SetDoorSysFixedValues() {
  Door.BbsName = "BBS";
  Door.SysopFirstName = "Sysop";
  Door.SysopLastName = "";
  Door.SysopName = "Sysop";
}

bool SetNodeNumber(int32_t node) {
  // DropNumber turns an unreadable node line into 0, which is refused here, so the node set
  // earlier stays.
  if (node < 1 || node > 999) return false;
  Door.NodeNumber = IntToText(node);
  Door.LineNumber = node < 10 ? "0" + IntToText(node) : IntToText(node);
  return true;
}
