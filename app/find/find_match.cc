// The search's matcher: words, the visible text of a line, case folding.
#include "app/find/find_match.h"

#include <array>

#include "kit/console/show_file.h"

namespace {

constexpr unsigned char kEsc = 27;
constexpr unsigned char kTab = 9;
constexpr unsigned char kDel = 127;
constexpr int kMostBlanks = 80;

std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
  // Code page 437: small letter -> its capital.
  const unsigned char pairs[][2] = {
      {0x82, 0x90},  // é É
      {0x81, 0x9A},  // ü Ü
      {0x84, 0x8E},  // ä Ä
      {0x86, 0x8F},  // å Å
      {0x91, 0x92},  // æ Æ
      {0x87, 0x80},  // ç Ç
      {0xA4, 0xA5},  // ñ Ñ
      {0x94, 0x99},  // ö Ö
  };
  for (const auto& p : pairs) t[p[0]] = p[1];
  return t;
}

const std::array<unsigned char, 256> kFold = MakeFoldTable();

bool IsCursorMove(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'f':
      return true;
    default:
      return false;
  }
}

// An ANSI sequence from line[p] (an ESC): the index after it, and in
// *blanks how many blanks it leaves. A control sequence runs from ESC "[" to
// its final byte (0x40-0x7E) over parameter and intermediate bytes; a byte
// of another kind ends it early and is read on its own. ESC and one other
// printable byte is a sequence of two.
size_t SkipAnsi(const std::string& line, size_t p, int* blanks) {
  *blanks = 0;
  const size_t n = line.size();
  if (p + 1 >= n) return p + 1;
  const unsigned char second = static_cast<unsigned char>(line[p + 1]);
  if (second != '[') return (second >= 0x20 && second <= 0x7E) ? p + 2 : p + 1;
  size_t q = p + 2;
  int first_number = 0;
  bool in_first = true;
  while (q < n) {
    const unsigned char b = static_cast<unsigned char>(line[q]);
    if (b >= 0x40 && b <= 0x7E) {
      if (IsCursorMove(b)) {
        *blanks = 1;
        if (b == 'C' && first_number > 1) {
          *blanks = first_number < kMostBlanks ? first_number : kMostBlanks;
        }
      }
      return q + 1;
    }
    if (b < 0x20 || b > 0x3F) return q;
    if (in_first && b >= '0' && b <= '9') {
      if (first_number < 10000) first_number = first_number * 10 + (b - '0');
    } else {
      in_first = false;
    }
    ++q;
  }
  return q;
}

template <bool kFolded>
void Visible(const std::string& line, std::string* out) {
  out->clear();
  const size_t n = line.size();
  size_t p = 0;
  while (p < n) {
    const unsigned char c = static_cast<unsigned char>(line[p]);
    if (c >= 0x20 && c != kDel) {
      out->push_back(static_cast<char>(kFolded ? kFold[c] : c));
      ++p;
      continue;
    }
    const size_t code = ShowFileCodeLength(line, p);
    if (code > 0) {
      p += code;
    } else if (c == kEsc) {
      int blanks = 0;
      p = SkipAnsi(line, p, &blanks);
      out->append(static_cast<size_t>(blanks), ' ');
    } else {
      if (c == kTab) out->push_back(' ');
      ++p;
    }
  }
}

}  // namespace

uint32_t FindWords::AllMask() const {
  return folded.size() >= 32 ? 0xFFFFFFFFu : (1u << folded.size()) - 1;
}

FindWords ParseFindWords(const std::string& typed) {
  FindWords words;
  size_t p = 0;
  while (p < typed.size() && words.folded.size() < kMaxFindWords) {
    while (p < typed.size() && typed[p] == ' ') ++p;
    size_t e = p;
    while (e < typed.size() && typed[e] != ' ') ++e;
    if (e > p) {
      const std::string word = typed.substr(p, e - p);
      std::string folded;
      Visible<true>(word, &folded);
      if (!folded.empty()) {
        if (!words.shown.empty()) words.shown += ' ';
        words.shown += VisibleText(word);
        words.folded.push_back(folded);
      }
    }
    p = e;
  }
  return words;
}

unsigned char FoldChar(unsigned char c) {
  return kFold[c];
}

std::string VisibleText(const std::string& line) {
  std::string out;
  Visible<false>(line, &out);
  return out;
}

void FoldedVisibleText(const std::string& line, std::string* out) {
  Visible<true>(line, out);
}

uint32_t WordsInLine(const FindWords& words, const std::string& line, std::string* scratch) {
  if (words.empty() || line.empty()) return 0;
  FoldedVisibleText(line, scratch);
  uint32_t mask = 0;
  for (size_t i = 0; i < words.folded.size(); ++i) {
    if (scratch->find(words.folded[i]) != std::string::npos) mask |= 1u << i;
  }
  return mask;
}
