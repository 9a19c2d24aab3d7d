// Host key sequences to BIOS keys. xterm and the Linux console send function
// and cursor keys as CSI or SS3 sequences, with an optional modifier
// parameter (2 shift, 3 alt, 5 ctrl, combinations added); Alt and a character
// arrive as ESC and the character. The sequences are read by the grammar the
// caller's line uses too (escape_sequence.h), and the six cursor keys are
// looked up in the one table of cursor-key sequences (cursor_keys.h).
// Unknown or broken sequences are dropped whole, so none of their bytes turn
// into keys.
#include "platform/pc/key_decoder.h"

#include "platform/pc/cp437.h"
#include "platform/pc/cursor_keys.h"
#include "platform/pc/escape_sequence.h"

namespace pc {
namespace {

constexpr uint8_t kEsc = 0x1B;

// A key with its scan codes plain and with shift, ctrl and alt (0: none).
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};

// Keys sent as CSI <n> ~, by n.
struct TildeKey {
  int number;
  ExtendedKey key;
};
constexpr TildeKey kTildeKeys[] = {
    {2, {0x52, 0x52, 0x92, 0xA2}},  {3, {0x53, 0x53, 0x93, 0xA3}},  {11, {0x3B, 0x54, 0x5E, 0x68}},
    {12, {0x3C, 0x55, 0x5F, 0x69}}, {13, {0x3D, 0x56, 0x60, 0x6A}}, {14, {0x3E, 0x57, 0x61, 0x6B}},
    {15, {0x3F, 0x58, 0x62, 0x6C}}, {17, {0x40, 0x59, 0x63, 0x6D}}, {18, {0x41, 0x5A, 0x64, 0x6E}},
    {19, {0x42, 0x5B, 0x65, 0x6F}}, {20, {0x43, 0x5C, 0x66, 0x70}}, {21, {0x44, 0x5D, 0x67, 0x71}},
    {23, {0x85, 0x87, 0x89, 0x8B}}, {24, {0x86, 0x88, 0x8A, 0x8C}},
};

// The six cursor keys of the shared table, with their PC scan codes plain and
// with shift, ctrl and alt.
struct CursorScan {
  CursorKey key;
  ExtendedKey scans;
};
constexpr CursorScan kCursorScans[] = {
    {CursorKey::kUp, {0x48, 0x48, 0x8D, 0x98}},   {CursorKey::kDown, {0x50, 0x50, 0x91, 0xA0}},
    {CursorKey::kPgUp, {0x49, 0x49, 0x84, 0x99}}, {CursorKey::kPgDn, {0x51, 0x51, 0x76, 0xA1}},
    {CursorKey::kHome, {0x47, 0x47, 0x77, 0x97}}, {CursorKey::kEnd, {0x4F, 0x4F, 0x75, 0x9F}},
};

// Keys sent as CSI [1;m] <letter> or SS3 <letter>, by the letter.
struct LetterKey {
  uint8_t letter;
  ExtendedKey key;
};
constexpr LetterKey kLetterKeys[] = {
    {'C', {0x4D, 0x4D, 0x74, 0x9D}}, {'D', {0x4B, 0x4B, 0x73, 0x9B}},
    {'P', {0x3B, 0x54, 0x5E, 0x68}}, {'Q', {0x3C, 0x55, 0x5F, 0x69}},
    {'R', {0x3D, 0x56, 0x60, 0x6A}}, {'S', {0x3E, 0x57, 0x61, 0x6B}},
    {'E', {0x4C, 0x4C, 0x8F, 0x00}},
};

// Scan codes of the letters A-Z, as the keys lie on the PC keyboard.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

void Extended(uint8_t scan, std::string* out) {
  if (scan == 0) return;
  out->push_back('\0');
  out->push_back(static_cast<char>(scan));
}

// The scan code for the modifier parameter m (1 + shift 1 + alt 2 + ctrl 4).
uint8_t WithModifier(const ExtendedKey& key, int m) {
  const int bits = m > 1 ? m - 1 : 0;
  if (bits & 4) return key.ctrl;
  if (bits & 2) return key.alt;
  if (bits & 1) return key.shift;
  return key.plain;
}

}  // namespace

uint8_t AltScanCode(uint8_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, int64_t now_ms, std::string* out) {
  Expire(now_ms, out);
  for (size_t i = 0; i < count; ++i) Take(bytes[i], now_ms, out);
}

bool KeyDecoder::EscapeTimed() const {
  return escape_held_ || (sequence_.Active() && !sequence_.Overlong());
}

int64_t KeyDecoder::Deadline() const {
  return EscapeTimed() ? deadline_ : kNever;
}

void KeyDecoder::Expire(int64_t now_ms, std::string* out) {
  if (Deadline() != kNever && now_ms >= deadline_) ResolveHeldEscape(out);
}

void KeyDecoder::Finish(std::string* out) {
  if (EscapeTimed()) ResolveHeldEscape(out);
  held_.clear();  // a NUL without its scan code, a cut UTF-8 character: no key
  utf8_needed_ = 0;
  sequence_.Cancel();  // an overlong sequence never ended: nothing
  escape_held_ = false;
  deadline_ = kNever;
}

// The escape time ran out: a lone ESC is the Esc key, ESC and one more byte
// is Alt with that byte; a longer beginning of a sequence is dropped.
void KeyDecoder::ResolveHeldEscape(std::string* out) {
  if (escape_held_) {
    out->push_back(static_cast<char>(kEsc));
  } else if (sequence_.Active() && sequence_.Sequence().size() == 1) {
    const char introducer = sequence_.Sequence()[0];
    Extended(introducer == '[' ? 0x1A : AltScanCode(static_cast<uint8_t>(introducer)), out);
  }
  escape_held_ = false;
  sequence_.Cancel();
  deadline_ = kNever;
}

void KeyDecoder::Take(uint8_t b, int64_t now_ms, std::string* out) {
  if (escape_held_ || sequence_.Active()) return TakeEscape(b, now_ms, out);
  if (!held_.empty()) {
    if (held_[0] == '\0') {  // the scan code of a scripted extended key
      held_.clear();
      Extended(b, out);  // "\0\0" has no scan code and gives no key
      return;
    }
    return TakeUtf8(b, now_ms, out);
  }
  if (b == kEsc) {
    escape_held_ = true;
    deadline_ = now_ms + options_.escape_ms;
    return;
  }
  if (b == 0) {
    if (options_.bios_pairs) {
      held_.assign(1, '\0');
    } else if (options_.utf8) {
      Extended(0x03, out);  // Ctrl-@ on the PC keyboard
    }
    return;
  }
  if (options_.utf8) {
    if (b == 0x7F) {
      out->push_back('\b');
      return;
    }
    if (b >= 0x80) {
      if (b >= 0xC2 && b <= 0xDF) {
        utf8_needed_ = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        utf8_needed_ = 2;
      } else if (b >= 0xF0 && b <= 0xF4) {
        utf8_needed_ = 3;
      } else {
        return;  // not the start of a character
      }
      held_.assign(1, static_cast<char>(b));
      return;
    }
  }
  out->push_back(static_cast<char>(b));
}

void KeyDecoder::TakeUtf8(uint8_t b, int64_t now_ms, std::string* out) {
  if ((b & 0xC0) != 0x80) {  // cut off: the character is lost, the byte is taken afresh
    held_.clear();
    utf8_needed_ = 0;
    Take(b, now_ms, out);
    return;
  }
  held_.push_back(static_cast<char>(b));
  if (--utf8_needed_ > 0) return;
  const auto* s = reinterpret_cast<const uint8_t*>(held_.data());
  uint32_t cp;
  if (held_.size() == 2) {
    cp = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  } else if (held_.size() == 3) {
    cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  } else {
    cp = ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
  }
  held_.clear();
  if (cp < 0x80) return;  // an overlong form of ASCII is no character
  const int byte = UnicodeToTypedCp437(cp);
  if (byte >= 0) out->push_back(static_cast<char>(byte));
}

void KeyDecoder::TakeEscape(uint8_t b, int64_t now_ms, std::string* out) {
  if (escape_held_) {
    escape_held_ = false;
    deadline_ = kNever;
    sequence_.Start();
    if (sequence_.Take(b) == EscapeSequenceReader::Step::kMore) {
      deadline_ = now_ms + options_.escape_ms;
      return;
    }
    if (b == kEsc) {  // Esc pressed twice: the first is a key, the second waits
      out->push_back(static_cast<char>(kEsc));
      escape_held_ = true;
      deadline_ = now_ms + options_.escape_ms;
      return;
    }
    const uint8_t scan = AltScanCode(b);
    if (scan != 0) {
      Extended(scan, out);
      return;
    }
    out->push_back(static_cast<char>(kEsc));  // Esc, then the byte as typed
    Take(b, now_ms, out);
    return;
  }
  switch (sequence_.Take(b)) {
    case EscapeSequenceReader::Step::kMore:
      return;
    case EscapeSequenceReader::Step::kComplete:
      deadline_ = kNever;
      DecodeSequence(sequence_.Sequence(), out);
      return;
    default:
      // A control or high byte breaks the sequence off: it is dropped and
      // the byte is taken as it stands.
      deadline_ = kNever;
      Take(b, now_ms, out);
      return;
  }
}

void KeyDecoder::DecodeSequence(const std::string& s, std::string* out) {
  if (s.size() < 2) return;  // an overlong sequence, read to its end
  int modifier = 1;
  const CursorKey cursor = CursorKeyOfSequence(s, &modifier);
  if (cursor != CursorKey::kNone) {
    for (const CursorScan& k : kCursorScans) {
      if (k.key == cursor) return Extended(WithModifier(k.scans, modifier), out);
    }
    return;
  }
  const uint8_t final_byte = static_cast<uint8_t>(s.back());
  if (s.size() == 3 && s[0] == '[' && s[1] == '[') {  // the Linux console's F1-F5
    if (final_byte >= 'A' && final_byte <= 'E')
      Extended(static_cast<uint8_t>(0x3B + (final_byte - 'A')), out);
    return;
  }
  if (s == "OM") {  // keypad Enter
    out->push_back('\r');
    return;
  }
  int params[2];
  // Private markers, intermediates and a third parameter: no key of ours.
  if (!SequenceParameters(s, params)) return;
  const int mod = params[1] < 0 ? 1 : params[1];
  if (s[0] == '[' && final_byte == '~') {
    for (const TildeKey& k : kTildeKeys) {
      if (k.number == params[0]) return Extended(WithModifier(k.key, mod), out);
    }
    return;
  }
  if (s[0] == '[' && final_byte == 'Z' && params[0] < 0) return Extended(0x0F, out);  // Shift-Tab
  if (params[0] > 1) return;  // CSI <n> <letter> other than 1 is a report, not a key
  for (const LetterKey& k : kLetterKeys) {
    if (k.letter == final_byte) return Extended(WithModifier(k.key, mod), out);
  }
}

}  // namespace pc
