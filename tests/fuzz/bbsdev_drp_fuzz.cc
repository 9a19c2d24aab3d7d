// Fuzz target of the BBSDEV.DRP reader: any bytes as BBSDEV.DRP, read through
// the drop-file choice as --dropfile names it. The reader may refuse the file
// (exit code 4), end the door on a passed time of logoff (2) or with a
// run-time error, but must never crash; a file it takes fills every text
// within its field, is a local call only for comm type local, and leaves the
// node within 1..999 and the minutes within 1..32767.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file_choice.h"
#include "platform/dos/exit.h"
#include "platform/pc/local_display.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/tavlin-bbsdev-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  {
    std::ofstream out("BBSDEV.DRP", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Door = DoorState();
  Door.ShowSysopInfo = false;
  DropFileRequest request;
  request.path = "BBSDEV.DRP";
  try {
    ReadDropFile(request);
  } catch (const dos::HaltRequest& h) {
    if (h.code != 2 && h.code != 4) abort();
    return 0;
  } catch (const dos::RunTimeFault&) {
    return 0;
  }
  if (Door.UserName.empty() || Door.UserName.size() > 35 || Door.UserFirstName.size() > 35 ||
      Door.UserLastName.size() > 35 || Door.BbsName.empty() || Door.BbsName.size() > 255 ||
      Door.SysopName.size() > 35 || !Door.UserCity.empty() || Door.BaudText != "38400 BAUD")
    abort();
  if (Door.LocalMode != (Door.DropCommType == DropComm::kLocal)) abort();
  if (Door.DropCommType == DropComm::kUnknown) abort();
  if ((Door.DropCommType == DropComm::kTelnet || Door.DropCommType == DropComm::kSerial) &&
      Door.DropCommHandle < 0)
    abort();
  if (Door.DropCharset != "" && Door.DropCharset != "cp437" && Door.DropCharset != "utf8") abort();
  if (Door.TimeLeft < 1) abort();
  const int node = std::stoi(Door.NodeNumber.str());
  if (node < 1 || node > 999 || Door.LineNumber.size() < 2) abort();
  if (Door.ReadExitInfo) abort();  // BBSDEV.DRP never reads EXITINFO.BBS
  return 0;
}
