// The text of the door's lines on standard error: line ends, the locale's
// character set and the host's own texts kept as they are.
#include "platform/pc/standard_error_text.h"

#include <cstdint>
#include <vector>

#include "platform/dos/env.h"
#include "platform/pc/cp437.h"

namespace pc {
namespace {

std::vector<std::string>& HostTexts() {
  static std::vector<std::string> texts;
  return texts;
}

bool HasControlByte(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The length of the host text that starts at `at`, 0 when none does (the
// longest, where one holds another).
size_t HostTextAt(const std::string& bytes, size_t at) {
  size_t best = 0;
  for (const std::string& t : HostTexts()) {
    if (t.size() > best && bytes.compare(at, t.size(), t) == 0) best = t.size();
  }
  return best;
}

bool NamesUtf8(std::string value) {
  for (char& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
}

// Every byte but the line ends and the host texts through `glyph`.
template <typename Glyph>
std::string Converted(const std::string& bytes, Glyph glyph) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    if (const size_t host = HostTextAt(bytes, i)) {
      out.append(bytes, i, host);
      i += host;
      continue;
    }
    glyph(static_cast<uint8_t>(bytes[i]), &out);
    ++i;
  }
  return out;
}

}  // namespace

void KeepHostText(const std::string& text) {
  if (text.empty() || HasControlByte(text)) return;
  for (const std::string& t : HostTexts()) {
    if (t == text) return;
  }
  HostTexts().push_back(text);
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string value = dos::GetEnv(name);
    if (!value.empty()) return NamesUtf8(value);
  }
  return false;
}

std::string LogText(const std::string& bytes, bool utf8) {
  std::string lf;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    lf += bytes[i];
  }
  if (!utf8) return lf;
  // Control bytes other than the line end and tab are glyphs too: a log is
  // read on a terminal.
  return Converted(lf, [](uint8_t b, std::string* out) {
    if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      *out += static_cast<char>(b);
    } else {
      *out += Cp437ToUtf8(b);
    }
  });
}

std::string TerminalText(const std::string& bytes) {
  return Converted(bytes, [](uint8_t b, std::string* out) {
    if (b == '\r' || b == '\n') {
      *out += static_cast<char>(b);
    } else {
      *out += Cp437ToUtf8(b);
    }
  });
}

}  // namespace pc
