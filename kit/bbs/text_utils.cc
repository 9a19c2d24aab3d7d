// Text helpers for fixed-width screens and names. Results never exceed 255
// characters; "blank" is the character 32 only.
#include "kit/bbs/text_utils.h"

#include <cstdlib>

namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// Letters outside A to Z, such as the accented ones of CP437, pass through unchanged in both
// directions.
char LowerChar(char c) { return IsUpper(c) ? static_cast<char>(c + 32) : c; }
char UpperChar(char c) { return IsLower(c) ? static_cast<char>(c - 32) : c; }

// A word starts at the beginning or after a blank or hyphen, and everything else is lowered:
// "JEAN-LUC O'NEIL" becomes "Jean-Luc O'neil". Looking back at r[i - 1] after it was changed is
// harmless, since changing case never makes or removes a blank or hyphen.
std::string ProperCase(const std::string& s) {
  std::string r = Cut255(s);
  for (size_t i = 0; i < r.size(); ++i) {
    bool starts_word = i == 0 || r[i - 1] == ' ' || r[i - 1] == '-';
    r[i] = starts_word ? UpperChar(r[i]) : LowerChar(r[i]);
  }
  return r;
}

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // For a text of blanks i equals the size, which substr accepts and answers with an empty text.
  return Cut255(s.substr(i));
}

std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return Cut255(s.substr(0, n));
}

// Right-aligns in the width. A text that is too long keeps its beginning, not its end: "12345" in
// 3 gives "123".
std::string PadLeft(const std::string& s, int16_t width) {
  // Without this a negative width would turn into a huge unsigned number in the comparison below,
  // and the padding length with it.
  if (width < 0) width = 0;
  if (s.size() > static_cast<size_t>(width)) return Cut255(s.substr(0, width));
  return Cut255(std::string(width - s.size(), ' ') + s);
}

std::string PadRight(const std::string& s, int16_t width) {
  if (width < 0) width = 0;
  if (s.size() > static_cast<size_t>(width)) return Cut255(s.substr(0, width));
  return Cut255(s + std::string(width - s.size(), ' '));
}

std::string CenterText(const std::string& s, int16_t width) {
  if (width < 0) width = 0;
  if (s.size() > static_cast<size_t>(width)) return Cut255(s.substr(0, width));
  // An odd blank goes to the right: "abc" in width 6 gets one blank before it and two after.
  size_t left = (width - s.size()) / 2;
  std::string r = std::string(left, ' ') + s;
  r.append(width - r.size(), ' ');
  return Cut255(r);
}

std::string CharString(int16_t count, char c) {
  if (count <= 0) return std::string();
  return std::string(count > 255 ? 255 : count, c);
}

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string LeftText(const std::string& s, int16_t count) {
  if (count <= 0) return std::string();
  return Cut255(s.substr(0, static_cast<size_t>(count)));
}

// Each single blank ends a word, so two in a row enclose an empty word that counts: two words of
// "a  b" are "a" and the empty one, giving "a ". A text with fewer words than asked for is
// returned whole.
std::string FirstWords(int16_t count, const std::string& text) {
  std::string s = Cut255(text);
  std::string result;
  int words = 0;
  while (words < count && !s.empty()) {
    size_t p = s.find(' ');
    if (p == std::string::npos) p = s.size();
    result += s.substr(0, p) + " ";
    s.erase(0, p + 1 > s.size() ? s.size() : p + 1);
    ++words;
  }
  // Every word was added with a blank after it, and the last one has to go.
  if (!result.empty()) result.pop_back();
  return Cut255(result);
}

// The number ends at the first blank or comma, so "38400,N,8,1" gives 38400. -1 means the text
// does not start with a usable number; 0 is a valid speed, which is why callers test the sign.
int32_t SpeedOfBaudText(const std::string& baud) {
  const std::string number = baud.substr(0, baud.find_first_of(" ,"));
  int32_t value = 0;
  // An empty number does not convert; ParseInteger's leading blanks cannot
  // occur, the number ends at the first one.
  if (!ParseInteger(number, &value) || value < 0) return -1;
  return value;
}

// Goes through the number and back, so leading zeros vanish: "09600" gives "9600". Anything
// without a speed gives an empty text.
std::string SpeedTextOf(const std::string& baud) {
  const int32_t speed = SpeedOfBaudText(baud);
  return speed < 0 ? std::string() : IntToText(speed);
}

// Differs from SpeedTextOf when there is no speed: the text before the first blank is returned as
// spelled, and a single word gives nothing. "LOCAL mode" yields "LOCAL", plain "LOCAL" an empty
// text.
std::string SpeedShownOf(const std::string& baud) {
  if (SpeedOfBaudText(baud) >= 0) return SpeedTextOf(baud);
  const size_t blank = baud.find(' ');
  return blank == std::string::npos ? std::string() : baud.substr(0, blank);
}

// Here a lone word does count, in proper case: "LOCAL" yields "Local".
std::string SpeedWordOf(const std::string& baud) {
  if (SpeedOfBaudText(baud) >= 0) return SpeedTextOf(baud);
  return FirstWords(1, ProperCase(baud));
}

// A directory text that already ends in a separator keeps it; otherwise the
// separator appended follows the text's own style, so a native "/srv/help"
// becomes "/srv/help/" and never "/srv/help\".
std::string AddBackslash(const std::string& s) {
  if (!s.empty() && (s.back() == '\\' || s.back() == '/')) return Cut255(s);
  return Cut255(s + DirSeparatorFor(s));
}

std::string UpperText(const std::string& s) {
  std::string r = Cut255(s);
  for (char& c : r) c = UpperChar(c);
  return r;
}

std::string LowerText(const std::string& s) {
  std::string r = Cut255(s);
  for (char& c : r) c = LowerChar(c);
  return r;
}

// The lowest bit is the leftmost character: 5 gives "X-X-----".
std::string FlagsToString(uint8_t flags) {
  std::string r(8, '-');
  for (int i = 0; i < 8; ++i) {
    if (flags & (1 << i)) r[i] = 'X';
  }
  return r;
}

bool IsDirSeparator(char c) { return c == '\\' || c == '/'; }

char DirSeparatorFor(const std::string& dir) {
  bool slash = dir.find('/') != std::string::npos;
  bool backslash = dir.find('\\') != std::string::npos;
  // A text with both kinds of separator, or with neither (the empty one too), gets the backslash.
  return slash && !backslash ? '/' : '\\';
}

// Accepts leading blanks, one sign, then decimal digits or "$" and hexadecimal ones. Any other
// character refuses the whole text, a trailing blank included, and *value is written on success
// alone.
bool ParseInteger(const std::string& s, int32_t* value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  }
  // A sign or "$" with no digit after it is no number.
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    // Testing the range after every digit keeps v far below the 64-bit limit however long the text
    // is. 2147483648 may pass here because a minus sign can still make it valid; without one the
    // last check refuses it.
    v = v * (hex ? 16 : 10) + d;
    // Out-of-range values do not convert, as a 32-bit Val refused them;
    // hexadecimal may fill all 32 bits.
    if (hex ? v > 0xFFFFFFFFLL : v > 2147483648LL) return false;
  }
  // Hexadecimal is taken as a 32-bit pattern: "$FFFFFFFF" gives -1, and "-$FFFFFFFF" therefore 1.
  if (hex) v = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  *value = static_cast<int32_t>(v);
  return true;
}
