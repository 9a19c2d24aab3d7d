// The FOSSIL routines of the kit: each builds the interrupt-14h registers,
// makes the call and reads the answer bits. Local mode never touches the port.
#include "kit/terminal/fossil.h"

#include "kit/bbs/door_state.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/int14.h"

namespace {

constexpr uint16_t kNoPort = 0x00FF;
constexpr uint16_t kTransmitTimeout = 0x8000;  // AH bit 7 of the 0x01 answer

// The one register record of the calls. Open and close set only the values
// they name; every other call starts from zero.
fossil::Registers g_regs;

// Ends the door as a transmit time-out and marks the line dead.
[[noreturn]] void TransmitTimedOut() {
  Door.LineStalled = true;
  dos::Halt(7);
}

void Call(uint8_t function, uint16_t port, uint8_t al = 0) {
  g_regs = fossil::Registers();
  g_regs.set_ah(function);
  g_regs.set_al(al);
  g_regs.dx = port;
  fossil::Int14(g_regs);
}

// An init call (0x1C or 0x04) on a port; true when the signature came back.
bool InitCall(uint16_t function, uint16_t port) {
  g_regs.set_ah(static_cast<uint8_t>(function));
  g_regs.bx = 0;
  g_regs.dx = port;
  fossil::Int14(g_regs);
  return g_regs.ax == fossil::kSignature;
}

uint16_t StatusOf(uint8_t port) {
  Call(0x03, port);
  return g_regs.ax;
}

}  // namespace

void FossilInit(uint8_t port) {
  Door.LineStalled = false;
  if (Door.LocalMode) {
    Door.FossilActive = true;
    return;
  }
  Door.FossilInitFunction = 0x1C;
  Door.FossilActive = InitCall(0x1C, kNoPort);
  if (!Door.FossilActive) {
    Door.FossilInitFunction = 0x04;
    Door.FossilActive = InitCall(0x04, kNoPort);
  }
  // The call on the real port decides, whatever the probes answered.
  Door.FossilActive = InitCall(Door.FossilInitFunction, port);
}

void FossilDeinit(uint8_t port) {
  // Never opened (local mode, or no open at all): there is nothing to close,
  // and "function 0 + 1" would be a transmit.
  if (Door.FossilInitFunction == 0x1C || Door.FossilInitFunction == 0x04) {
    g_regs.set_ah(static_cast<uint8_t>(Door.FossilInitFunction + 1));
    g_regs.dx = port;
    fossil::Int14(g_regs);
  }
  Door.FossilActive = false;
}

bool FossilStatus(uint8_t port) { return (StatusOf(port) & fossil::kStatusCharWaiting) != 0; }

uint8_t FossilReceive(uint8_t port) {
  Call(0x02, port);
  return g_regs.al();
}

bool CharWaiting() { return FossilStatus(Door.ComPort); }

bool CarrierPresent() { return (StatusOf(Door.ComPort) & fossil::kStatusCarrier) != 0; }

bool TransmitReady() {
  if (Door.LocalMode) return true;
  return (StatusOf(Door.ComPort) & fossil::kStatusRoom) != 0;
}

void SetFlowControl() { Call(0x0F, Door.ComPort, 0x02); }

namespace {

// Waits for room in the driver, blocking in its poll, at most
// kTransmitRoomWaitMs; a caller who takes nothing for that long ends the door
// as a transmit time-out. The driver's own bound runs from the last byte the
// line took: a driver that says it ran out (in a flush before this wait, say)
// ends the door at once instead of after a second bound.
void WaitForTransmitRoom() {
  dos::Clock& clock = dos::CurrentClock();
  const int64_t deadline = clock.MonotonicMs() + kTransmitRoomWaitMs;
  for (;;) {
    fossil::Driver* driver = fossil::LoadedDriver();
    const int64_t left = deadline - clock.MonotonicMs();
    if (!driver || left <= 0) TransmitTimedOut();  // without a driver room never comes
    driver->WaitForRoom(static_cast<int>(left));
    if (dos::PendingTermination()) dos::Halt(1);
    if (TransmitReady()) return;
    if (driver->OutputTimedOut()) TransmitTimedOut();
  }
}

}  // namespace

void SendChar(uint8_t c) {
  if (Door.LocalMode) return;
  // A port that is not open (no driver answered when it was opened, or it
  // was closed) takes nothing: what is said about it, "Fossil not Found"
  // among it, still shows on the local console.
  if (!Door.FossilActive) return;
  // After a transmit time-out the line is dead: what the exit path still
  // sends (the colour of its notices) is dropped instead of waiting out the
  // bound a second time, so the BBS's files are restored and the door ends.
  if (Door.LineStalled) return;
  // A hang-up or kill from the BBS ends long output at once.
  if (dos::PendingTermination()) dos::Halt(1);
  if (!Door.OutBuffOn && !TransmitReady()) WaitForTransmitRoom();
  Call(0x01, Door.ComPort, c);
  if (g_regs.ax & kTransmitTimeout) TransmitTimedOut();
}

bool OpenPort() {
  FossilInit(Door.ComPort);
  return Door.FossilActive;
}

void ClosePort() { FossilDeinit(Door.ComPort); }
