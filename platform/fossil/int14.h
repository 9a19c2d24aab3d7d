// The interrupt-14h call: the kit builds the registers and reads the answer
// bits; Int14 hands the call to the driver that is loaded (none, stdio,
// socket, telnet, serial, or a scripted fake in tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fossil/charset.h"

namespace fossil {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

// Status bits of function 0x03.
constexpr uint16_t kStatusCharWaiting = 0x0100;  // AH bit 0
constexpr uint16_t kStatusRoom = 0x2000;         // AH bit 5
constexpr uint16_t kStatusCarrier = 0x0080;      // AL bit 7
constexpr uint16_t kSignature = 0x1954;

class Driver {
 public:
  virtual ~Driver() = default;
  // Serves one call: AH is the function, DX the port.
  virtual void Call(Registers& regs) = 0;
  // Writes out buffered output (before blocking waits and at exit).
  virtual void Flush() {}
  // Descriptor the door's waits poll for caller input (-1: none).
  virtual int InputFd() const { return -1; }
  // True when received bytes are already buffered in user space.
  virtual bool InputBuffered() const { return false; }
  // A wait saw the input descriptor's other side gone (see dos::LineClosed):
  // the carrier is lost from now on, whatever is still queued on the line.
  virtual void LineHungUp() {}
  // Blocks (in poll) until the driver has room for another character or
  // timeout_ms passes; answers whether there is room. Never spins.
  virtual bool WaitForRoom(int timeout_ms) { return true; }
  // True when output has waited the driver's whole write bound since the
  // line last took a byte of it (whichever wait was running): the caller has
  // stopped reading, and waiting on would only add to the bound.
  virtual bool OutputTimedOut() { return false; }
  // How often a wait must look at the carrier when its loss wakes no poll
  // (a modem line whose DCD is watched by hand); -1: a hang-up wakes the wait.
  virtual int CarrierLookMs() const { return -1; }
  // That look: the carrier status asked afresh (0x03); true when it is gone.
  virtual bool CarrierGone() {
    Registers regs;
    regs.ax = 0x0300;
    Call(regs);
    return (regs.ax & kStatusCarrier) == 0;
  }
  // The host descriptors the caller's line is on (none before a line is
  // opened), so that the local display never takes one of them.
  virtual std::vector<int> LineFds() const { return {}; }
  // Why the line could not be set up when the port was opened (a
  // connect-back that found nobody); empty when nothing went wrong.
  virtual std::string Problem() const { return ""; }
  // The caller's character set: what the door sends as text is translated
  // and what the caller types decoded (drivers without a host line ignore it).
  virtual void SetCharset(Charset charset) {}
  // Asks the caller's terminal (see kProbeBytes) and waits at most bound_ms
  // for its answer; keys typed meanwhile are kept. Without an answer a report
  // that comes within late_ms after the bound is swallowed. Also sets the
  // character set found.
  virtual ProbeResult ProbeCharset(int bound_ms, int late_ms) { return {}; }
  // The caller's screen rows as the line reports them; 0 when unknown.
  virtual int ScreenRows() { return 0; }
};

void Int14(Registers& regs);

// Loads a driver (replacing and flushing the previous one). nullptr unloads.
void LoadDriver(std::unique_ptr<Driver> driver);
Driver* LoadedDriver();

// Loads the driver VX_FOSSIL names: unset = none, "stdio", "socket:N",
// "telnet:N", "serial", "tcp:ADDRESS". An unknown value loads none.
void LoadDriverFromEnvironment();
// The driver a VX_FOSSIL value names; nullptr for an unknown value or a
// line that cannot be set up.
std::unique_ptr<Driver> DriverNamed(const std::string& name);
// The descriptor a "socket:N" or "telnet:N" value names; -1 otherwise.
int DescriptorNamed(const std::string& name);

// Flushes the loaded driver's output (no-op without one).
void FlushDriver();

// The caller's character set and screen size on the loaded driver (no-ops,
// cp437 and 0 without one).
void SetCallerCharset(Charset charset);
ProbeResult ProbeCallerCharset(int bound_ms, int late_ms);
int CallerScreenRows();

}  // namespace fossil
