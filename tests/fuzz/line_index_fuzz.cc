// Fuzz target of the viewer's line index: any bytes as a topic file, read
// with a small read block and close checkpoints (the first two input bytes
// choose them, so lines, CR LF pairs and checkpoints fall across block ends
// in a small file), then read back line by line in order, backwards and by
// jumps. Every line must match a plain split of the same bytes: the data
// ends at the first Ctrl-Z, a line ends at LF, CR or CR LF, and a line
// keeps its first 255 characters. The single pass of the search reads the
// same lines.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/library/line_index.h"

namespace {

std::vector<std::string> Split(const std::string& s) {
  size_t end = s.find('\x1A');
  if (end == std::string::npos) end = s.size();
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < end) {
    size_t j = i;
    while (j < end && s[j] != '\n' && s[j] != '\r') ++j;
    lines.push_back(s.substr(i, j - i < 255 ? j - i : 255));
    if (j + 1 < end && s[j] == '\r' && s[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return lines;
}

const std::string& Path() {
  static const std::string path = [] {
    // Rewritten for every input: in memory (/dev/shm) where there is one, as
    // a disk file system may flush a file truncated and written again.
    char shm[] = "/dev/shm/tavlin-line-index-fuzz-XXXXXX";
    char tmp[] = "/tmp/tavlin-line-index-fuzz-XXXXXX";
    const char* dir = mkdtemp(shm);
    if (!dir) dir = mkdtemp(tmp);
    if (!dir) abort();
    return std::string(dir) + "/TOPIC.ANS";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TopicIndexShape shape;
  shape.block_size = 1 + data[0] % 64;
  shape.mark_lines = 1 + data[1] % 8;
  shape.mark_bytes = 1 + static_cast<uint64_t>(data[1] / 8) * 16;
  // A long line first, so the line cut and a block end meet in it.
  std::string text(300 + data[0] % 16, 'g');
  text += '\n';
  text.append(reinterpret_cast<const char*>(data + 2), size - 2);
  {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  const std::vector<std::string> want = Split(text);
  TopicLines lines;
  lines.shape = shape;
  OpenTopicLines(Path(), &lines);
  const int32_t n = LineCount(lines);
  if (n != static_cast<int32_t>(want.size())) abort();
  for (int32_t i = 0; i < n; ++i) {
    if (ReadLineAt(&lines, i) != want[static_cast<size_t>(i)]) abort();
  }
  for (int32_t i = n - 1; i >= 1; --i) {
    if (ReadLineAt(&lines, i) != want[static_cast<size_t>(i)]) abort();
  }
  const int32_t stride = 1 + data[0] % 7;
  for (int32_t i = 1; i < n; i += stride) {
    const int32_t far = n - i;
    if (ReadLineAt(&lines, far) != want[static_cast<size_t>(far)]) abort();
    if (ReadLineAt(&lines, i) != want[static_cast<size_t>(i)]) abort();
  }
  if (!ReadLineAt(&lines, n).empty() || !ReadLineAt(&lines, -1).empty()) abort();
  CloseTopicLines(&lines);
  // The search's single pass gives the same lines.
  size_t read_once = 0;
  ReadTopicLinesOnce(Path(), [&](int32_t i, const std::string& line) {
    if (i != static_cast<int32_t>(read_once) || read_once >= want.size() ||
        line != want[read_once]) {
      abort();
    }
    ++read_once;
    return true;
  });
  if (read_once != want.size()) abort();
  return 0;
}
