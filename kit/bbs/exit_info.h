// Byte-exact views of the three exit-information layouts: the RemoteAccess
// 1.xx record (1493 bytes), RemoteAccess 0.04 (476) and QuickBBS 2.75 (644).
// Integers are little-endian; a text(N) field is a length byte and N bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/bbs/door_state.h"

constexpr size_t kRa004Size = 476;
constexpr size_t kQbbsSize = 644;

// Offsets of the fields of the 1.xx record the kit reads.
namespace exitinfo {
constexpr size_t kCallSpeed = 0;
constexpr size_t kTotalCalls = 2;
constexpr size_t kCallerName = 241;
constexpr size_t kCallerLocation = 277;
constexpr size_t kCallerPassword = 303;
constexpr size_t kDataPhone = 319;
constexpr size_t kVoicePhone = 332;
constexpr size_t kLastCallTime = 345;
constexpr size_t kLastCallDate = 351;
constexpr size_t kAttributeBits = 360;
constexpr size_t kFlagBytes = 361;
constexpr size_t kUserCounters = 365;
constexpr size_t kScreenLength = 389;
constexpr size_t kAttributeBits2 = 392;
constexpr size_t kPageCount = 449;
constexpr size_t kHandle = 929;
constexpr size_t kFirstCallDate = 1046;
constexpr size_t kBirthDate = 1080;
constexpr size_t kSubscriptionDate = 1089;
constexpr size_t kDateFormat = 1102;
}  // namespace exitinfo

uint16_t GetWord(const uint8_t* record, size_t offset);
int16_t GetSignedWord(const uint8_t* record, size_t offset);
int32_t GetLong(const uint8_t* record, size_t offset);
void PutWord(uint8_t* record, size_t offset, uint16_t value);
// The value of a text(capacity) field: its first (length byte, at most capacity) characters.
std::string GetText(const uint8_t* record, size_t offset, size_t capacity);
// Copies a text field as a value: length byte and counted characters, cut to
// the target capacity; the target's unused bytes are kept.
void CopyText(const uint8_t* from, size_t from_offset, uint8_t* to, size_t to_offset,
              size_t to_capacity);

// Named views of the 1.xx record for the fields the kit reads.
inline uint8_t FlagByteOf(const ExitInfo& r, int set) {  // set 1..4 = A..D
  return r.bytes[exitinfo::kFlagBytes + static_cast<size_t>(set - 1)];
}
inline uint16_t ScreenLengthOf(const ExitInfo& r) {
  return GetWord(r.bytes, exitinfo::kScreenLength);
}
inline int32_t TotalCallsOf(const ExitInfo& r) {
  return GetLong(r.bytes, exitinfo::kTotalCalls);
}
inline std::string CallerNameOf(const ExitInfo& r) {
  return GetText(r.bytes, exitinfo::kCallerName, 35);
}
// Counter i (0..12) of the thirteen 16-bit user counters at offset 365.
inline uint16_t UserCounterOf(const ExitInfo& r, int i) {
  return GetWord(r.bytes, exitinfo::kUserCounters + 2 * static_cast<size_t>(i));
}
