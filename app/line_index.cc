// The lines of one topic file, held for the viewer's pages.
#include "app/line_index.h"

#include <limits>
#include <memory>

#include "platform/dos/files.h"

namespace {
constexpr size_t kLineLength = 255;
}  // namespace

void LoadTopicLines(const std::string& path, TopicLines* lines) {
  lines->text.clear();
  lines->starts.assign(1, 0);
  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(path);
  // Line positions are 32-bit: a file with more lines shows its first 2^31 - 1.
  while (!file->Eof() && lines->starts.size() <= std::numeric_limits<int32_t>::max()) {
    lines->text += file->ReadLine(kLineLength);
    lines->starts.push_back(lines->text.size());
  }
  file->Close();
}

int32_t LineCount(const TopicLines& lines) {
  return static_cast<int32_t>(lines.starts.size() - 1);
}

std::string LineAt(const TopicLines& lines, int32_t i) {
  if (i < 0 || i >= LineCount(lines)) return std::string();
  const size_t begin = lines.starts[static_cast<size_t>(i)];
  return lines.text.substr(begin, lines.starts[static_cast<size_t>(i) + 1] - begin);
}
