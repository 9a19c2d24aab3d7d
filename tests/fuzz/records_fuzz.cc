// Fuzz target of the binary record readers: any bytes as EXITINFO.BBS read
// (and converted, at the two foreign sizes) by GetDorinfo and put back by
// the exit handler, or as USERON.BBS searched by FindNodeNumber (the first
// input byte chooses). Besides never crashing, the BBS must get its file
// back in the size it wrote, with no saved copy left behind.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/multi_node.h"
#include "kit/bbs/shutdown.h"
#include "platform/dos/exit.h"
#include "platform/pc/local_display.h"

namespace {

constexpr size_t kMaxInput = 4096;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

long SizeOf(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/tavlin-records-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  const std::string dorinfo =
      "BBS\r\nA\r\nB\r\nCOM0\r\n2400\r\n\r\nJOHN\r\nSMITH\r\nX\r\n1\r\n1\r\n9\r\n";
  WriteFile("DORINFO1.DEF", reinterpret_cast<const uint8_t*>(dorinfo.data()), dorinfo.size());
  setenv("RA", tmpl, 1);
}

void ExitInfoRun(const uint8_t* data, size_t size) {
  unlink("exitinfo.RA0");
  unlink("exitinfo.qck");
  WriteFile("EXITINFO.BBS", data, size);
  Door = DoorState();
  Door.ShowSysopInfo = false;
  try {
    GetDorinfo("1", "");
  } catch (const dos::HaltRequest&) {
  } catch (const dos::RunTimeFault&) {
  }
  KitExitHandler();
  if (SizeOf("EXITINFO.BBS") != static_cast<long>(size)) abort();
  if (SizeOf("exitinfo.RA0") >= 0 || SizeOf("exitinfo.qck") >= 0)
    abort();  // the names the conversions give
}

void UseronRun(const uint8_t* data, size_t size) {
  WriteFile("USERON.BBS", data, size);
  Door = DoorState();
  Door.IsRA1 = !(size & 1);
  Door.IsQBBS = size & 1;
  Door.MultiNode = true;
  Door.UserName = "John Smith";
  try {
    int16_t line = FindNodeNumber();
    if (line < -1) abort();
    AssignOnlineMessageName();
  } catch (const dos::RunTimeFault&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  SetUpOnce();
  if (data[0] & 1) {
    UseronRun(data + 1, size - 1);
  } else {
    ExitInfoRun(data + 1, size - 1);
  }
  return 0;
}
