// A scripted FOSSIL driver for tests: it records every call and answers from
// a script (bytes that arrive from the caller, carrier, room, which init
// functions answer with the signature).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/fossil/int14.h"

namespace fossil {

class FakeDriver : public Driver {
 public:
  struct CallRecord {
    Registers in;
    Registers out;
  };

  void Call(Registers& regs) override;
  bool InputBuffered() const override { return !incoming.empty(); }
  // Advances the door's clock by the timeout (a fake clock jumps) and answers `room`.
  bool WaitForRoom(int timeout_ms) override;
  int CarrierLookMs() const override { return carrier_look_ms; }
  void SetCharset(Charset set) override { charset = set; }
  // Answers probe_answer (the door's clock does not move) and sets its set.
  ProbeResult ProbeCharset(int bound_ms, int late_ms) override;
  // The front of screen_rows; each call takes one off while more follow.
  int ScreenRows() override;

  // Script.
  bool answers_1c = true;      // function 0x1C answers with the signature
  bool answers_04 = true;      // function 0x04 answers with the signature
  bool carrier = true;
  bool room = true;
  bool transmit_timeout = false;  // 0x01 answers with AH bit 7 set
  int carrier_drops_after = -1;   // carrier goes once this many bytes were sent
  std::deque<uint8_t> incoming;   // bytes the caller types, in order
  bool record_calls = true;
  int carrier_look_ms = -1;       // a line whose hang-up wakes no wait
  ProbeResult probe_answer;       // what the caller's terminal answers to a probe
  std::deque<int> screen_rows;    // rows the line reports, call by call

  // What happened.
  std::vector<CallRecord> calls;
  std::string sent;  // every byte transmitted with function 0x01
  Charset charset = Charset::kCp437;
  int probes = 0;
  int probe_bound_ms = 0;

  void Type(const std::string& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
  // Functions called, in order (AH of each call).
  std::vector<uint8_t> Functions() const;
};

// Loads a fresh FakeDriver and returns it (owned by the loader).
FakeDriver& LoadFakeDriver();

}  // namespace fossil
