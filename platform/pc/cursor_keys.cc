// The table of cursor-key sequences, by introducer, final byte and (for the
// ~ forms) first parameter.
#include "platform/pc/cursor_keys.h"

#include "platform/pc/escape_sequence.h"

namespace pc {
namespace {

// One sequence form: introducer, final byte, and for a ~ form the number of
// the key (0 for the letter forms).
struct SequenceForm {
  char introducer;
  char final_byte;
  int number;
  CursorKey key;
};

constexpr SequenceForm kForms[] = {
    {'[', 'A', 0, CursorKey::kUp},   {'O', 'A', 0, CursorKey::kUp},
    {'[', 'B', 0, CursorKey::kDown}, {'O', 'B', 0, CursorKey::kDown},
    {'[', 'H', 0, CursorKey::kHome}, {'O', 'H', 0, CursorKey::kHome},
    {'[', 'F', 0, CursorKey::kEnd},  {'O', 'F', 0, CursorKey::kEnd},
    {'[', 'K', 0, CursorKey::kEnd},  {'[', 'V', 0, CursorKey::kPgUp},
    {'[', 'U', 0, CursorKey::kPgDn}, {'[', '~', 1, CursorKey::kHome},
    {'[', '~', 7, CursorKey::kHome}, {'[', '~', 4, CursorKey::kEnd},
    {'[', '~', 8, CursorKey::kEnd},  {'[', '~', 5, CursorKey::kPgUp},
    {'[', '~', 6, CursorKey::kPgDn},
};

struct ScanCode {
  CursorKey key;
  uint8_t scan;
};
constexpr ScanCode kScanCodes[] = {
    {CursorKey::kUp, 0x48},   {CursorKey::kDown, 0x50}, {CursorKey::kPgUp, 0x49},
    {CursorKey::kPgDn, 0x51}, {CursorKey::kHome, 0x47}, {CursorKey::kEnd, 0x4F},
};

}  // namespace

CursorKey CursorKeyOfSequence(const std::string& s, int* modifier) {
  if (modifier != nullptr) *modifier = 1;
  if (s.size() < 2 || (s[0] != '[' && s[0] != 'O')) return CursorKey::kNone;
  int params[2];
  if (!SequenceParameters(s, params)) return CursorKey::kNone;
  const char final_byte = s.back();
  if (final_byte == '~') {
    if (params[0] < 0) return CursorKey::kNone;
  } else if (params[0] > 1) {
    return CursorKey::kNone;  // CSI <n> <letter> with n > 1 is a report, not a key
  }
  for (const SequenceForm& form : kForms) {
    if (form.introducer != s[0] || form.final_byte != final_byte) continue;
    if (final_byte == '~' && form.number != params[0]) continue;
    if (modifier != nullptr && params[1] > 0) *modifier = params[1];
    return form.key;
  }
  return CursorKey::kNone;
}

uint8_t CursorKeyScanCode(CursorKey key) {
  for (const ScanCode& s : kScanCodes) {
    if (s.key == key) return s.scan;
  }
  return 0;
}

CursorKey CursorKeyOfScanCode(uint8_t scan) {
  for (const ScanCode& s : kScanCodes) {
    if (s.scan == scan) return s.key;
  }
  return CursorKey::kNone;
}

}  // namespace pc
