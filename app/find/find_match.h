// The matcher of the caller's search: the words typed, the text of a line as
// the caller reads it (ANSI sequences, ShowFile codes and control bytes left
// out), and which of the words a line holds, case-blind in code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// At most this many words take part in a search (30 typed characters make
// at most 15).
constexpr size_t kMaxFindWords = 32;

struct FindWords {
  std::vector<std::string> folded;  // each word case-folded, in the order typed
  std::string shown;                // the words as typed, one blank between them
  bool empty() const { return folded.empty(); }
  // The mask a line holding every word gives.
  uint32_t AllMask() const;
};

// The words of a typed text: the runs between blanks.
FindWords ParseFindWords(const std::string& typed);

// A character folded for case-blind matching: a-z as A-Z, and the code page
// 437 pairs é/É, ü/Ü, ä/Ä, å/Å, æ/Æ, ç/Ç, ñ/Ñ, ö/Ö as their capitals.
unsigned char FoldChar(unsigned char c);

// The text of a line as it shows: ANSI sequences, Ctrl-F and Ctrl-K codes
// (with their letters and digits) and other control bytes left out. A cursor
// move leaves a blank (a move forward as many as it moves, at most 80) and
// so does a tab, so that words on either side stay apart.
std::string VisibleText(const std::string& line);
// The same, case-folded, into *out (whose storage is reused).
void FoldedVisibleText(const std::string& line, std::string* out);

// Which of the words occur in the line's visible text: bit i for word i.
// `scratch` is working storage kept between calls.
uint32_t WordsInLine(const FindWords& words, const std::string& line, std::string* scratch);
