// The grammar of an escape sequence after its ESC, read one byte at a time:
// the introducer '[' (CSI) or 'O' (SS3), parameter bytes 0x30-0x3F,
// intermediate bytes 0x20-0x2F and one final byte 0x40-0x7E. The Linux
// console's F1-F5 (ESC [ [ A..E) are one sequence: a '[' right after the
// introducer is held like a parameter byte. A sequence is at most
// kMaxSequence bytes, its ESC counted; the rest of a longer one is read to
// its final byte and dropped. A byte outside the grammar (a control, DEL, a
// byte above 0x7F) ends the sequence unfinished and is not taken: it is the
// next key. Pure: no I/O and no time; the key decoder and the door's reader
// of the caller's keys share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

class EscapeSequenceReader {
 public:
  static constexpr size_t kMaxSequence = 16;

  enum class Step {
    kMore,        // taken: the sequence goes on
    kComplete,    // taken: the final byte; Sequence() holds it (empty when it was overlong)
    kNoSequence,  // the first byte after ESC is not an introducer: not taken
    kBroken,      // the byte is outside the grammar: not taken, the sequence is lost
  };

  // Starts afresh, just after an ESC.
  void Start();
  Step Take(uint8_t byte);
  // What followed the ESC so far (introducer, parameters, final byte), at
  // most kMaxSequence - 1 bytes.
  const std::string& Sequence() const { return held_; }
  // Bytes held, the ESC counted (0 when no sequence is in progress).
  size_t Held() const { return active_ ? held_.size() + 1 : 0; }
  // A sequence is in progress (the ESC was seen, no end yet).
  bool Active() const { return active_; }
  // The sequence in progress passed the bound and is being read to its end.
  bool Overlong() const { return active_ && overlong_; }
  // Gives up the sequence in progress.
  void Cancel() {
    held_.clear();
    active_ = false;
    overlong_ = false;
  }

 private:
  std::string held_;
  bool active_ = false;
  bool overlong_ = false;
};

// The decimal parameters of a sequence `s` (its bytes after the ESC, the
// introducer first) between the introducer and the final byte: at most two,
// separated by ';', each capped at 999 (-1 for one left out). False for
// anything else (a private marker, an intermediate byte, a third parameter).
bool SequenceParameters(const std::string& s, int params[2]);

}  // namespace pc
