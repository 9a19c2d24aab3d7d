// The caller's character-set codec: the glyph table for output is built once
// from pc's CP437 table; input is a small UTF-8 state machine.
#include "platform/fossil/charset.h"

#include <array>

#include "platform/pc/cp437.h"

namespace fossil {
namespace {

constexpr uint8_t kEsc = 0x1B;

const std::array<std::string, 256>& OutputTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) {
      const uint8_t c = static_cast<uint8_t>(b);
      t[b] = IsKeptControl(c) ? std::string(1, static_cast<char>(c)) : pc::Cp437ToUtf8(c);
    }
    return t;
  }();
  return table;
}

}  // namespace

bool IsKeptControl(uint8_t c) {
  switch (c) {
    case 0x07:  // BEL
    case 0x08:  // BS
    case 0x09:  // HT
    case 0x0A:  // LF
    case 0x0C:  // FF
    case 0x0D:  // CR
    case kEsc:
      return true;
    default:
      return false;
  }
}

const std::string& Utf8ForCaller(uint8_t c) {
  return OutputTable()[c];
}

void Utf8Decoder::Start(uint8_t b, std::string& out) {
  have_ = 0;
  need_ = 0;
  if (b < 0x80) {
    out.push_back(static_cast<char>(b));
  } else if (b >= 0xC2 && b <= 0xDF) {
    code_ = b & 0x1F;
    need_ = 1;
    min_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    code_ = b & 0x0F;
    need_ = 2;
    min_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    code_ = b & 0x07;
    need_ = 3;
    min_ = 0x10000;
  }
  // 0x80-0xC1 (a stray continuation, or the lead of an overlong pair) and
  // 0xF5-0xFF lead nothing: dropped.
  if (need_ > 0) have_ = 1;
}

void Utf8Decoder::Decode(const uint8_t* data, size_t size, std::string& out) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (need_ == 0) {
      Start(b, out);
      continue;
    }
    if ((b & 0xC0) != 0x80) {
      // The sequence is broken: what was taken is dropped and this byte
      // starts afresh.
      Start(b, out);
      continue;
    }
    code_ = (code_ << 6) | (b & 0x3F);
    ++have_;
    if (--need_ > 0) continue;
    have_ = 0;
    const bool valid = code_ >= min_ && code_ <= 0x10FFFF && !(code_ >= 0xD800 && code_ <= 0xDFFF);
    if (!valid) continue;
    const int cp437 = pc::UnicodeToTypedCp437(code_);
    if (cp437 >= 0) out.push_back(static_cast<char>(cp437));
  }
}

void ReportFilter::Step(uint8_t b, std::string& keys) {
  auto hold = [&](int next) {
    held_.push_back(static_cast<char>(b));
    state_ = next;
  };
  auto digit = [&](int* value) {
    if (*value < 10000) *value = *value * 10 + (b - '0');
  };
  const bool is_digit = b >= '0' && b <= '9';
  switch (state_) {
    case 0:
      if (b == kEsc) {
        row_ = col_ = 0;
        hold(1);
        return;
      }
      break;
    case 1:
      if (b == '[') return hold(2);
      break;
    case 2:
    case 3:
      if (is_digit) {
        digit(&row_);
        return hold(3);
      }
      if (b == ';') return hold(4);
      break;
    case 4:
    case 5:
      if (is_digit) {
        digit(&col_);
        return hold(5);
      }
      if (b == 'R' && state_ == 5) {
        held_.clear();
        state_ = 0;
        column_ = col_;
        ++reports_;
        return;
      }
      break;
  }
  // Not a report (or too long for one): what was held goes on as keys, and
  // this byte is looked at afresh.
  if (state_ != 0) {
    Release(keys);
    Step(b, keys);
    return;
  }
  keys.push_back(static_cast<char>(b));
}

void ReportFilter::Feed(const uint8_t* data, size_t size, std::string& keys) {
  for (size_t i = 0; i < size; ++i) {
    if (held_.size() >= kMaxHeld) Release(keys);
    Step(data[i], keys);
  }
}

void ReportFilter::Release(std::string& keys) {
  keys += held_;
  held_.clear();
  state_ = 0;
}

}  // namespace fossil
