// The library checker's look at one topic or display file: what a caller's
// screen would make of its bytes, read in lines (ended by LF, CR or CR LF)
// as the ANSI viewer shows them (as they are) and as ShowFile shows them to
// callers without ANSI (with its control codes).
#pragma once

#include <string>
#include <vector>

#include "app/library/library_charset.h"

// The columns of the caller's screen a line may take.
constexpr int kScreenColumns = 79;

struct FileProblem {
  int Line = 0;  // from 1, counted as an editor counts (LF, CR or CR LF end a line)
  std::string Message;
};

// Which readers show the file: the ANSI viewer, ShowFile, or both (a topic
// name with an extension is one file for both kinds of caller).
struct TopicReaders {
  bool Viewer = false;
  bool ShowFile = false;
};

// How the door reads a file's text: the Library-charset setting, and
// whether the file is read as UTF-8 under it.
struct TextCharset {
  LibraryEncoding Setting = LibraryEncoding::kCp437;
  bool Utf8 = false;
};

// Checks the bytes of one file: lines wider than 79 columns as the caller's
// screen counts them (ANSI sequences take no column, cursor moves take
// theirs), lines the reader cuts at 255 characters, ShowFile codes that show
// "N/A" whatever the drop file says, a Ctrl-Z before the end that does not start a SAUCE record,
// the character-set problems of CharsetProblems. Widths and cuts are counted
// in the characters the door shows: a file read as UTF-8 is decoded first.
// One problem a line, in line order.
std::vector<FileProblem> CheckTopicText(const std::string& bytes, TopicReaders readers,
                                        TextCharset charset = TextCharset());

// What the door's reading makes of a text's characters (lines as the readers
// split them): read as CP437 under cp437, a text that looks like UTF-8 as a
// whole (one problem, naming the setting as the fix); read as CP437 under
// auto, each line whose bytes above 127 are all UTF-8 of characters a text
// editor writes (letters, punctuation, currency, box lines, arrows), while
// CP437 art that happens to be valid UTF-8 is left alone; read as UTF-8,
// each line with a byte that is not UTF-8.
std::vector<FileProblem> CharsetProblems(const std::string& text, TextCharset charset);

// When every byte above 127 of text belongs to a UTF-8 sequence and there is
// at least one (text in CP437 nearly always has a byte that is not): the
// message for it, with *offset where the first sequence starts; otherwise "".
std::string Utf8Problem(const std::string& text, size_t* offset);

// The columns one line takes on the caller's screen: the furthest column the
// cursor reaches while the bytes are drawn (ANSI sequences take none, cursor
// forward, back and column moves move it, a tab goes to the next multiple of
// eight, CR and backspace go back).
int ScreenColumns(const std::string& line);
