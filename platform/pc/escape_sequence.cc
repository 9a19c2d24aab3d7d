// The escape-sequence grammar as a small state machine over the bytes held.
#include "platform/pc/escape_sequence.h"

namespace pc {

void EscapeSequenceReader::Start() {
  held_.clear();
  active_ = true;
  overlong_ = false;
}

EscapeSequenceReader::Step EscapeSequenceReader::Take(uint8_t b) {
  if (!active_) Start();
  if (held_.empty() && !overlong_) {
    if (b != '[' && b != 'O') {
      active_ = false;
      return Step::kNoSequence;
    }
    held_.push_back(static_cast<char>(b));
    return Step::kMore;
  }
  // A '[' is 0x5B, inside the final-byte range, so without this exception "[[A" would end at the
  // second '[' and its 'A' would be read as a key.
  const bool linux_console = held_.size() == 1 && held_[0] == '[' && b == '[' && !overlong_;
  if ((b >= 0x20 && b <= 0x3F) || linux_console) {
    if (overlong_) return Step::kMore;
    // Counts the ESC and a final byte still to come: 13 held bytes accept one more, 14 do not,
    // since 14 + 2 reaches 16.
    if (held_.size() + 2 >= kMaxSequence) {
      // No room left for a final byte: the rest is read and dropped.
      held_.clear();
      // Tells the now empty held_ from a fresh start, so the next byte isn't checked as an
      // introducer.
      overlong_ = true;
      return Step::kMore;
    }
    held_.push_back(static_cast<char>(b));
    return Step::kMore;
  }
  if (b >= 0x40 && b <= 0x7E) {
    if (!overlong_) held_.push_back(static_cast<char>(b));
    // held_ is kept for Sequence() until the next Start or Cancel.
    active_ = false;
    return Step::kComplete;
  }
  held_.clear();
  active_ = false;
  return Step::kBroken;
}

// "[1;5A" gives 1 and 5, "[;5A" gives -1 and 5.
bool SequenceParameters(const std::string& s, int params[2]) {
  params[0] = params[1] = -1;
  int index = 0;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      int& p = params[index];
      p = (p < 0 ? 0 : p) * 10 + (c - '0');
      // Capping after each digit keeps a long number from overflowing.
      if (p > 999) p = 999;
    } else if (c == ';' && index == 0) {
      index = 1;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace pc
