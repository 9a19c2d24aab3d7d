// The line index of one topic file: while the viewer sizes the file, the
// byte offset of every line start is recorded, so that any page is read from
// its first line directly and costs the same wherever it lies in the file.
// The lines read are those of reading the file as text from its start: a
// line ends at LF, at CR (a CR LF pair is one line end) or at the end of the
// data; a Ctrl-Z ends the data; each line keeps its first 255 characters.
// A file the library's character set reads as UTF-8 is indexed by its raw
// line starts like any other; a line read from it is decoded to CP437 before
// it is cut.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct TopicLines {
  struct Closer {
    void operator()(std::FILE* f) const;
  };
  std::unique_ptr<std::FILE, Closer> file;
  bool utf8 = false;             // read as UTF-8: each line decoded before it is cut
  std::vector<uint64_t> starts;  // offset of each line's first byte
  uint64_t data_end = 0;         // offset of the end of the data (file end or Ctrl-Z)
  // Read buffer: the bytes from buffer_offset on.
  std::vector<char> buffer;
  uint64_t buffer_offset = 0;
  size_t buffer_length = 0;
};

// Opens the file at path (a DOS-style or native path text) and sizes it.
// Raises the run-time error of a failed open or read; the file stays open
// until CloseTopicLines or the record's end.
void OpenTopicLines(const std::string& path, TopicLines* lines);
void CloseTopicLines(TopicLines* lines);
// Number of lines, at most 2^31 - 1 (lines past that are not counted).
int32_t LineCount(const TopicLines& lines);
// Reads the file at path once from its start and hands each line (the same
// lines the index gives) with its number to visit, until the data ends or
// visit returns false. Raises the run-time error of a failed open or read.
// For readers that go through a file once (the search): nothing is indexed.
template <typename Visit>
void ReadTopicLinesOnce(const std::string& path, Visit visit);

// Line number i, counted from 0; empty past the end. Lines read in order
// read the file sequentially; a jump elsewhere costs one seek.
std::string ReadLineAt(TopicLines* lines, int32_t i);

// --- ReadTopicLinesOnce ----------------------------------------------------

// The buffered reader under ReadTopicLinesOnce: the next line, false at the
// end of the data.
bool NextTopicLine(TopicLines* lines, uint64_t* pos, std::string* line);
void OpenTopicFile(const std::string& path, TopicLines* lines);

template <typename Visit>
void ReadTopicLinesOnce(const std::string& path, Visit visit) {
  TopicLines lines;
  OpenTopicFile(path, &lines);
  uint64_t pos = 0;
  std::string line;
  for (int32_t i = 0; NextTopicLine(&lines, &pos, &line); ++i) {
    if (!visit(i, line)) break;
    if (i == INT32_MAX) break;
  }
}
