// The line index of one topic file: while the viewer sizes the file, a
// checkpoint (line number and offset of its first byte) is kept every so
// many lines or bytes, whichever comes first, so the index stays small
// whatever the file holds; a line is read from the checkpoint at or before
// it, and a reading cursor lets lines read in order go on where the last
// one ended. Any page costs about the same wherever it lies in the file.
// The lines read are those of reading the file as text from its start: a
// line ends at LF, at CR (a CR LF pair is one line end) or at the end of the
// data; a Ctrl-Z ends the data; each line keeps its first 255 characters.
// A file the library's character set reads as UTF-8 is indexed by its raw
// line starts like any other; a line read from it is decoded to CP437 before
// it is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How the index is laid out: the read block and the checkpoint spacing.
// Tests and the fuzz target use small values, so that blocks and
// checkpoints fall inside small files.
struct TopicIndexShape {
  size_t block_size = 64 * 1024;
  int32_t mark_lines = 512;        // a checkpoint at least every this many lines
  uint64_t mark_bytes = 8 * 1024;  // and at the first line start this far past the last
};

struct TopicLines {
  struct Closer {
    void operator()(std::FILE* f) const;
  };
  struct Mark {
    uint64_t offset;  // of the line's first byte
    int32_t line;
  };
  TopicIndexShape shape;
  std::unique_ptr<std::FILE, Closer> file;
  bool utf8 = false;        // read as UTF-8: each line decoded before it is cut
  std::vector<Mark> marks;  // in line order; the first is line 0 when there is one
  int32_t count = 0;        // lines in the data
  uint64_t data_end = 0;    // offset of the end of the data (file end or Ctrl-Z)
  // The reading cursor: where line cursor_line starts.
  int32_t cursor_line = 0;
  uint64_t cursor_offset = 0;
  // Read buffer: the bytes from buffer_offset on.
  std::vector<char> buffer;
  uint64_t buffer_offset = 0;
  size_t buffer_length = 0;
};

// Looked at while a file is sized, once a read block: may end the program
// (a hang-up, a signal) by raising.
using SizingLook = std::function<void()>;

// Opens the file at path (a DOS-style or native path text) and sizes it,
// calling look between blocks. Raises the run-time error of a failed open
// or read; the file stays open until CloseTopicLines or the record's end.
// The shape in *lines is kept.
void OpenTopicLines(const std::string& path, TopicLines* lines,
                    const SizingLook& look = SizingLook());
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
// read the file sequentially; a jump elsewhere reads forward from the
// checkpoint before it.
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
