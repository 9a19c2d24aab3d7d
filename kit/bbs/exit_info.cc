// Little-endian integer and length-byte text access over raw record bytes;
// the layouts' offsets are in exit_info.h.
#include "kit/bbs/exit_info.h"

#include <algorithm>

// The caller answers for the range: nothing here knows the record's size, so offset + 1 must still
// lie inside it. Bytes 34 12 (hex) read as 0x1234.
uint16_t GetWord(const uint8_t* record, size_t offset) {
  return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}

int16_t GetSignedWord(const uint8_t* record, size_t offset) {
  return static_cast<int16_t>(GetWord(record, offset));
}

int32_t GetLong(const uint8_t* record, size_t offset) {
  // Widened to unsigned before shifting: a byte of 0x80 or more moved up 24 places would not fit a
  // signed int.
  uint32_t v = static_cast<uint32_t>(record[offset]) |
               (static_cast<uint32_t>(record[offset + 1]) << 8) |
               (static_cast<uint32_t>(record[offset + 2]) << 16) |
               (static_cast<uint32_t>(record[offset + 3]) << 24);
  return static_cast<int32_t>(v);
}

void PutWord(uint8_t* record, size_t offset, uint16_t value) {
  record[offset] = static_cast<uint8_t>(value & 0xFF);
  record[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::string GetText(const uint8_t* record, size_t offset, size_t capacity) {
  // A damaged length byte never reads past the field.
  size_t length = std::min<size_t>(record[offset], capacity);
  return std::string(reinterpret_cast<const char*>(record + offset + 1), length);
}

void CopyText(const uint8_t* from, size_t from_offset, uint8_t* to, size_t to_offset,
              size_t to_capacity) {
  size_t length = std::min<size_t>(from[from_offset], to_capacity);
  // The cut length is what gets stored, so the target's length byte never claims more than
  // to_capacity characters.
  to[to_offset] = static_cast<uint8_t>(length);
  // The target text must not begin inside the source text, or std::copy would read bytes it has
  // already overwritten.
  std::copy(from + from_offset + 1, from + from_offset + 1 + length, to + to_offset + 1);
}
