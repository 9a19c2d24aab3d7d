// A table-driven parser of the byte stream the local channel carries: plain
// bytes, C0 controls and CSI sequences (ESC "[" parameters final). It does no
// I/O and keeps no screen: it hands each recognised piece to a listener.
#pragma once

#include <cstdint>

namespace pc {

// A complete CSI sequence: ESC [ <private> <params> <intermediates> <final>.
struct CsiCommand {
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxValue = 9999;  // larger numbers are held at this
  uint8_t private_marker = 0;             // '<', '=', '>' or '?' right after "[", else 0
  uint8_t intermediate = 0;               // the last byte of 0x20-0x2F, else 0
  uint8_t final_byte = 0;
  int count = 0;  // parameters given (an empty one counts, as -1)
  int params[kMaxParams] = {};
  // Parameter i, or `fallback` when it is missing or empty.
  int Param(int i, int fallback) const {
    return (i < count && params[i] >= 0) ? params[i] : fallback;
  }
};

class AnsiListener {
 public:
  virtual ~AnsiListener() = default;
  // A byte shown as a glyph (every byte that is not a handled control).
  virtual void Print(uint8_t byte) = 0;
  // A C0 control the console acts on: BEL, BS, TAB, LF, CR.
  virtual void Execute(uint8_t control) = 0;
  virtual void Csi(const CsiCommand& command) = 0;
};

class AnsiParser {
 public:
  explicit AnsiParser(AnsiListener* listener) : listener_(listener) {}
  void Feed(uint8_t byte);
  void Feed(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) Feed(bytes[i]);
  }
  // Drops a sequence in progress.
  void Reset();
  bool InSequence() const { return state_ != 0; }

 private:
  void Act(int action, uint8_t byte);
  AnsiListener* listener_;
  int state_ = 0;
  bool overflow_ = false;
  CsiCommand command_;
};

}  // namespace pc
