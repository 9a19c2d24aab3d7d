// Fuzz target of TAVLIN.CFG: any bytes as the configuration file, read by
// ReadConfiguration. It may end the door with run-time error 106 (a bad
// number), but must never crash, and every path and header it keeps must
// fit its 128 characters.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/library/config.h"
#include "app/library/library.h"
#include "kit/bbs/door_state.h"
#include "platform/dos/exit.h"
#include "platform/pc/local_display.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/tavlin-config-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  {
    std::ofstream out("TAVLIN.CFG", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Door = DoorState();
  Config = Configuration();
  try {
    const bool complete = ReadConfiguration();
    if (complete != (!Config.CataloguePath.empty() && !Config.TextPath.empty())) abort();
    if (Config.MenuHeader.empty()) abort();  // the default header fills an empty one
  } catch (const dos::RunTimeFault& f) {
    if (f.number != 106) abort();  // the file exists: only a bad number may fail
  }
  if (Config.DorinfoPath.size() > 128 || Config.CataloguePath.size() > 128 ||
      Config.TextPath.size() > 128 || Config.MenuHeader.size() > 128) {
    abort();
  }
  return 0;
}
