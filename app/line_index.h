// The lines of one topic file, taken in while the viewer sizes the file, so
// that any page is drawn at the same cost wherever it lies in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Each line as the viewer shows it (its first 255 characters), end to end in
// one buffer; line i runs from starts[i] to starts[i + 1].
struct TopicLines {
  std::string text;
  std::vector<size_t> starts{0};
};

// Reads the text file at path line by line to its end (a Ctrl-Z ends it), as
// the pager's reads would. Raises the run-time error of a failed open or read.
void LoadTopicLines(const std::string& path, TopicLines* lines);
int32_t LineCount(const TopicLines& lines);
// Line number i, counted from 0; empty past the end.
std::string LineAt(const TopicLines& lines, int32_t i);
