// Fuzz target of the viewer's line index: any bytes as a topic file, placed
// so that they straddle the end of the first 64 KB read block (the first
// input byte chooses where), then read back line by line in order, backwards
// and by jumps. Every line must match a plain split of the same bytes: the
// data ends at the first Ctrl-Z, a line ends at LF, CR or CR LF, and a line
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

constexpr size_t kBlock = 64 * 1024;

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
    char tmpl[] = "/tmp/tavlin-line-index-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    return std::string(tmpl) + "/TOPIC.ANS";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A filler line ends a little before the block boundary; the fuzzed bytes
  // follow, so some lines and CR LF pairs are cut in two by it.
  const size_t before = static_cast<size_t>(data[0]) * 3 % 1024;
  std::string text(kBlock - before - 1, 'g');
  text += '\n';
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  const std::vector<std::string> want = Split(text);
  TopicLines lines;
  OpenTopicLines(Path(), &lines);
  const int32_t n = LineCount(lines);
  if (n != static_cast<int32_t>(want.size())) abort();
  for (int32_t i = 0; i < n; ++i) {
    if (ReadLineAt(&lines, i) != want[static_cast<size_t>(i)]) abort();
  }
  // The filler (line 0) is long: it is read once above, the jumps go to the
  // lines of the input, whose first ones lie in the first block.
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
