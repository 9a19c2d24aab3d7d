// Key decoding for the local keyboard: the bytes a host terminal (or a key
// script) sends become the bytes the PC BIOS keyboard gave, an extended key
// as 0 followed by its scan code. Pure: the time is passed in, nothing is
// read or written here. A lone ESC is held until more bytes show it to be a
// sequence or its escape time runs out, then it is the Esc key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pc/escape_sequence.h"

namespace pc {

class KeyDecoder {
 public:
  struct Options {
    // The input is UTF-8 (a terminal): characters become their CP437 bytes,
    // DEL becomes backspace and NUL is Ctrl-@ (0, 3). Otherwise bytes are
    // taken as CP437 as they stand.
    bool utf8 = false;
    // A NUL byte and the byte after it are taken as a BIOS extended key as
    // it stands (key scripts write F1 as "\0\x3B").
    bool bios_pairs = false;
    int escape_ms = 100;
  };

  static constexpr int64_t kNever = INT64_MAX;

  KeyDecoder() : KeyDecoder(Options()) {}
  explicit KeyDecoder(Options options) : options_(options) {}

  // Takes bytes that arrived at now_ms; decoded key bytes are appended to out.
  void Feed(const uint8_t* bytes, size_t count, int64_t now_ms, std::string* out);
  void Feed(const std::string& bytes, int64_t now_ms, std::string* out) {
    Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now_ms, out);
  }
  // Resolves a held ESC whose escape time has run out by now_ms.
  void Expire(int64_t now_ms, std::string* out);
  // No more input (end of file): resolves or drops whatever is held.
  void Finish(std::string* out);
  // When a held sequence resolves by itself (kNever when nothing waits on time).
  int64_t Deadline() const;
  bool Holding() const { return !held_.empty() || escape_held_ || sequence_.Active(); }

 private:
  void Take(uint8_t byte, int64_t now_ms, std::string* out);
  void TakeEscape(uint8_t byte, int64_t now_ms, std::string* out);
  void TakeUtf8(uint8_t byte, int64_t now_ms, std::string* out);
  void ResolveHeldEscape(std::string* out);
  void DecodeSequence(const std::string& sequence, std::string* out);
  // An ESC or the beginning of a sequence waits on the escape time (an
  // overlong sequence does not: it is read to its final byte).
  bool EscapeTimed() const;

  Options options_;
  std::string held_;               // a UTF-8 character or a NUL pair in progress
  int utf8_needed_ = 0;            // continuation bytes still to come
  bool escape_held_ = false;       // an ESC waits for what follows it
  EscapeSequenceReader sequence_;  // after ESC [ or ESC O
  int64_t deadline_ = kNever;
};

// The scan code of Alt and a character (letters either case, digits, - and =),
// or 0 when Alt with that character has none.
uint8_t AltScanCode(uint8_t character);

}  // namespace pc
