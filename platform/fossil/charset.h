// The caller's character set at the driver boundary, as pure pieces with no
// I/O: the encoder that turns the door's CP437 bytes into what the caller's
// terminal shows (UTF-8 glyphs from the one CP437 table of platform/pc), the
// decoder that turns the caller's UTF-8 keys back into CP437 bytes, and the
// filter that takes a cursor-position report out of the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fossil {

enum class Charset : uint8_t { kCp437, kUtf8 };

// What asking the caller's terminal found: the set it shows, the column its
// cursor reported after the probe (0: no answer within the bound), and how
// long the door waited.
struct ProbeResult {
  Charset charset = Charset::kCp437;
  int column = 0;
  int waited_ms = 0;
};

// The probe: CR, one two-byte UTF-8 character whose second byte is past the
// C1 range ("\xC3\xA9", e-acute), and a cursor-position request. A UTF-8
// terminal moves one column, an 8-bit one two. After the answer (or the
// bound) the line is wiped: CR and erase to the end of the line.
constexpr char kProbeBytes[] = "\r\xC3\xA9\x1B[6n";
constexpr char kProbeWipe[] = "\r\x1B[K";

// The controls that stay controls on the way out: BEL, BS, HT, LF, CR, FF
// and ESC (the rest of an escape sequence is ASCII and passes as itself).
// Every other byte is text and becomes its glyph.
bool IsKeptControl(uint8_t c);

// The bytes byte c goes out as in UTF-8: a kept control as itself, any other
// byte as the UTF-8 form of its CP437 glyph (1 to 3 bytes).
const std::string& Utf8ForCaller(uint8_t c);

// Decodes the caller's UTF-8 into CP437 bytes. A character no CP437 byte
// shows is dropped, and so is one whose CP437 glyph sits on a control
// position (0x01-0x1F, 0x7F: typed, it would be a control key); so is a broken or overlong sequence, a surrogate, or a
// code point past U+10FFFF, and the byte that broke a sequence is read
// afresh, so it is never swallowed. A sequence cut by the end of a read is
// held (at most 3 bytes) and completed by the next.
class Utf8Decoder {
 public:
  void Decode(const uint8_t* data, size_t size, std::string& out);
  // Bytes of an unfinished sequence held (0..3).
  size_t Held() const { return have_; }

 private:
  void Start(uint8_t b, std::string& out);
  uint32_t code_ = 0;
  uint32_t min_ = 0;  // the smallest code point this length may carry
  uint8_t need_ = 0;  // continuation bytes still to come
  uint8_t have_ = 0;  // bytes of the sequence taken so far
};

// Takes cursor-position reports (ESC [ row ; column R) out of the caller's
// keys. Bytes that could still become a report are held; as soon as one
// cannot, they go on as keys in their order. At most kMaxHeld bytes are held.
class ReportFilter {
 public:
  static constexpr size_t kMaxHeld = 16;
  // Appends to keys what is not part of a report.
  void Feed(const uint8_t* data, size_t size, std::string& keys);
  // Hands on what is held (a report that never finished).
  void Release(std::string& keys);
  // The column of the last report taken; 0 when none came.
  int Column() const { return column_; }
  int Reports() const { return reports_; }

 private:
  void Step(uint8_t b, std::string& keys);
  std::string held_;
  int state_ = 0;  // 0 none, 1 ESC, 2 ESC [, 3 row digits, 4 after ';', 5 column digits
  int row_ = 0;
  int col_ = 0;
  int column_ = 0;
  int reports_ = 0;
};

}  // namespace fossil
