// Fuzz target of catalogue files: any bytes as TAVLIN.DAT, loaded by
// LoadCatalogue and drawn as a menu page for an ANSI caller. Loading never
// fails for a file that exists; the table holds 1 to 99 entries whose names
// and descriptions fit their columns.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/door/door.h"
#include "app/door/menu.h"
#include "app/library/catalogue.h"
#include "app/library/library.h"
#include "kit/bbs/door_state.h"
#include "platform/dos/exit.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/tavlin-catalogue-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  {
    std::ofstream out("TAVLIN.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Door = DoorState();
  Door.AnsiGraphics = true;
  Door.LocalMode = false;
  Door.FossilActive = true;  // the port is open, as after OpenPort
  Door.TimeLeft = 60;
  fossil::FakeDriver& driver = fossil::LoadFakeDriver();
  driver.record_calls = false;
  Config = Configuration();
  Config.MenuHeader = "Fuzz";
  // Nothing of the run before (menu position, local screen) carries over.
  Menu = MenuState();
  pc::ResetConsoleForTests();
  pc::Video().Clear();
  LoadCatalogue("");  // a run-time error here is a finding: the file exists
  const int n = Catalogue.EntryCount;
  if (n < 1 || n > kMaxEntries) abort();
  for (int i = 1; i <= n; ++i) {
    if (Catalogue.EntryName[i].size() > 12 || Catalogue.EntryDescription[i].size() > 65) abort();
  }
  // Every page of the catalogue draws.
  FirstShown = 1;
  do {
    DrawMenuPage();
  } while (FirstShown <= n);
  if (FirstShown != n + 1) abort();
  fossil::LoadDriver(nullptr);
  return 0;
}
