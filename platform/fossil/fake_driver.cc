// The scripted FOSSIL driver used by tests.
#include "platform/fossil/fake_driver.h"

#include <memory>

#include "platform/dos/clock.h"

namespace fossil {

// Answers driver calls from fields a test sets beforehand and keeps a log of what was asked. Call
// chooses its reply by AH, draining the incoming queue and growing the sent text, and Functions
// later reads the AH values back from the log. LoadFakeDriver gives the object to the loader and
// returns a reference for scripting it.
void FakeDriver::Call(Registers& regs) {
  Registers in = regs;
  switch (regs.ah()) {
    case 0x1C:
      regs.ax = answers_1c ? kSignature : 0x1C00;
      break;
    case 0x04:
      regs.ax = answers_04 ? kSignature : 0x0400;
      break;
    case 0x1D:
    case 0x05:
      break;
    case 0x03: {
      uint16_t ax = 0;
      if (!incoming.empty()) ax |= kStatusCharWaiting;
      if (room) ax |= kStatusRoom;
      if (carrier) ax |= kStatusCarrier;
      regs.ax = ax;
      break;
    }
    case 0x02:
      if (!incoming.empty()) {
        regs.ax = incoming.front();
        incoming.pop_front();
      } else {
        regs.ax = 0;
      }
      break;
    case 0x01:
      sent.push_back(static_cast<char>(regs.al()));
      // The count includes the byte just pushed: with 3, the third byte clears the carrier. A
      // negative value turns this off.
      if (carrier_drops_after >= 0 && static_cast<int>(sent.size()) >= carrier_drops_after) {
        carrier = false;
      }
      regs.ax = transmit_timeout ? 0x8000 : 0x6000;
      break;
    case 0x0F:
      break;
    default:
      break;
  }
  if (record_calls) calls.push_back({in, regs});
}

bool FakeDriver::WaitForRoom(int timeout_ms) {
  if (!room) dos::CurrentClock().Poll(nullptr, 0, timeout_ms);
  return room;
}

std::vector<uint8_t> FakeDriver::Functions() const {
  std::vector<uint8_t> out;
  for (const auto& c : calls) out.push_back(c.in.ah());
  return out;
}

FakeDriver& LoadFakeDriver() {
  auto driver = std::make_unique<FakeDriver>();
  // Taken before the move, which leaves the unique_ptr empty.
  FakeDriver& ref = *driver;
  LoadDriver(std::move(driver));
  return ref;
}

ProbeResult FakeDriver::ProbeCharset(int bound_ms, int late_ms) {
  ++probes;
  probe_bound_ms = bound_ms;
  charset = probe_answer.charset;
  return probe_answer;
}

int FakeDriver::ScreenRows() {
  if (screen_rows.empty()) return 0;
  const int rows = screen_rows.front();
  // The last entry stays, so {25, 50} answers 25, then 50 from then on.
  if (screen_rows.size() > 1) screen_rows.pop_front();
  return rows;
}

}  // namespace fossil
