// Writing and reading the usage log's JSON lines.
#include "app/log/log_line.h"

#include <cstdio>

#include "platform/pc/cp437.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

// Turns log events into flat JSON lines and takes such lines apart again. The LogLineWriter
// constructor opens the object with its four leading fields, Text and Number append further ones,
// and Line() closes it; texts go from code page 437 to escaped UTF-8 on the way. For reading,
// ParseLogLine drives a Reader, a cursor over the line, through the grammar and stops with false
// at the first thing that does not fit. The fields land in a LogRecord, which is reused from line
// to line and looked up by key.
void AppendEscaped(std::string* out, const std::string& cp437) {
  static const char kHex[] = "0123456789abcdef";
  for (const char ch : cp437) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      *out += "\\u00";
      *out += kHex[c >> 4];
      *out += kHex[c & 0xF];
    } else if (c < 0x80) {
      *out += ch;
    } else {
      *out += pc::Cp437ToUtf8(c);
    }
  }
}

// The leading comma is right because the constructor has already written four fields. The key goes
// in unescaped, so it must hold no quote, backslash or control byte.
void AppendKey(std::string* out, const char* key) {
  *out += ",\"";
  *out += key;
  *out += "\":";
}

}  // namespace

LogLineWriter::LogLineWriter(const std::string& time, int node, const std::string& call,
                             const char* event) {
  // The object stays open in line_; Line() adds the brace to a copy. The time, call and event are
  // put in as they stand, so they must need no escaping.
  line_ = "{\"time\":\"" + time + "\",\"node\":" + std::to_string(node) + ",\"call\":\"" + call +
          "\",\"event\":\"" + event + "\"";
}

LogLineWriter& LogLineWriter::Text(const char* key, const std::string& cp437) {
  AppendKey(&line_, key);
  line_ += '"';
  AppendEscaped(&line_, cp437);
  line_ += '"';
  return *this;
}

LogLineWriter& LogLineWriter::Number(const char* key, int64_t value) {
  AppendKey(&line_, key);
  line_ += std::to_string(value);
  return *this;
}

std::string IsoStamp(int year, int month, int day, int hour, int minute, int second,
                     int offset_minutes) {
  // The sign is taken before the offset is split into hours and minutes: -30 gives -00:30, where
  // the hour part alone, 0, would have lost it.
  const char sign = offset_minutes < 0 ? '-' : '+';
  const int offset = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month, day,
                hour, minute, second, sign, offset / 60 % 100, offset % 60);
  return text;
}

// ---------------------------------------------------------------------------
// Reading.

const std::string* LogRecord::Get(std::string_view key) const {
  // The first of two fields with the same key wins. The bound is count_, not fields_.size(),
  // because entries past it are left over from an earlier, longer line.
  for (size_t i = 0; i < count_; ++i) {
    if (fields_[i].Key == key) return &fields_[i].Value;
  }
  return nullptr;
}

bool LogRecord::GetNumber(std::string_view key, int64_t* value) const {
  const std::string* text = Get(key);
  if (text == nullptr || text->empty()) return false;
  size_t i = 0;
  const bool negative = (*text)[0] == '-';
  if (negative) i = 1;
  // Refuses a lone '-' and more than 18 digits. The largest number left, 10^18 - 1, fits int64_t,
  // so the loop cannot overflow; *value is untouched when the answer is false.
  if (i >= text->size() || text->size() - i > 18) return false;
  int64_t n = 0;
  for (; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *value = negative ? -n : n;
  return true;
}

// Reuses an entry of an earlier line when there is one, cleared first. The reference holds until
// the next Add(), which may move the vector's storage.
LogField& LogRecord::Add() {
  if (count_ == fields_.size()) fields_.emplace_back();
  LogField& field = fields_[count_++];
  field.Key.clear();
  field.Value.clear();
  field.IsNumber = false;
  return field;
}

namespace {

// A cursor over text that must outlive it. A step that fails may leave pos_ part of the way
// through, so after a false the parse is given up, not tried another way.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (Peek() != c || AtEnd()) return false;
    ++pos_;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // A JSON string, unescaped into *out as UTF-8.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    for (;;) {
      if (AtEnd()) return false;
      const uint8_t c = static_cast<uint8_t>(text_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        if (c < 0x80) {
          *out += static_cast<char>(c);
        } else if (!Utf8Sequence(c, out)) {
          return false;
        }
        continue;
      }
      if (AtEnd()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          *out += '"';
          break;
        case '\\':
          *out += '\\';
          break;
        case '/':
          *out += '/';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          // A high surrogate must be followed at once by an escaped low one, since neither half
          // has a UTF-8 form by itself.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (!Take('\\') || !Take('u') || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
              return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          pc::AppendUtf8(cp, out);
          break;
        }
        default:
          return false;
      }
    }
  }

  // A whole number, as written: an optional '-' and 1 to 18 digits.
  bool Number(std::string* out) {
    const size_t start = pos_;
    Take('-');
    const size_t digits = pos_;
    while (!AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    // The sign is not counted among the 18 digits. A '.' or 'e' after them is left unread, and
    // ParseLogLine then fails for want of a comma or brace.
    if (pos_ == digits || pos_ - digits > 18) return false;
    out->assign(text_.data() + start, pos_ - start);
    return true;
  }

 private:
  bool Hex4(uint32_t* value) {
    // pos_ does not pass the end of the text, so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    *value = v;
    return true;
  }

  // A multi-byte UTF-8 sequence whose first byte was lead: copied when it is
  // well formed (shortest form, no surrogates, at most U+10FFFF).
  bool Utf8Sequence(uint8_t lead, std::string* out) {
    const size_t start = pos_ - 1;  // the lead byte, already taken
    const pc::Utf8Char c = pc::ReadUtf8Char(
        reinterpret_cast<const uint8_t*>(text_.data()) + start, text_.size() - start);
    if (!c.valid) return false;
    out->append(text_, start, c.length);
    pos_ = start + c.length;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

bool ParseLogLine(std::string_view line, LogRecord* record) {
  // Restarts the record but keeps its strings for reuse. After a false it may hold the fields read
  // so far.
  record->count_ = 0;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Reader in(line);
  in.SkipBlanks();
  if (!in.Take('{')) return false;
  in.SkipBlanks();
  // The empty object is settled here, so that inside the loop a '}' straight after a comma is
  // refused.
  if (in.Take('}')) {
    in.SkipBlanks();
    return in.AtEnd();
  }
  for (;;) {
    in.SkipBlanks();
    LogField& field = record->Add();
    if (!in.String(&field.Key)) return false;
    in.SkipBlanks();
    if (!in.Take(':')) return false;
    in.SkipBlanks();
    if (in.Peek() == '"') {
      if (!in.String(&field.Value)) return false;
    } else {
      if (!in.Number(&field.Value)) return false;
      field.IsNumber = true;
    }
    in.SkipBlanks();
    if (in.Take('}')) break;
    if (!in.Take(',')) return false;
  }
  in.SkipBlanks();
  return in.AtEnd();
}
