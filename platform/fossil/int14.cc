// The interrupt-14h call and the choice of driver. The loaded driver's input
// descriptor is registered with the door's waits (kept in step when the
// driver opens a line or loses it), and its output is flushed before every
// blocking wait.
#include "platform/fossil/int14.h"

#include <string>

#include "platform/dos/env.h"
#include "platform/dos/wait.h"
#include "platform/fossil/fd_driver.h"

namespace fossil {
namespace {

std::unique_ptr<Driver> g_driver;
int g_source_id = -1;
int g_source_fd = -1;
int g_hook_id = -1;

void Unregister() {
  if (g_source_id >= 0) dos::RemoveWaitSource(g_source_id);
  if (g_hook_id >= 0) dos::RemoveBeforeBlockHook(g_hook_id);
  g_source_id = g_hook_id = -1;
  g_source_fd = -1;
}

void RegisterSource() {
  Driver* d = g_driver.get();
  if (g_source_id >= 0) dos::RemoveWaitSource(g_source_id);
  g_source_fd = d->InputFd();
  // What the carrier look reads ahead stays buffered for the key reads.
  g_source_id = dos::AddWaitSource({g_source_fd, [d] { return d->InputBuffered(); },
                                    [d] { d->LineHungUp(); }, [d] { return d->CarrierLookMs(); },
                                    [d] { return d->CarrierGone(); }});
}

// A driver's descriptor changes when it opens its line or hangs up (it then
// answers -1, so the waits stop waking on a dead line).
void SyncSource() {
  if (g_driver && g_driver->InputFd() != g_source_fd) RegisterSource();
}

// "N" as a descriptor number; -1 when it is not one.
int ParseFd(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

void Int14(Registers& regs) {
  if (!g_driver) {
    // Nothing is there: no signature, no character, no carrier, no room.
    // (Left as it was, AX would still hold the function number, and 0x03 in
    // AH reads as "character waiting" with a NUL to receive.)
    regs.ax = 0;
    return;
  }
  g_driver->Call(regs);
  SyncSource();
}

void LoadDriver(std::unique_ptr<Driver> driver) {
  if (g_driver) g_driver->Flush();
  Unregister();
  g_driver = std::move(driver);
  if (!g_driver) return;
  RegisterSource();
  g_hook_id = dos::AddBeforeBlockHook([] {
    if (!g_driver) return;
    g_driver->Flush();
    SyncSource();
  });
}

Driver* LoadedDriver() { return g_driver.get(); }

std::unique_ptr<Driver> DriverNamed(const std::string& name) {
  if (name == "stdio") return MakeStdioDriver();
  if (name == "serial") return MakeSerialDriver();
  if (name.compare(0, 4, "tcp:") == 0) return MakeConnectDriver(name.substr(4));
  const int fd = DescriptorNamed(name);
  if (fd < 0) return nullptr;
  if (name.compare(0, 7, "socket:") == 0) return MakeSocketDriver(fd);
  return MakeTelnetDriver(fd);
}

int DescriptorNamed(const std::string& name) {
  if (name.compare(0, 7, "socket:") != 0 && name.compare(0, 7, "telnet:") != 0) return -1;
  return ParseFd(name.substr(7));
}

void LoadDriverFromEnvironment() {
  LoadDriver(DriverNamed(dos::GetEnv("VX_FOSSIL")));
}

void FlushDriver() {
  if (!g_driver) return;
  g_driver->Flush();
  SyncSource();
}

void SetCallerCharset(Charset charset) {
  if (g_driver) g_driver->SetCharset(charset);
}

ProbeResult ProbeCallerCharset(int bound_ms, int late_ms) {
  if (!g_driver) return {};
  ProbeResult result = g_driver->ProbeCharset(bound_ms, late_ms);
  SyncSource();
  return result;
}

int CallerScreenRows() {
  return g_driver ? g_driver->ScreenRows() : 0;
}

}  // namespace fossil
