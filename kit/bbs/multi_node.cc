// Multi-node support: the BBS system directory from RA or QUICK (with its
// one-time warning when neither is set), the caller's line in USERON.BBS,
// the online message file name and its check, and the RAXIT semaphore.
#include "kit/bbs/multi_node.h"

#include <memory>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/output.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/wait.h"

namespace {

constexpr size_t kUseronNameCapacity = 35;

// True when USERON.BBS holds RemoteAccess 1.10 records: its size is not a
// multiple of the 67-byte records (an empty or missing file is).
bool UseronHasLongRecords() {
  return FileSizeOf(BbsSystemDir() + "useron.bbs") % 67 != 0;
}

}  // namespace

std::string BbsSystemDir() {
  // Not cut to a DOS length: a host system directory may be longer.
  std::string dir = dos::GetEnv("RA");
  if (dir.empty()) dir = dos::GetEnv("QUICK");
  if (dir.empty()) {
    // Warned about once: clearing the flags that trigger it.
    if (Door.IsQBBS || Door.IsRA1) {
      LocalPrint(0, 15, 0, "\xFE WARNING!  Environment Variable ");
      if (Door.IsQBBS) LocalPrint(0, 14, 0, "QUICK ");
      if (Door.IsRA1) LocalPrint(0, 14, 0, "RA ");
      LocalPrintLn(0, 15, 0, "is not set.");
      LocalPrintLn(0, 13, 1, "\xFE Multi-Node FUNCTIONs have been disabled!");
      dos::Delay(2000);
      Door.IsRA1 = false;
      Door.IsQBBS = false;
      Door.MultiNode = false;
    }
    dir = ".\\";
  }
  return NormalizeDir(dir);
}

int16_t FindNodeNumber() {
  if (!(Door.IsRA1 || Door.IsQBBS) || !Door.MultiNode) return 1;
  int16_t result = -1;
  const std::string name = BbsSystemDir() + "useron.bbs";
  size_t record_size = 66;
  if (!Door.IsQBBS) {
    Door.UseronRA110 = UseronHasLongRecords();
    record_size = Door.UseronRA110 ? 104 : 67;
  }

  std::unique_ptr<dos::RecordFile> file;
  try {
    file = dos::RecordFile::Open(name, record_size);
  } catch (const dos::RunTimeFault&) {
    return 0;  // no USERON.BBS to be had: line 0, nothing else
  }
  // Every record is read, so the last line the caller is listed on wins. The
  // loop runs over the bytes, not the whole records, so that a partial last
  // record raises the run-time error instead of passing unread.
  const std::string wanted = UpperText(Door.UserName);
  const uint32_t bytes = FileSizeOf(name);
  std::vector<uint8_t> record(record_size);
  int16_t number = 1;
  for (uint32_t read = 0; read < bytes; read += static_cast<uint32_t>(record_size), ++number) {
    file->Read(record.data());
    if (UpperText(GetText(record.data(), 0, kUseronNameCapacity)) == wanted) result = number;
  }
  file->Close();
  return result;
}

void AssignOnlineMessageName() {
  // The system directory and the line number are asked for afresh for every
  // name, in this order: the first BbsSystemDir call may switch multi-node
  // off, and the line number then reads as 1.
  if (Door.IsRA1 && Door.MultiNode) {
    Door.UseronRA110 = UseronHasLongRecords();
    std::string dir = BbsSystemDir();
    Door.OnlineMessageName = dir + "node0" + IntToText(FindNodeNumber()) + ".ra";
    if (Door.UseronRA110) {
      if (!Door.SemaphoreDir.empty()) {
        Door.OnlineMessageName = Door.SemaphoreDir + "node" + IntToText(FindNodeNumber()) + ".ra";
      } else {
        dir = BbsSystemDir();
        Door.OnlineMessageName = dir + "node" + IntToText(FindNodeNumber()) + ".ra";
      }
    }
  }
  if (Door.IsQBBS && Door.MultiNode) {
    std::string dir = BbsSystemDir();
    Door.OnlineMessageName = dir + "node0" + IntToText(FindNodeNumber()) + ".dat";
  }
}

void NodeMessageCheck() {
  Door.NodeMessageWaiting = (Door.IsRA1 || Door.IsQBBS) && FileExists(Door.OnlineMessageName);
}

void RaxitCheck() {
  if (!(Door.IsRA1 && Door.CheckRaxit)) return;
  const std::string& line = Door.LineNumber;
  std::string digits = line;
  if (!line.empty() && line[0] == '0') digits = line.substr(1, 1);
  const std::string name = Door.SemaphoreDir + "RAXIT" + digits + ".*";
  if (FileExists(name)) dos::Halt(8);
}
