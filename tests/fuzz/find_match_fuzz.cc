// Fuzz target of the search's text-stripping matcher: any bytes as a line of
// a topic (the first byte chooses how many of the bytes after it are the
// typed words instead). The visible text holds no control byte, reads the
// same when stripped again, folds byte by byte as FoldChar says, and every
// run of it between blanks is found as a word in the line it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/find/find_match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t typed_length = data[0] % 40 < size - 1 ? data[0] % 40 : size - 1;
  const std::string typed(reinterpret_cast<const char*>(data + 1), typed_length);
  const std::string line(reinterpret_cast<const char*>(data + 1 + typed_length),
                         size - 1 - typed_length);

  const std::string visible = VisibleText(line);
  for (char c : visible) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) abort();
  }
  if (VisibleText(visible) != visible) abort();
  std::string folded;
  FoldedVisibleText(line, &folded);
  if (folded.size() != visible.size()) abort();
  for (size_t i = 0; i < visible.size(); ++i) {
    if (static_cast<unsigned char>(folded[i]) != FoldChar(static_cast<unsigned char>(visible[i]))) {
      abort();
    }
  }

  std::string scratch;
  const FindWords words = ParseFindWords(typed);
  if (words.folded.size() > kMaxFindWords) abort();
  const uint32_t mask = WordsInLine(words, line, &scratch);
  if ((mask & ~words.AllMask()) != 0) abort();

  // The visible text's own words are all in the line, whatever their case.
  std::string lower = visible;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  const FindWords own = ParseFindWords(lower.substr(0, 200));
  if (WordsInLine(own, line, &scratch) != own.AllMask()) abort();
  return 0;
}
